/*
 * Restores a backup into one account inside the caller's transaction, called as header(), then
 * trade() for each trade, then finish(). header() maps each backed-up catalog entry to an account
 * entry, matched by name or newly added, merges the settings, and seeds the day recount with the
 * account's closed trades. Each trade has its catalog references rewritten and waits in a batch;
 * storeBatch() skips ids and source ids the account already holds, gives new ids where another
 * account holds them, stores the rest, and counts them while they are stored. finish() stores the
 * last batch and adds the gathered totals.
 */
#include "storage/backup_restore.h"

#include <algorithm>
#include <set>

#include "domain/catalog_rules.h"
#include "domain/text.h"
#include "domain/uuid.h"
#include "platform/random_ids.h"
#include "storage/backup_repository.h"
#include "storage/catalog_repository.h"
#include "storage/closed_trades_repository.h"
#include "storage/settings_repository.h"
#include "storage/trade_totals_repository.h"

namespace keldran::storage {
namespace {

// Trades are checked against the stored ids and stored this many at a time.
constexpr std::size_t kBatchSize = 500;

// The order fixes the index used for `catalogIds_`, `header.catalogs` and `mapped()`: 0 emotions,
// 1 strategies, 2 tags.
constexpr std::array kKinds = {CatalogKind::Emotion, CatalogKind::Strategy, CatalogKind::Tag};

std::size_t column(std::string_view name) { return columnIndex(kTradeColumns, name); }

// Text that does not parse becomes nullopt, the same as a missing value, so a bad figure is left
// out of the counts and does not stop the restore.
std::optional<Decimal> decimalOf(const std::optional<std::string>& text) {
  if (!text) return std::nullopt;
  const auto parsed = Decimal::parse(*text);
  if (!parsed) return std::nullopt;
  return *parsed;
}

// What the totals and the day figures read of a restored trade.
Trade countedTrade(const std::string& userId, const BackupTrade& stored) {
  // The id, market_type, side and status columns are dereferenced without a check, so they are
  // expected to be set; an unknown status name counts as Open.
  const auto& v = stored.values;
  Trade trade;
  trade.id = *v[column("id")];
  trade.userId = userId;
  TradeFields& f = trade.fields;
  f.marketType = *v[column("market_type")];
  f.side = *v[column("side")];
  f.symbol = v[column("symbol")].value_or("");
  f.exchange = v[column("exchange")].value_or("");
  f.emotionId = v[column("emotion_id")];
  f.strategyId = v[column("strategy_id")];
  f.tagIds = stored.tagIds;
  trade.derived.status = statusFromName(*v[column("status")]).value_or(TradeStatus::Open);
  trade.derived.pnl = decimalOf(v[column("pnl")]);
  if (const auto& opened = v[column("opened_at")]) trade.derived.openedAt = std::stoll(*opened);
  if (const auto& closed = v[column("closed_at")]) trade.derived.closedAt = std::stoll(*closed);
  trade.derived.plannedRr = decimalOf(v[column("planned_rr")]);
  trade.derived.realizedRr = decimalOf(v[column("realized_rr")]);
  trade.derived.rMultiple = decimalOf(v[column("r_multiple")]);
  if (const auto& deleted = v[column("deleted_at")]) trade.deletedAt = std::stoll(*deleted);
  return trade;
}

}  // namespace

BackupRestore::BackupRestore(Transaction& tx, std::string userId, EpochMillis now)
    : tx_(tx), userId_(std::move(userId)), now_(now) {
  // A journal's trades come in the order of their ids, which need not be the order of
  // any index: their pages are changed again and again all through the restore.
  tx_.widenCache();
}

void BackupRestore::header(const BackupHeader& header) {
  CatalogRepository catalog(tx_);
  // Account ids also map to themselves, so a backup that names an id the account already holds
  // still resolves in `mapped()`.
  for (std::size_t k = 0; k < kKinds.size(); ++k) {
    std::map<std::string, std::string> byName;
    for (const auto& entry : catalog.list(userId_, kKinds[k])) {
      // `emplace` keeps the first id listed for a name key, and list() puts system entries first,
      // so a system entry wins over an own entry of the same name.
      byName.emplace(nameKey(entry.name), entry.id);
      catalogIds_[k].emplace(entry.id, entry.id);
    }
    for (const auto& entry : header.catalogs[k]) {
      if (const auto problem = catalogNameProblem(entry.name))
        throw RestoreRefused("The catalog entry \"" + entry.name + "\" cannot be restored: " + *problem);
      const std::string key = nameKey(entry.name);
      auto found = byName.find(key);
      if (found == byName.end()) {
        const std::string id = catalog.addRestored(userId_, kKinds[k], entry.id, entry.name, entry.color, now_);
        found = byName.emplace(key, id).first;
        ++outcome_.catalogAdded;
      }
      // A backed-up name that matches an existing entry in any letter case maps to that entry. A
      // name that matches none is added once, and later entries of the backup with that name reuse
      // the same id.
      catalogIds_[k][entry.id] = found->second;
    }
  }

  SettingsRepository settings(tx_);
  AccountSettings current = settings.find(userId_);
  const AccountSettings defaults;
  const AccountSettings& backedUp = header.settings;
  // The zone is taken only while the account still has the default zone; an unknown zone refuses
  // the whole restore instead of being dropped.
  if (current.timezone == defaults.timezone && backedUp.timezone != current.timezone) {
    if (!LocalCalendar::forZone(backedUp.timezone))
      throw RestoreRefused("The backup's time zone \"" + backedUp.timezone + "\" is not known here");
    current.timezone = backedUp.timezone;
  }
  if (!current.startingCapital) current.startingCapital = backedUp.startingCapital;
  if (!current.monthlyGoalPercent) current.monthlyGoalPercent = backedUp.monthlyGoalPercent;
  settings.update(userId_, current);
  calendar_ = LocalCalendar::forZone(current.timezone);
  // Should the stored zone not load, the day figures fall back to UTC instead of failing.
  if (!calendar_) calendar_ = LocalCalendar::forZone("UTC");
  // The day figures are worked out again at the end from all the account's trades: those
  // it has now are read here, the restored ones are counted as they are stored.
  recount_.emplace(*calendar_);
  // Only the account's closed, live trades are seeded here; restored trades join through count()
  // as each batch is stored.
  ClosedTradesRepository(tx_).visitClosed(userId_, [&](const Trade& trade) { recount_->add(trade); });
  started_ = true;
}

void BackupRestore::count(const BackupTrade& stored) {
  const Trade trade = countedTrade(userId_, stored);
  // Trashed trades add nothing to any total. Live ones add to the trade count, and add to the
  // closed figures only when closedFactsOf yields facts.
  if (trade.deletedAt) return;
  ++liveTrades_;
  const auto facts = closedFactsOf(trade);
  if (!facts) return;
  recount_->add(trade);
  // Trades without an emotion are gathered under the empty key. The pnl and trade-count maps
  // always gain the same keys, which finish() relies on.
  const std::string key = facts->emotionId.value_or("");
  emotionPnl_[key] = emotionPnl_[key] + facts->pnl;
  auto& [trades, wins] = emotionTrades_[key];
  ++trades;
  if (facts->pnl.sign() > 0) ++wins;
  // The reward-to-risk sums take only trades that have both ratios, so `rows` can be smaller than
  // the number of closed trades.
  if (trade.derived.plannedRr && trade.derived.realizedRr) {
    ++rewardToRisk_.rows;
    rewardToRisk_.plannedSum = rewardToRisk_.plannedSum + *trade.derived.plannedRr;
    rewardToRisk_.realizedSum = rewardToRisk_.realizedSum + *trade.derived.realizedRr;
  }
}

const std::string& BackupRestore::mapped(std::size_t kind, const std::string& id) const {
  const auto found = catalogIds_[kind].find(id);
  if (found == catalogIds_[kind].end()) {
    const char* catalogs[] = {"emotions", "strategies", "tags"};
    throw RestoreRefused(std::string("A trade refers to an entry of the ") + catalogs[kind] +
                         " that the backup does not hold");
  }
  return found->second;
}

void BackupRestore::mapReferences(BackupTrade& trade) const {
  // The integers are catalog kinds as in kKinds: 0 emotions, 1 strategies. A null reference stays
  // null.
  for (const auto& [name, kind] : {std::pair{"emotion_id", 0}, std::pair{"strategy_id", 1}}) {
    auto& value = trade.values[column(name)];
    if (value) value = mapped(static_cast<std::size_t>(kind), *value);
  }
  std::vector<std::string> tags;
  for (const std::string& tag : trade.tagIds) {
    const std::string& id = mapped(2, tag);
    // Two backup tags can map to one account tag (same name), so duplicates are dropped in the
    // order they first appear. For example, backup tags a1 and a2 that both map to t1 give [t1].
    if (std::find(tags.begin(), tags.end(), id) == tags.end()) tags.push_back(id);
  }
  trade.tagIds = std::move(tags);
}

void BackupRestore::trade(BackupTrade&& trade) {
  mapReferences(trade);
  batch_.push_back(std::move(trade));
  // Ids are checked and stored 500 at a time, so the id lookups and memory stay bounded however
  // long the journal is.
  if (batch_.size() >= kBatchSize) storeBatch();
}

namespace {

// The id a trade gets in this account when another account holds its own: made from
// both, so that restoring the same backup again finds it and skips it.
std::string movedId(const std::string& userId, const std::string& id) {
  // For example, restoring the same backup twice into one account gives the same id both times,
  // and the second time it is found in `ownMoved` and skipped.
  return nameBasedUuid("keldran restore " + userId + " " + id);
}

}  // namespace

void BackupRestore::storeBatch() {
  BackupRepository repository(tx_);
  std::vector<std::string> ids;
  // The first column holds the trade id. The moved ids are looked up too, so an earlier restore of
  // the same trade into this account shows up in `ownMoved`.
  for (const auto& trade : batch_) ids.push_back(*trade.values[0]);
  std::set<std::string> own, others;
  repository.takenTradeIds(userId_, ids, own, others);
  std::vector<std::string> moved;
  moved.reserve(others.size());
  for (const std::string& id : others) moved.push_back(movedId(userId_, id));
  std::set<std::string> ownMoved, othersMoved;
  repository.takenTradeIds(userId_, moved, ownMoved, othersMoved);

  std::vector<BackupTrade*> adding;
  std::set<std::string> inBatch;
  for (auto& trade : batch_) {
    std::string& id = *trade.values[0];
    if (others.count(id)) {
      const std::string derived = movedId(userId_, id);
      // A derived id that yet another account holds gets a random id instead. Such a trade is not
      // found again on a later restore.
      id = othersMoved.count(derived) ? platform::newUuidV7() : derived;
    }
    // For example, in a batch with ids A (the account has it), B (another account has it, derived
    // id unused) and C twice: A is skipped, B is added under its derived id, the first C is added
    // and the second C is skipped.
    if (own.count(id) || ownMoved.count(id) || !inBatch.insert(id).second) {
      ++outcome_.tradesSkipped;
      continue;
    }
    adding.push_back(&trade);
  }
  dropHeldSources(repository, adding);
  std::vector<std::string> legIds;
  for (const BackupTrade* trade : adding)
    for (const auto& leg : trade->legs) legIds.push_back(*leg[0]);
  const std::set<std::string> takenLegs = repository.takenLegIds(legIds);
  std::set<std::string> legsInBatch;
  std::vector<const BackupTrade*> stored;
  for (BackupTrade* trade : adding) {
    for (auto& leg : trade->legs)
      if (takenLegs.count(*leg[0]) || !legsInBatch.insert(*leg[0]).second) leg[0] = platform::newUuidV7();
    stored.push_back(trade);
    ++outcome_.tradesAdded;
  }
  repository.insert(userId_, stored, [&] {
    // Counting runs inside insert(), with the same trades the batch stores, so the counts match
    // exactly what was added.
    for (const BackupTrade* trade : stored) count(*trade);
  });
  batch_.clear();
}

void BackupRestore::dropHeldSources(BackupRepository& repository, std::vector<BackupTrade*>& adding) {
  // Computed at compile time from the column tables, so a reordered table still finds the right
  // column.
  constexpr std::size_t kTradeSource = columnIndex(kTradeColumns, "source_id");
  constexpr std::size_t kLegSource = columnIndex(kLegColumns, "source_id");
  std::vector<std::string> tradeSources, legSources;
  for (const BackupTrade* trade : adding) {
    if (const auto& source = trade->values[kTradeSource]) tradeSources.push_back(*source);
    for (const auto& leg : trade->legs)
      if (leg[kLegSource]) legSources.push_back(*leg[kLegSource]);
  }
  // Without any source id, the two lookups are skipped.
  if (tradeSources.empty() && legSources.empty()) return;
  const auto heldTrades = repository.takenSourceIds(userId_, false, tradeSources);
  const auto heldLegs = repository.takenSourceIds(userId_, true, legSources);
  // Held already (or earlier in this backup): the trade came in from the same exchange
  // history before, so it is the account's already.
  const auto held = [&](BackupTrade* trade) {
    bool taken = false;
    if (const auto& source = trade->values[kTradeSource])
      taken = heldTrades.count(*source) || !tradeSources_.insert(*source).second;
    for (const auto& leg : trade->legs)
      if (leg[kLegSource])
        taken = heldLegs.count(*leg[kLegSource]) || !legSources_.insert(*leg[kLegSource]).second || taken;
    return taken;
  };
  // remove_if moves the kept trades to the front; the tail it leaves is counted as skipped and
  // then erased.
  const auto kept = std::remove_if(adding.begin(), adding.end(), held);
  outcome_.tradesSkipped += adding.end() - kept;
  adding.erase(kept, adding.end());
}

RestoreOutcome BackupRestore::finish() {
  // A document without a header has no catalog map and no recount; refusing here keeps `recount_`
  // from being used empty.
  if (!started_) throw RestoreRefused("The backup holds no trades list");
  // Stores the trades left over since the last full batch of 500; the batch may be empty.
  storeBatch();
  TradeTotalsRepository totals(tx_);
  if (liveTrades_ != 0) totals.addLiveTrades(userId_, liveTrades_);
  for (const auto& [emotion, pnl] : emotionPnl_) {
    // Copying avoids a second map lookup; the key always exists because count() fills both maps
    // together.
    const auto [trades, wins] = emotionTrades_[emotion];
    totals.addEmotion(userId_, TotalsChange{"", emotion, pnl, trades, wins});
  }
  if (rewardToRisk_.rows != 0) totals.addRewardToRisk(userId_, rewardToRisk_);
  // Everything cut by local day (and the account's zone may have changed) from all its trades.
  recount_->store(tx_, userId_);
  return outcome_;
}

}  // namespace keldran::storage
