#include "storage/trade_ledger.h"

#include "domain/analytics.h"
#include "domain/performance.h"
#include "domain/trade_derivation.h"
#include "storage/closed_trades_repository.h"
#include "storage/day_analytics_repository.h"
#include "storage/trade_totals_repository.h"
#include "storage/trades_repository.h"

namespace keldran::storage {

void TradeLedger::create(const Trade& trade) {
  TradesRepository(tx_).insert(trade);
  count(trade, +1);
  settle(trade.userId);
}

void TradeLedger::createAll(const std::vector<Trade>& trades) {
  if (trades.empty()) return;
  for (const Trade& trade : trades) {
    TradesRepository(tx_).insert(trade);
    count(trade, +1);
  }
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

void TradeLedger::count(const Trade& trade, int sign) {
  if (!trade.deletedAt) TradeTotalsRepository(tx_).addLiveTrades(trade.userId, sign);
  const auto facts = closedFactsOf(trade);
  if (!facts) return;
  const bool win = facts->pnl.sign() > 0;
  const LocalDay day = calendar_.dayOf(facts->closedAt);
  TotalsChange change{dayLabel(day), facts->emotionId.value_or(""), sign > 0 ? facts->pnl : -facts->pnl, sign,
                      win ? sign : 0};
  TradeTotalsRepository(tx_).apply(trade.userId, change);
  const auto& planned = trade.derived.plannedRr;
  const auto& realized = trade.derived.realizedRr;
  if (planned && realized)
    TradeTotalsRepository(tx_).addRewardToRisk(
        trade.userId, RrTotals{sign, sign > 0 ? *planned : -*planned, sign > 0 ? *realized : -*realized});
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
  const auto closed = TradesRepository(tx).closedLive(userId);
  TradeTotalsRepository(tx).replaceDays(userId, dayTotalsOf(closed, calendar));
  DayAnalyticsRepository days(tx);
  days.clear(userId);
  TradeLedger ledger(tx, calendar);
  // Trades come in closing order, so a day's come one after another (but where a zone
  // steps back over midnight): each run of one day is folded into that day's block as
  // it ends, and no more than a run is held.
  std::map<LocalDay, PerformanceBlock> byDay;
  std::optional<LocalDay> runDay;
  std::vector<PerformanceTrade> run;
  const auto endRun = [&] {
    if (runDay) byDay[*runDay] = combine(byDay[*runDay], performanceBlockOf(run));
    run.clear();
  };
  ClosedTradesRepository(tx).visitClosed(userId, [&](const Trade& trade) {
    const LocalDay day = calendar.dayOf(*trade.derived.closedAt);
    if (day != runDay) {
      endRun();
      runDay = day;
    }
    run.push_back({trade.derived.openedAt, *trade.derived.closedAt, *trade.derived.pnl, trade.derived.rMultiple});
    ledger.countGroups(trade, dayLabel(day), +1);
  });
  endRun();
  std::map<std::string, PerformanceBlock> byMonth;
  for (const auto& [day, block] : byDay) {
    days.putDay(userId, dayLabel(day), block);
    PerformanceBlock& month = byMonth[monthLabel(day)];
    month = combine(month, block);
  }
  for (const auto& [month, block] : byMonth) days.putMonth(userId, month, block);
  ledger.settle(userId);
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
