/*
 * HTTP handlers for an account's trades: create, a paged and filtered list, the trash, get, patch,
 * close, delete and restore, added to the router by registerTradeRoutes. Every change runs in one
 * write transaction: it loads the caller's trade, gets new fields from the readers in
 * trade_request.h, calls settle to give new legs ids and recompute the derived values, then hands
 * the before and after trades to TradeLedger with the account's calendar. Reads run in a read
 * transaction, and the list replies are written row by row as the repository returns them. A
 * delete only stamps deletedAt, and restoreTrade undoes it while the stamp is within
 * kTrashKeepsMillis of now.
 */
#include "domain/local_calendar.h"
#include "domain/service_clock.h"
#include "domain/trade_cursor.h"
#include "domain/trade_derivation.h"
#include "domain/trade_filter.h"
#include "http/authentication.h"
#include "http/json_body.h"
#include "http/json_text.h"
#include "http/problem.h"
#include "http/query_values.h"
#include "http/routes.h"
#include "http/trade_json.h"
#include "http/trade_request.h"
#include "http/trade_writes.h"
#include "platform/random_ids.h"
#include "storage/catalog_repository.h"
#include "storage/settings_repository.h"
#include "storage/trade_ledger.h"
#include "storage/trade_totals_repository.h"
#include "storage/trades_repository.h"

#include <utility>

