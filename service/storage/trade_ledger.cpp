#include "storage/trade_ledger.h"

#include "domain/analytics.h"
#include "domain/performance.h"
#include "domain/trade_derivation.h"
#include "storage/closed_trades_repository.h"
#include "storage/day_analytics_repository.h"
#include "storage/day_recount.h"
#include "storage/trade_totals_repository.h"
#include "storage/trades_repository.h"

namespace keldran::storage {

void TradeLedger::create(const Trade& trade) { createAll(std::span(&trade, 1)); }

void TradeLedger::createAll(std::span<const Trade> trades) {
  if (trades.empty()) return;
  TradesRepository(tx_).insert(trades);
  for (const Trade& trade : trades) count(trade, +1);
  settle(trades.front().userId);
}

namespace {

// Everything about a trade that its totals depend on.
struct CountedFacts {
  bool live = false;
  std::optional<ClosedTradeFacts> closed;
  std::optional<Decimal> plannedRr;
  std::optional<Decimal> realizedRr;
  std::optional<Decimal> rMultiple;
  EpochMillis openedAt = 0;
  std::tuple<std::string, std::string, std::string, std::string, std::optional<std::string>, std::vector<std::string>>
      grouped;

  friend bool operator==(const CountedFacts&, const CountedFacts&) = default;
};

CountedFacts countedFactsOf(const Trade& trade) {
  const TradeFields& f = trade.fields;
  return {!trade.deletedAt,
          closedFactsOf(trade),
          trade.derived.plannedRr,
          trade.derived.realizedRr,
          trade.derived.rMultiple,
          trade.derived.openedAt,
          {f.marketType, f.side, f.symbol, f.exchange, f.strategyId, f.tagIds}};
}

}  // namespace

void TradeLedger::change(const Trade& before, const Trade& after) {
  TradesRepository(tx_).update(before, after);
  // Most changes (a title, notes) leave every total as it was: nothing to write then.
  if (countedFactsOf(before) == countedFactsOf(after)) return;
  count(before, -1);
  count(after, +1);
  settle(after.userId);
}

namespace {

void addTo(std::map<std::string, TotalsChange>& changes, const std::string& key, const TotalsChange& change) {
  TotalsChange& total =
      changes.try_emplace(key, TotalsChange{change.day, change.emotionKey, Decimal(), 0, 0}).first->second;
  total.pnl = total.pnl + change.pnl;
  total.trades += change.trades;
  total.wins += change.wins;
}

}  // namespace

void TradeLedger::count(const Trade& trade, int sign) {
  counted_ = true;
  if (!trade.deletedAt) liveChange_ += sign;
  const auto facts = closedFactsOf(trade);
  if (!facts) return;
  const bool win = facts->pnl.sign() > 0;
  const LocalDay day = calendar_.dayOf(facts->closedAt);
  TotalsChange change{dayLabel(day), facts->emotionId.value_or(""), sign > 0 ? facts->pnl : -facts->pnl, sign,
                      win ? sign : 0};
  addTo(dayChanges_, change.day, change);
  addTo(emotionChanges_, change.emotionKey, change);
  const auto& planned = trade.derived.plannedRr;
  const auto& realized = trade.derived.realizedRr;
  if (planned && realized) {
    RrTotals& rr = rewardToRiskChange_ ? *rewardToRiskChange_ : rewardToRiskChange_.emplace();
    rr.rows += sign;
    rr.plannedSum = rr.plannedSum + (sign > 0 ? *planned : -*planned);
    rr.realizedSum = rr.realizedSum + (sign > 0 ? *realized : -*realized);
  }
  countGroups(trade, change.day, sign);
  touchedDays_.insert(day);
}

void TradeLedger::countGroups(const Trade& trade, const std::string& day, int sign) {
  const BreakdownTotals totals = breakdownTotalsOf(*trade.derived.pnl, trade.derived.rMultiple);
  for (const BreakdownKey key : allBreakdownKeys())
    for (const auto& group : breakdownGroupsOf(key, trade, calendar_))
      groupChanges_[{key, group.value_or(""), day}] += sign > 0 ? totals : totals.negated();
}

void TradeLedger::settle(const std::string& userId) {
  if (counted_) {
    TradeTotalsRepository totals(tx_);
    // The account's row first, as every change of the account does: concurrent changes
    // of it then wait for one another here rather than take rows in different orders.
    totals.addLiveTrades(userId, liveChange_);
    for (const auto& [day, change] : dayChanges_) totals.addDay(userId, change);
    for (const auto& [emotion, change] : emotionChanges_) totals.addEmotion(userId, change);
    if (rewardToRiskChange_) totals.addRewardToRisk(userId, *rewardToRiskChange_);
    counted_ = false;
    liveChange_ = 0;
    dayChanges_.clear();
    emotionChanges_.clear();
    rewardToRiskChange_.reset();
  }
  DayAnalyticsRepository days(tx_);
  // A change that moves nothing between groups (a new exit price on the same day) adds nothing.
  days.addToGroups(userId, groupChanges_);
  groupChanges_.clear();
  if (touchedDays_.empty()) return;
  // On PostgreSQL a concurrent change of the account waits here until this one commits,
  // so each sees the other's trades when it works a shared day out again.
  TradeTotalsRepository(tx_).addLiveTrades(userId, 0);
  ClosedTradesRepository trades(tx_);
  std::set<std::string> months;
  for (const LocalDay day : touchedDays_) {
    days.putDay(userId, dayLabel(day),
                performanceBlockOf(
                    trades.closedWithin(userId, calendar_.startOf(day), calendar_.startOf(day + date::days{1}))));
    months.insert(monthLabel(day));
  }
  touchedDays_.clear();
  // A month's block is its days' blocks in order: 31 stored rows at most, no trade read.
  for (const std::string& month : months) {
    PerformanceBlock block;
    for (const auto& day : days.days(userId, month + "-01", month + "-31")) block = combine(block, day.block);
    days.putMonth(userId, month, block);
  }
}

void TradeLedger::recountDays(Transaction& tx, const std::string& userId, const LocalCalendar& calendar) {
  DayRecount recount(calendar);
  ClosedTradesRepository(tx).visitClosed(userId, [&](const Trade& trade) { recount.add(trade); });
  recount.store(tx, userId);
}

void TradeLedger::rebuildAnalytics(Transaction& tx, const std::string& userId, const LocalCalendar& calendar) {
  TradesRepository trades(tx);
  for (const std::string& id : ClosedTradesRepository(tx).idsWithStops(userId)) {
    const auto before = trades.find(userId, id, true);
    if (!before) continue;
    Trade after = *before;
    after.derived = deriveTrade(after.fields);
    if (after.derived.rMultiple != before->derived.rMultiple) trades.update(*before, after);
  }
  recountDays(tx, userId, calendar);
}

}  // namespace keldran::storage
