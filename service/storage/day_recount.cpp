/*
 * Rebuilds an account's day and month analytics in two phases. Each add() call records a trade's
 * closing and adds it to per-day group sums in memory. store() then orders the closings, folds
 * them into day and month performance blocks, clears what the account had stored, and writes day
 * totals, blocks and groups within the given transaction. Both collections are emptied once
 * written.
 */
#include "storage/day_recount.h"

#include <algorithm>
#include <map>

#include "domain/analytics.h"
#include "storage/trade_totals_repository.h"

namespace keldran::storage {

// Searches one key's short list linearly; a group not yet seen is appended with zeroed sums.
DayRecount::GroupSums& DayRecount::sumsOf(DayGroups& groups, BreakdownKey key, const std::string& group) {
  auto& ofKey = groups[static_cast<std::size_t>(key)];
  for (auto& [name, sums] : ofKey)
    if (name == group) return sums;
  return ofKey.emplace_back(group, GroupSums()).second;
}

// Skips trades that closedFactsOf rejects. A trade counts once in each of its groups under every
// key. A zero P&L counts as a trade but as neither a win nor a gross loss. loss holds the negated
// P&L, so gross loss sums as a positive amount. R is counted only for trades that have an R
// multiple.
void DayRecount::add(const Trade& trade) {
  const auto facts = closedFactsOf(trade);
  if (!facts) return;
  const LocalDay day = calendar_.dayOf(facts->closedAt);
  DayGroups& groups = groups_[day];
  const DecimalSum::Term pnl(facts->pnl), loss(-facts->pnl);
  const std::optional<DecimalSum::Term> r =
      trade.derived.rMultiple ? std::optional(DecimalSum::Term(*trade.derived.rMultiple)) : std::nullopt;
  const int sign = facts->pnl.sign();
  for (const BreakdownKey key : allBreakdownKeys())
    for (const auto& group : breakdownGroupsOf(key, trade, calendar_)) {
      GroupSums& sums = sumsOf(groups, key, group.value_or(""));
      ++sums.trades;
      sums.pnl.add(pnl);
      if (sign > 0) {
        ++sums.wins;
        sums.grossProfit.add(pnl);
      } else if (sign < 0) {
        sums.grossLoss.add(loss);
      }
      if (r) {
        ++sums.rTrades;
        sums.totalR.add(*r);
      }
    }
  closings_.push_back(
      {trade.id, {trade.derived.openedAt, facts->closedAt, facts->pnl, trade.derived.rMultiple}, facts->emotionId});
}

void DayRecount::store(Transaction& tx, const std::string& userId) {
  // Closing order, as the trades' own lists have it: a day's performance (its streaks
  // and drawdown) depends on it.
  std::sort(closings_.begin(), closings_.end(), [](const Closing& a, const Closing& b) {
    // Ties on closing time are broken by id, so equal times always give the same order.
    return a.trade.closedAt != b.trade.closedAt ? a.trade.closedAt < b.trade.closedAt : a.id < b.id;
  });
  // A day's trades come one after another (but where a zone steps back over midnight):
  // each run of one day is folded into that day's block as it ends.
  std::map<LocalDay, PerformanceBlock> byDay;
  std::vector<ClosedTradeFacts> closed;
  closed.reserve(closings_.size());
  std::vector<PerformanceTrade> run;
  std::optional<LocalDay> runDay;
  // Combines the finished run with whatever an earlier run of the same day left; the first run
  // combines with a default block.
  const auto endRun = [&] {
    if (runDay) byDay[*runDay] = combine(byDay[*runDay], performanceBlockOf(run));
    run.clear();
  };
  for (Closing& closing : closings_) {
    const LocalDay day = calendar_.dayOf(closing.trade.closedAt);
    if (day != runDay) {
      endRun();
      runDay = day;
    }
    closed.push_back({closing.trade.closedAt, closing.trade.pnl, std::move(closing.emotionId)});
    run.push_back(std::move(closing.trade));
  }
  endRun();
  closings_.clear();

  DayAnalyticsRepository days(tx);
  // Clears first, because insertBlocks and insertGroups write into an account that has nothing
  // stored.
  days.clear(userId);
  TradeTotalsRepository(tx).replaceDays(userId, dayTotalsOf(closed, calendar_));
  std::map<std::string, PerformanceBlock> byMonth;
  std::vector<DayPerformance> dayBlocks, monthBlocks;
  for (const auto& [day, block] : byDay) {
    dayBlocks.push_back({dayLabel(day), block});
    // byDay iterates in day order, so each month combines its days in order.
    PerformanceBlock& month = byMonth[monthLabel(day)];
    month = combine(month, block);
  }
  for (const auto& [month, block] : byMonth) monthBlocks.push_back({month, block});
  days.insertBlocks(userId, dayBlocks, monthBlocks);
  DayAnalyticsRepository::GroupChanges groups;
  for (const auto& [day, ofDay] : groups_)
    for (const BreakdownKey key : allBreakdownKeys())
      for (const auto& [group, sums] : ofDay[static_cast<std::size_t>(key)])
        groups.emplace(std::tuple(key, group, dayLabel(day)),
                       BreakdownTotals{sums.trades, sums.wins, sums.pnl.total(), sums.grossProfit.total(),
                                       sums.grossLoss.total(), sums.rTrades, sums.totalR.total()});
  groups_.clear();
  days.insertGroups(userId, groups);
}

}  // namespace keldran::storage
