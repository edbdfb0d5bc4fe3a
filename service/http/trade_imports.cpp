#include <algorithm>
#include <map>
#include <optional>
#include <set>
#include <tuple>
#include <unordered_map>
#include <unordered_set>

#include "domain/fill_grouping.h"
#include "domain/service_clock.h"
#include "domain/trade_rules.h"
#include "http/authentication.h"
#include "http/import_request.h"
#include "http/json_body.h"
#include "http/problem.h"
#include "http/routes.h"
#include "http/trade_writes.h"
#include "platform/random_ids.h"
#include "storage/import_sources_repository.h"
#include "storage/trade_ledger.h"
#include "storage/trades_repository.h"

namespace keldran::http {
namespace {

// A trade of a batch that is not created: the account's trade of the same source, or the
// earlier trade of the batch with it.
struct Duplicate {
  std::size_t index = 0;
  std::optional<std::string> storedId;
  std::size_t earlierIndex = 0;
};

struct TradeBatchPlan {
  std::vector<std::size_t> toCreate;
  std::vector<Duplicate> duplicates;
};

TradeBatchPlan planTrades(const TradeImport& import, const std::unordered_map<std::string, std::string>& stored) {
  TradeBatchPlan plan;
  std::map<std::string, std::size_t> firstInBatch;
  for (std::size_t i = 0; i < import.trades.size(); ++i) {
    const auto& sourceId = import.trades[i].sourceId;
    if (!sourceId) {
      plan.toCreate.push_back(i);
    } else if (const auto found = stored.find(*sourceId); found != stored.end()) {
      plan.duplicates.push_back({i, found->second, 0});
    } else if (const auto earlier = firstInBatch.find(*sourceId); earlier != firstInBatch.end()) {
      plan.duplicates.push_back({i, std::nullopt, earlier->second});
    } else {
      firstInBatch.emplace(*sourceId, i);
      plan.toCreate.push_back(i);
    }
  }
  return plan;
}

std::vector<std::string> sourceIdsOf(const TradeImport& import) {
  std::vector<std::string> ids;
  for (const auto& trade : import.trades)
    if (trade.sourceId) ids.push_back(*trade.sourceId);
  return ids;
}

// A new trade of the account, settled and stamped now.
Trade newTrade(const std::string& userId, TradeFields fields, EpochMillis now) {
  Trade trade{platform::newUuidV7(), userId, std::move(fields), {}, now, now, std::nullopt, std::nullopt};
  settle(trade);
  return trade;
}

// `created` holds the id of each stored trade by its index; empty on a dry run, where a
// duplicate of an earlier trade of the batch names no trade.
nlohmann::json tradeImportReply(const TradeBatchPlan& plan, const std::map<std::size_t, std::string>& created) {
  nlohmann::json ids = nlohmann::json::array();
  for (const auto& [index, id] : created) ids.push_back(id);
  nlohmann::json duplicates = nlohmann::json::array();
  for (const Duplicate& duplicate : plan.duplicates) {
    nlohmann::json id = nullptr;
    if (duplicate.storedId) {
      id = *duplicate.storedId;
    } else if (const auto earlier = created.find(duplicate.earlierIndex); earlier != created.end()) {
      id = earlier->second;
    }
    duplicates.push_back({{"index", duplicate.index}, {"trade_id", std::move(id)}});
  }
  return {{"created", plan.toCreate.size()}, {"trade_ids", std::move(ids)}, {"duplicates", std::move(duplicates)}};
}

// A dry run stores nothing: it reads in a transaction of its own, beside other work,
// instead of waiting its turn among the writes (an interface previews a file in
// several batches at once).
template <class Work>
nlohmann::json importTransaction(storage::Database& db, bool dryRun, Work&& work) {
  return dryRun ? db.read(std::forward<Work>(work)) : db.write(std::forward<Work>(work));
}

// Whether the body asks for a dry run; reading the body refuses a `dry_run` that is no boolean.
bool asksDryRun(const nlohmann::json& body) {
  const auto found = body.find("dry_run");
  return found != body.end() && found->is_boolean() && found->get<bool>();
}

TradeImport readOrRefuse(const nlohmann::json& body, const VisibleCatalog& catalog) {
  auto import = readTradeImport(body, catalog);
  if (!import) throw refused(import.error());
  return std::move(*import);
}

Response importTrades(AppContext& context, const Request& request) {
  const Caller caller = authenticate(context, request);
  const nlohmann::json body = parseJsonObject(request);
  const bool namesCatalog = tradeImportRefersToCatalog(body);
  const bool dryRun = asksDryRun(body);
  // A batch that names no catalog entry is read and checked before its transaction:
  // beside other writes instead of in their queue. One that names entries is checked
  // against the catalog its transaction sees.
  std::optional<TradeImport> import;
  if (!namesCatalog) import = readOrRefuse(body, VisibleCatalog{});
  nlohmann::json reply = importTransaction(context.db, dryRun, [&](storage::Transaction& tx) {
    storage::ImportSourcesRepository sources(tx);
    if (!dryRun) sources.lockAccount(caller.userId);
    if (namesCatalog) import = readOrRefuse(body, visibleCatalog(tx, caller.userId));
    const TradeBatchPlan plan = planTrades(*import, sources.tradesBySource(caller.userId, sourceIdsOf(*import)));
    std::map<std::size_t, std::string> created;
    if (!dryRun) {
      const EpochMillis now = serviceNow();
      const LocalCalendar calendar = accountCalendar(tx, caller.userId);
      std::vector<Trade> trades;
      trades.reserve(plan.toCreate.size());
      for (std::size_t index : plan.toCreate) {
        ImportedTrade& imported = import->trades[index];
        Trade& trade = trades.emplace_back(newTrade(caller.userId, std::move(imported.fields), now));
        trade.sourceId = imported.sourceId;
        created.emplace(index, trade.id);
      }
      storage::TradeLedger(tx, calendar).createAll(trades);
    }
    return tradeImportReply(plan, created);
  });
  return Response::json(dryRun ? 200 : 201, reply);
}

// The fills of a batch that neither the account's legs nor an earlier fill of the batch hold.
std::vector<NumberedFill> newFills(const FillImport& import, const std::unordered_set<std::string>& known) {
  std::vector<NumberedFill> fresh;
  std::unordered_set<std::string> seen;
  for (std::size_t i = 0; i < import.fills.size(); ++i) {
    const Fill& fill = import.fills[i];
    if (known.contains(fill.sourceId) || !seen.insert(fill.sourceId).second) continue;
    fresh.push_back({i, fill});
  }
  return fresh;
}

// The open trade of each market the fills name, locked for the change unless it is only read.
std::vector<OpenTrade> openTradesFor(storage::Transaction& tx, const std::string& userId,
                                     const std::vector<NumberedFill>& fills, bool lock) {
  std::set<std::tuple<std::string, std::string, std::string>> markets;
  for (const auto& numbered : fills)
    markets.emplace(numbered.fill.symbol, numbered.fill.exchange, numbered.fill.marketType);
  std::vector<OpenTrade> open;
  storage::ImportSourcesRepository sources(tx);
  for (const auto& [symbol, exchange, market] : markets) {
    const auto id = sources.openTradeOf(userId, symbol, exchange, market);
    if (!id) continue;
    if (auto trade = storage::TradesRepository(tx).find(userId, *id, lock))
      open.push_back({trade->id, std::move(trade->fields), trade->derived.openedAt});
  }
  return open;
}

// Every grouped trade must pass the rules of a single creation; a continued trade may
// name entries of the account's catalog.
void checkGroupedTrades(storage::Transaction& tx, const std::string& userId, const FillGrouping& grouping) {
  const bool namesCatalog = std::any_of(grouping.trades.begin(), grouping.trades.end(), [](const GroupedTrade& trade) {
    return trade.fields.emotionId || trade.fields.strategyId || !trade.fields.tagIds.empty();
  });
  const VisibleCatalog catalog = namesCatalog ? visibleCatalog(tx, userId) : VisibleCatalog{};
  Problems problems;
  for (const GroupedTrade& trade : grouping.trades) checkTradeRules(trade.fields, catalog, problems);
  refuseAny(problems);
}

// Stores the grouped trades; returns the ids of the trades created and continued.
nlohmann::json storeGrouping(storage::Transaction& tx, const std::string& userId, const FillGrouping& grouping) {
  const EpochMillis now = serviceNow();
  const LocalCalendar calendar = accountCalendar(tx, userId);
  storage::TradeLedger ledger(tx, calendar);
  nlohmann::json ids = nlohmann::json::array();
  std::vector<Trade> created;
  for (const GroupedTrade& grouped : grouping.trades) {
    if (!grouped.continuedId) {
      ids.push_back(created.emplace_back(newTrade(userId, grouped.fields, now)).id);
      continue;
    }
    const auto before = storage::TradesRepository(tx).find(userId, *grouped.continuedId, true);
    Trade after = *before;
    after.fields = grouped.fields;
    after.updatedAt = now;
    settle(after);
    ledger.change(*before, after);
    ids.push_back(after.id);
  }
  ledger.createAll(created);
  return ids;
}

std::vector<std::string> sourceIdsOf(const FillImport& import) {
  std::vector<std::string> ids;
  ids.reserve(import.fills.size());
  for (const Fill& fill : import.fills) ids.push_back(fill.sourceId);
  return ids;
}

Response importFills(AppContext& context, const Request& request) {
  const Caller caller = authenticate(context, request);
  const auto import = readFillImport(parseJsonObject(request));
  if (!import) throw refused(import.error());
  nlohmann::json reply = importTransaction(context.db, import->dryRun, [&](storage::Transaction& tx) {
    storage::ImportSourcesRepository sources(tx);
    if (!import->dryRun) sources.lockAccount(caller.userId);
    const auto fresh = newFills(*import, sources.knownFillSources(caller.userId, sourceIdsOf(*import)));
    const auto grouping = groupFills(fresh, openTradesFor(tx, caller.userId, fresh, !import->dryRun));
    if (!grouping) throw refused(grouping.error());
    checkGroupedTrades(tx, caller.userId, *grouping);
    std::size_t continued = 0;
    for (const auto& trade : grouping->trades) continued += trade.continuedId ? 1 : 0;
    nlohmann::json unmatched = nlohmann::json::array();
    for (const auto& fill : grouping->unmatched) unmatched.push_back({{"index", fill.index}, {"reason", fill.reason}});
    return nlohmann::json{
        {"fills_new", fresh.size() - grouping->unmatched.size()},
        {"fills_duplicate", import->fills.size() - fresh.size()},
        {"trades_created", grouping->trades.size() - continued},
        {"trades_continued", continued},
        {"unmatched", std::move(unmatched)},
        {"trade_ids", import->dryRun ? nlohmann::json::array() : storeGrouping(tx, caller.userId, *grouping)}};
  });
  return Response::json(import->dryRun ? 200 : 201, reply);
}

}  // namespace

void registerTradeImportRoutes(Router& router, AppContext& context) {
  const std::string trades = std::string(kApiRoot) + "/trades";
  router.add("POST", trades + "/import", withContext(context, importTrades));
  router.add("POST", trades + "/import-fills", withContext(context, importFills));
}

}  // namespace keldran::http