namespace keldran::http {

namespace {

// listTrades and listTrash pass these to boundedIntegerQuery as the default and the upper bound of
// `limit`; its lower bound is 1.
constexpr int kDefaultPageSize = 50;
constexpr int kMaxPageSize = 100;

// Given both for an id that does not exist and for a trade in the trash, so the two cases get the
// same reply.
ApiError tradeNotFound() { return notFound("Trade not found"); }

// The ids of the account's entries of one kind; the set drops duplicates.
std::set<std::string> catalogIds(storage::CatalogRepository& catalog, const std::string& userId, CatalogKind kind) {
  std::set<std::string> ids;
  for (const auto& entry : catalog.list(userId, kind)) ids.insert(entry.id);
  return ids;
}

}  // namespace

// The three sets go in brace order (emotion, strategy, tag), which must match the order of
// VisibleCatalog's fields.
VisibleCatalog visibleCatalog(storage::Transaction& tx, const std::string& userId) {
  storage::CatalogRepository catalog(tx);
  return {catalogIds(catalog, userId, CatalogKind::Emotion), catalogIds(catalog, userId, CatalogKind::Strategy),
          catalogIds(catalog, userId, CatalogKind::Tag)};
}

// The zone comes from the totals repository, while readCalendar reads it from the settings. "UTC"
// must always be known to forZone, because the fallback is dereferenced without a check.
LocalCalendar accountCalendar(storage::Transaction& tx, const std::string& userId) {
  const std::string zone = storage::TradeTotalsRepository(tx).zoneForWrite(userId);
  if (auto calendar = LocalCalendar::forZone(zone)) return *calendar;
  return *LocalCalendar::forZone("UTC");
}

// Assigns ids to new legs and recomputes what follows from the legs.
void settle(Trade& trade) {
  // An empty id marks a leg that has not been stored (one from a create body, `new_legs` or a
  // close), so legs that were already stored keep their ids.
  for (auto& leg : trade.fields.legs)
    if (leg.id.empty()) leg.id = platform::newUuidV7();
  // Derived values are recomputed from the legs on every call, so they cannot fall out of step
  // with them.
  trade.derived = deriveTrade(trade.fields);
}

namespace {

// A trade and a body that name no catalog entry need no catalog to be checked against.
VisibleCatalog catalogFor(storage::Transaction& tx, const std::string& userId, const nlohmann::json& body,
                          const TradeFields& current = {}) {
  // The current trade counts as well as the body because the patched or closed trade must pass
  // every rule again. For example, a body of only `notes` on a trade with no emotion, strategy or
  // tags gives an empty VisibleCatalog and reads no catalog rows.
  const bool refersToCatalog = body.contains("emotion_id") || body.contains("strategy_id") ||
                               body.contains("tag_ids") || current.emotionId || current.strategyId ||
                               !current.tagIds.empty();
  return refersToCatalog ? visibleCatalog(tx, userId) : VisibleCatalog{};
}

// Write handlers pass true for `lockForChange` and getTrade passes false. A trade with deletedAt
// set is in the trash and gets the same not-found reply as a missing one.
Trade liveTrade(storage::Transaction& tx, const std::string& userId, const std::string& id, bool lockForChange) {
  auto trade = storage::TradesRepository(tx).find(userId, id, lockForChange);
  if (!trade || trade->deletedAt) throw tradeNotFound();
  return *trade;
}

Response createTrade(AppContext& context, const Request& request) {
  // Authentication and body parsing happen before the write transaction, so a bad token or a
  // malformed body fails without opening one.
  const Caller caller = authenticate(context, request);
  const nlohmann::json body = parseJsonObject(request);
  // The reply is written after the commit: changes commit one group at a time, so
  // what can be done outside the group is.
  const Trade trade = context.db.write([&](storage::Transaction& tx) {
    // Validation errors from readNewTrade are thrown as `refused`, which leaves the transaction
    // without storing anything.
    auto fields = readNewTrade(body, catalogFor(tx, caller.userId, body));
    if (!fields) throw refused(fields.error());
    const EpochMillis now = serviceNow();
    // A new id, the caller as owner, empty derived values that settle fills in, and one instant
    // for both timestamps; the two trailing fields start empty.
    Trade created{platform::newUuidV7(), caller.userId, std::move(*fields), {}, now, now, std::nullopt, std::nullopt};
    settle(created);
    // The ledger stores the trade and updates the totals using the account's calendar.
    storage::TradeLedger(tx, accountCalendar(tx, caller.userId)).create(created);
    return created;
  });
  // 201 with the trade as it was stored, serialised after the transaction has returned.
  return Response::jsonText(201, tradeJson(trade));
}

// `date=YYYY-MM-DD` narrows a list to one local day of the account; nothing when absent.
std::optional<LocalDay> dayFilter(const Request& request) {
  const auto text = request.queryValue("date");
  if (!text) return std::nullopt;
  const auto day = parseDayLabel(*text);
  // A date that parseDayLabel rejects is a validation error on the field "date".
  if (!day) throw validationFailed({{"date", "must be a date written YYYY-MM-DD"}});
  return day;
}

// The account's calendar for reading; a zone the database no longer knows counts as UTC.
LocalCalendar readCalendar(storage::Transaction& tx, const std::string& userId) {
  // The zone comes from the account's settings. A zone that forZone rejects falls back to UTC, as
  // in accountCalendar.
  if (auto calendar = LocalCalendar::forZone(storage::SettingsRepository(tx).find(userId).timezone)) return *calendar;
  return *LocalCalendar::forZone("UTC");
}

Response listTrades(AppContext& context, const Request& request) {
  // The cursor, day and filter are all read before the transaction, so bad query values fail
  // without touching the database.
  const int limit = boundedIntegerQuery(request, "limit", 1, kMaxPageSize, kDefaultPageSize);
  std::optional<TradeCursor> cursor;
  // An empty `cursor=` is treated like no cursor and starts from the first page.
  if (const auto text = request.queryValue("cursor"); text && !text->empty()) {
    cursor = decodeTradeCursor(*text);
    // A cursor that does not decode is a bad request, not a validation error on a field.
    if (!cursor) throw badRequest("The cursor is invalid");
  }
  const std::optional<LocalDay> day = dayFilter(request);
  // readTradeFilter looks up the keys it needs through this function.
  auto read = readTradeFilter([&](std::string_view key) { return request.queryValue(key); });
  if (!read) throw validationFailed(read.error());
  const TradeFilter filter = std::move(*read);
  return context.db.read([&](storage::Transaction& tx) {
    // Here authentication uses the read transaction, unlike the write handlers, which authenticate
    // before theirs.
    const Caller caller = authenticate(tx, request);
    // Written as the rows arrive; one row past the page tells whether more follow.
    std::string body = "{\"data\":[";
    int listed = 0;
    bool hasMore = false;
    TradeCursor last;
    const auto write = [&](const storage::StoredTrade& trade) {
      // The repository is asked for limit + 1 rows, and the extra row only sets hasMore. For
      // example, with limit 50 and 51 matching rows, 50 are written, hasMore is true and the
      // cursor points at the 50th.
      if (listed == limit) {
        hasMore = true;
        return;
      }
      // Every item after the first is preceded by a comma.
      if (listed++ > 0) body += ',';
      appendTradeJson(body, trade);
      // The last written row's openedAt and id become the next cursor, so the next page resumes
      // right after it.
      last.openedAt = trade.openedAt;
      last.id.assign(trade.id);
    };
    storage::TradesRepository repository(tx);
    // Three paths: a filter (with or without a day), a day alone, or no narrowing at all.
    if (!filter.empty()) {
      // The account's zone is read only for a filter by date.
      std::optional<LocalCalendar> calendar;
      // The calendar is loaded only when some date bound exists. startOf and `stamped` dereference
      // it only under those same conditions.
      if (day || filter.openedFrom || filter.openedTo) calendar = readCalendar(tx, caller.userId);
      // Turns a local day into the instant that day starts in the account's zone; no day gives no
      // bound.
      const auto startOf = [&](const std::optional<LocalDay>& from) {
        return from ? std::optional(calendar->startOf(*from)) : std::nullopt;
      };
      // A `date` gives the half-open range from the start of that day to the start of the next.
      const auto stamped =
          day ? std::optional(std::pair(calendar->startOf(*day), calendar->startOf(*day + date::days{1})))
              : std::nullopt;
      // `opened_to` is inclusive, so it becomes an exclusive bound at the start of the following
      // day: for day D, the bound is the start of D + 1.
      const auto openedBefore = filter.openedTo ? std::optional(*filter.openedTo + date::days{1}) : std::nullopt;
      // filterSql builds the filter's SQL for this backend, with the two day bounds already turned
      // into instants.
      repository.livePageFiltered(
          caller.userId, storage::filterSql(filter, tx.backend(), startOf(filter.openedFrom), startOf(openedBefore)),
          stamped, cursor, limit + 1, write);
    } else if (day) {
      // A day with no other filter uses the simpler stamped-within query.
      const LocalCalendar calendar = readCalendar(tx, caller.userId);
      repository.livePageStampedWithin(caller.userId, cursor, limit + 1, calendar.startOf(*day),
                                       calendar.startOf(*day + date::days{1}), write);
    } else {
      repository.livePage(caller.userId, cursor, limit + 1, write);
    }
    body += "],\"pagination\":{\"has_more\":";
    body += hasMore ? "true" : "false";
    body += ",\"next_cursor\":";
    if (hasMore) {
      // next_cursor is null when no row followed the page.
      appendJsonString(body, encodeTradeCursor(last));
    } else {
      body += "null";
    }
    body += "}}";
    return Response::jsonText(200, std::move(body));
  });
}

Response listTrash(AppContext& context, const Request& request) {
  // listTrash reads no cursor, so it returns at most one page of `limit` trades.
  const int limit = boundedIntegerQuery(request, "limit", 1, kMaxPageSize, kDefaultPageSize);
  return context.db.read([&](storage::Transaction& tx) {
    const Caller caller = authenticate(tx, request);
    std::string body = "{\"data\":[";
    bool first = true;
    // The cutoff is now minus kTrashKeepsMillis, the same window restoreTrade accepts.
    storage::TradesRepository(tx).trash(caller.userId, serviceNow() - kTrashKeepsMillis, limit,
                                        [&](const storage::StoredTrade& trade) {
                                          // std::exchange returns the old value, so only the first
                                          // trade has no comma before it.
                                          if (!std::exchange(first, false)) body += ',';
                                          appendTradeJson(body, trade);
                                        });
    body += "]}";
    return Response::jsonText(200, std::move(body));
  });
}

Response getTrade(AppContext& context, const Request& request, const PathParams& params) {
  return context.db.read([&](storage::Transaction& tx) {
    const Caller caller = authenticate(tx, request);
    // A plain read without a lock; a trade in the trash is not found.
    return Response::jsonText(200, tradeJson(liveTrade(tx, caller.userId, params.at("id"), false)));
  });
}

// Applies `change` to the caller's live trade and stores the result with its totals.
template <class Change>
Response changeTrade(AppContext& context, const Request& request, const PathParams& params, Change change) {
  const Caller caller = authenticate(context, request);
  const nlohmann::json body = parseJsonObject(request);
  const Trade changed = context.db.write([&](storage::Transaction& tx) {
    // The trade is read with lockForChange set, inside the same write transaction that stores the
    // change.
    const Trade before = liveTrade(tx, caller.userId, params.at("id"), true);
    // `change` returns the new fields or an InputError, which becomes `refused`; it may also throw
    // by itself, as closeTrade does.
    auto fields = change(tx, caller, before, body);
    if (!fields) throw refused(fields.error());
    // The copy keeps the id, owner, creation time and deletion state; only the fields and
    // updatedAt are replaced. `before` is kept so the ledger can compare old and new.
    Trade after = before;
    after.fields = std::move(*fields);
    after.updatedAt = serviceNow();
    settle(after);
    // The ledger receives both versions so it can adjust the totals by what changed.
    storage::TradeLedger(tx, accountCalendar(tx, caller.userId)).change(before, after);
    return after;
  });
  return Response::jsonText(200, tradeJson(changed));
}

Response patchTrade(AppContext& context, const Request& request, const PathParams& params) {
  return changeTrade(
      context, request, params,
      [](storage::Transaction& tx, const Caller& caller, const Trade& trade, const nlohmann::json& body) {
        // Passing the trade's current fields makes catalogFor load the catalog when the trade
        // already names an entry, even if the patch does not.
        return applyTradePatch(trade.fields, body, catalogFor(tx, caller.userId, body, trade.fields));
      });
}

Response closeTrade(AppContext& context, const Request& request, const PathParams& params) {
  return changeTrade(
      context, request, params,
      [](storage::Transaction& tx, const Caller& caller, const Trade& trade, const nlohmann::json& body) {
        // The status is read from the trade's stored derived values, inside the write transaction
        // and before the close is applied.
        if (trade.derived.status != TradeStatus::Open) throw conflict("Trade is already closed");
        return applyTradeClose(trade.fields, body, catalogFor(tx, caller.userId, body, trade.fields));
      });
}

// A soft delete: the fields are unchanged, so no settle is needed, and deletedAt and updatedAt get
// the same instant.
Response deleteTrade(AppContext& context, const Request& request, const PathParams& params) {
  const Caller caller = authenticate(context, request);
  context.db.write([&](storage::Transaction& tx) {
    const Trade before = liveTrade(tx, caller.userId, params.at("id"), true);
    Trade after = before;
    after.deletedAt = after.updatedAt = serviceNow();
    storage::TradeLedger(tx, accountCalendar(tx, caller.userId)).change(before, after);
  });
  return Response::noContent();
}

Response restoreTrade(AppContext& context, const Request& request, const PathParams& params) {
  const Caller caller = authenticate(context, request);
  context.db.write([&](storage::Transaction& tx) {
    // This looks the trade up directly, not through liveTrade, because the trade it needs is one
    // in the trash.
    const auto before = storage::TradesRepository(tx).find(caller.userId, params.at("id"), true);
    const EpochMillis now = serviceNow();
    // Not found when the trade is missing, is not deleted, or was deleted earlier than now minus
    // kTrashKeepsMillis. A trade deleted at t can be restored while t ≥ now − kTrashKeepsMillis.
    if (!before || !before->deletedAt || *before->deletedAt < now - kTrashKeepsMillis) throw tradeNotFound();
    Trade after = *before;
    after.deletedAt.reset();
    after.updatedAt = now;
    storage::TradeLedger(tx, accountCalendar(tx, caller.userId)).change(*before, after);
  });
  return Response::noContent();
}

}  // namespace

void registerTradeRoutes(Router& router, AppContext& context) {
  // All eight routes sit under kApiRoot + "/trades", and the per-trade ones take the trade's id as
  // `{id}`.
  const std::string trades = std::string(kApiRoot) + "/trades";
  router.add("GET", trades, withContext(context, listTrades));
  router.add("POST", trades, withContext(context, createTrade));
  router.add("GET", trades + "/trash", withContext(context, listTrash));
  router.add("GET", trades + "/{id}", withContext(context, getTrade));
  router.add("PATCH", trades + "/{id}", withContext(context, patchTrade));
  router.add("DELETE", trades + "/{id}", withContext(context, deleteTrade));
  router.add("POST", trades + "/{id}/close", withContext(context, closeTrade));
  router.add("POST", trades + "/{id}/restore", withContext(context, restoreTrade));
}

}  // namespace keldran::http
