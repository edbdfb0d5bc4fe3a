/*
 * Computes trading performance figures from closed trades in a form that can be split and merged.
 * Each trade becomes a one-trade PerformanceBlock. combine joins the block of one run to the block
 * of the run after it: it adds counts and totals, and it shifts the second run's running-total
 * extremes by the first run's net. performanceBlockOf folds a list of trades this way, and
 * performanceReport turns any block into the ratios, averages and drawdown a reply shows.
 */
#include "domain/performance.h"

#include <algorithm>

namespace keldran {
namespace {

const Decimal kHundred(100);

// A break-even trade counts as a trade but has no win, loss, peak or fall, and its streaks are 0.
PerformanceBlock singleTrade(const PerformanceTrade& trade) {
  PerformanceBlock b;
  const int sign = trade.pnl.sign();
  const long long hold = trade.closedAt - trade.openedAt;
  b.trades = 1;
  b.wins = sign > 0 ? 1 : 0;
  b.losses = sign < 0 ? 1 : 0;
  b.net = trade.pnl;
  if (sign > 0) {
    b.grossProfit = trade.pnl;
    b.largestWin = trade.pnl;
    b.peak = trade.pnl;
    b.holdMillisWins = hold;
  } else if (sign < 0) {
    b.grossLoss = -trade.pnl;
    b.largestLoss = trade.pnl;
    b.trough = trade.pnl;
    // The running total starts at 0 and drops to the loss, so the fall equals the loss and comes
    // from a peak of 0, the default fallPeak.
    b.fall = -trade.pnl;
    b.holdMillisLosses = hold;
  }
  b.firstStreak = b.lastStreak = sign;
  b.longestWinStreak = b.wins;
  b.longestLossStreak = b.losses;
  b.holdMillis = hold;
  if (trade.rMultiple) {
    b.rTrades = 1;
    b.totalR = *trade.rMultiple;
  }
  return b;
}

// Zero matches nothing, so a break-even trade never joins a streak.
bool sameKind(long long a, long long b) { return (a > 0 && b > 0) || (a < 0 && b < 0); }

// True when every trade of the block is one streak.
bool oneStreak(const PerformanceBlock& b) { return b.firstStreak != 0 && std::abs(b.firstStreak) == b.trades; }

std::optional<Decimal> larger(const std::optional<Decimal>& a, const std::optional<Decimal>& b) {
  if (!a) return b;
  if (!b) return a;
  return std::max(*a, *b);
}

std::optional<Decimal> smaller(const std::optional<Decimal>& a, const std::optional<Decimal>& b) {
  if (!a) return b;
  if (!b) return a;
  return std::min(*a, *b);
}

void combineDrawdown(const PerformanceBlock& first, const PerformanceBlock& second, PerformanceBlock& out) {
  // The second run's running totals start at the first run's net. Example: first +8 then −3 (net
  // 5, peak 8, fall 3 from 8), second −6 then +2 (trough −6, fall 6). The combined peak is 8 and
  // the trough −1. The fall across, 8 − (5 − 6) = 9, beats both, matching the totals 8, 5, −1, 1.
  out.peak = std::max(first.peak, first.net + second.peak);
  out.trough = std::min(first.trough, first.net + second.trough);
  out.fall = first.fall;
  out.fallPeak = first.fallPeak;
  // From the first run's high down to the second run's low.
  const Decimal across = first.peak - (first.net + second.trough);
  if (across > out.fall) {
    out.fall = across;
    out.fallPeak = first.peak;
  }
  // A fall wholly inside the second run keeps its size, and its peak is moved up by the first
  // run's net.
  if (second.fall > out.fall) {
    out.fall = second.fall;
    out.fallPeak = first.net + second.fallPeak;
  }
}

void combineStreaks(const PerformanceBlock& first, const PerformanceBlock& second, PerformanceBlock& out) {
  const bool joined = sameKind(first.lastStreak, second.firstStreak);
  // A streak carries across the join only when the run on that side is a single streak and the two
  // ends are the same kind. Example: first W W (2, 2), second W L (1, −1): the start streak
  // becomes 3, the end stays −1, and the longest win streak is 3.
  out.firstStreak = oneStreak(first) && joined ? first.firstStreak + second.firstStreak : first.firstStreak;
  out.lastStreak = oneStreak(second) && joined ? first.lastStreak + second.lastStreak : second.lastStreak;
  const long long across = joined ? first.lastStreak + second.firstStreak : 0;
  out.longestWinStreak = std::max({first.longestWinStreak, second.longestWinStreak, across});
  // across is negative for a joined losing streak, so negating it gives that streak's length; the
  // wrong sign in the other maximum never wins.
  out.longestLossStreak = std::max({first.longestLossStreak, second.longestLossStreak, -across});
}

std::optional<Decimal> averageOf(const Decimal& total, long long count) {
  if (count == 0) return std::nullopt;
  return total / Decimal(count);
}

std::optional<long long> averageSeconds(long long millis, long long count) {
  if (count == 0) return std::nullopt;
  // The quotient is taken in Decimal, converted with 0 places, then cast to whole seconds.
  return static_cast<long long>((Decimal(millis) / Decimal(count * 1000)).toNumber(0));
}

}  // namespace

PerformanceBlock performanceBlockOf(const std::vector<PerformanceTrade>& trades) {
  PerformanceBlock block;
  // Because the fold starts from an empty block, combine returns the first trade's block as it is.
  for (const auto& trade : trades) block = combine(block, singleTrade(trade));
  return block;
}

PerformanceBlock combine(const PerformanceBlock& first, const PerformanceBlock& second) {
  // An empty block is the identity on either side.
  if (first.trades == 0) return second;
  if (second.trades == 0) return first;
  PerformanceBlock out;
  out.trades = first.trades + second.trades;
  out.wins = first.wins + second.wins;
  out.losses = first.losses + second.losses;
  out.net = first.net + second.net;
  out.grossProfit = first.grossProfit + second.grossProfit;
  out.grossLoss = first.grossLoss + second.grossLoss;
  out.largestWin = larger(first.largestWin, second.largestWin);
  out.largestLoss = smaller(first.largestLoss, second.largestLoss);
  combineDrawdown(first, second, out);
  combineStreaks(first, second, out);
  out.holdMillis = first.holdMillis + second.holdMillis;
  out.holdMillisWins = first.holdMillisWins + second.holdMillisWins;
  out.holdMillisLosses = first.holdMillisLosses + second.holdMillisLosses;
  out.rTrades = first.rTrades + second.rTrades;
  out.totalR = first.totalR + second.totalR;
  return out;
}

PerformanceReport performanceReport(const PerformanceBlock& b, const std::optional<Decimal>& startingCapital) {
  PerformanceReport r;
  r.trades = b.trades;
  r.wins = b.wins;
  r.losses = b.losses;
  // Break-even trades are those neither winning nor losing.
  r.breakeven = b.trades - b.wins - b.losses;
  // A percent: 3 wins of 4 trades give 75. With no trades it stays 0.
  if (b.trades > 0) r.winRate = (Decimal(b.wins) * kHundred / Decimal(b.trades)).toNumber();
  r.netPnl = b.net;
  r.grossProfit = b.grossProfit;
  r.grossLoss = b.grossLoss;
  // No profit factor without a loss, since that would divide by zero.
  if (b.grossLoss.sign() > 0) r.profitFactor = (b.grossProfit / b.grossLoss).toNumber(kRatioDecimals);
  r.avgWin = averageOf(b.grossProfit, b.wins);
  // avgLoss keeps the negative sign of the losses; the payoff ratio below uses its absolute value.
  r.avgLoss = averageOf(-b.grossLoss, b.losses);
  if (r.avgWin && r.avgLoss) r.payoffRatio = (*r.avgWin / r.avgLoss->abs()).toNumber(kRatioDecimals);
  r.expectancy = averageOf(b.net, b.trades);
  r.largestWin = b.largestWin;
  r.largestLoss = b.largestLoss;
  r.maxDrawdown = b.fall;
  // Example: a capital of 1000 and a fall of 9 from a running total of 8 give 9 / 1008 × 100,
  // about 0.8929.
  if (startingCapital && (*startingCapital + b.fallPeak).sign() > 0)
    r.maxDrawdownPercent = (b.fall / (*startingCapital + b.fallPeak) * kHundred).toNumber(kRatioDecimals);
  r.longestWinStreak = b.longestWinStreak;
  r.longestLossStreak = b.longestLossStreak;
  // Signed: +2 after two wins, −1 after one loss, and 0 after a break-even trade.
  r.currentStreak = b.lastStreak;
  r.avgHoldSeconds = averageSeconds(b.holdMillis, b.trades);
  r.avgHoldSecondsWin = averageSeconds(b.holdMillisWins, b.wins);
  r.avgHoldSecondsLoss = averageSeconds(b.holdMillisLosses, b.losses);
  r.rTrades = b.rTrades;
  if (b.rTrades > 0) r.avgR = (b.totalR / Decimal(b.rTrades)).toNumber(kRatioDecimals);
  r.totalR = b.totalR.toNumber(kRatioDecimals);
  return r;
}

}  // namespace keldran
