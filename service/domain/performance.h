#pragma once

#include <optional>
#include <vector>

#include "domain/decimal.h"
#include "domain/instant.h"

namespace keldran {

// Ratios (profit factor, payoff, R) are written as numbers rounded to this many places.
inline constexpr int kRatioDecimals = 4;

// One closed trade as performance figures read it.
struct PerformanceTrade {
  EpochMillis openedAt = 0;
  EpochMillis closedAt = 0;
  Decimal pnl;
  std::optional<Decimal> rMultiple;
};

// The performance of a run of closed trades taken in closing order. Runs combine: the
// block of a run followed by another is combine(first, second), so a period's figures
// come from one stored block per local day. Running totals start at 0 at the run's start.
struct PerformanceBlock {
  long long trades = 0;
  long long wins = 0;    // P&L > 0
  long long losses = 0;  // P&L < 0
  Decimal net;
  Decimal grossProfit;
  Decimal grossLoss;  // a positive amount
  std::optional<Decimal> largestWin;
  std::optional<Decimal> largestLoss;
  Decimal peak;      // highest running total, at least 0
  Decimal trough;    // lowest running total, at most 0
  Decimal fall;      // largest fall of the running total from an earlier high (0 at the start)
  Decimal fallPeak;  // the running total that fall came from
  // The streaks at the run's start and end: +n for n wins, −n for n losses, 0 when the
  // run starts (ends) with a break-even trade.
  long long firstStreak = 0;
  long long lastStreak = 0;
  long long longestWinStreak = 0;
  long long longestLossStreak = 0;
  long long holdMillis = 0;
  long long holdMillisWins = 0;
  long long holdMillisLosses = 0;
  long long rTrades = 0;
  Decimal totalR;

  friend bool operator==(const PerformanceBlock&, const PerformanceBlock&) = default;
};

// Precondition: `trades` are in closing order.
PerformanceBlock performanceBlockOf(const std::vector<PerformanceTrade>& trades);
// The block of `first`'s run followed by `second`'s.
PerformanceBlock combine(const PerformanceBlock& first, const PerformanceBlock& second);

struct PerformanceReport {
  long long trades = 0, wins = 0, losses = 0, breakeven = 0;
  double winRate = 0;
  Decimal netPnl, grossProfit, grossLoss;
  std::optional<double> profitFactor;
  std::optional<Decimal> avgWin, avgLoss;
  std::optional<double> payoffRatio;
  std::optional<Decimal> expectancy;
  std::optional<Decimal> largestWin, largestLoss;
  Decimal maxDrawdown;
  std::optional<double> maxDrawdownPercent;
  long long longestWinStreak = 0, longestLossStreak = 0, currentStreak = 0;
  std::optional<long long> avgHoldSeconds, avgHoldSecondsWin, avgHoldSecondsLoss;
  long long rTrades = 0;
  std::optional<double> avgR;
  double totalR = 0;
};

// The figures of a period's block. The drawdown percent is the largest fall against
// the starting capital plus the peak it fell from; none without a capital or when that
// sum is not above 0.
PerformanceReport performanceReport(const PerformanceBlock& block, const std::optional<Decimal>& startingCapital);

}  // namespace keldran
