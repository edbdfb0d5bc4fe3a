/*
 * Tests performance reports and breakdowns of closed trades. performanceBlockOf summarises a run
 * of trades into a block, and combine joins blocks of consecutive runs. performanceReport turns a
 * block and an optional capital into counts, averages, streaks and drawdown. breakdownGroupsOf,
 * holdTimeBucketOf, breakdownTotalsOf, breakdownFigures and sortBreakdownRows cover grouping
 * trades by a key in a local calendar and ranking the groups. journal() builds the trades the
 * cases use.
 */
#include "domain/performance.h"

#include <gtest/gtest.h>

#include <string>

#include "domain/breakdown.h"

namespace keldran {
namespace {

Decimal dec(std::string_view text) { return Decimal::parse(text).value(); }

// Turns an optional Decimal into its written text, so expected money values can be plain strings.
std::optional<std::string> text(const std::optional<Decimal>& value) {
  return value ? std::optional(value->toString()) : std::nullopt;
}

constexpr EpochMillis kMinute = 60'000;

// Closed trades one after another, each held `holdMinutes`, with P&L and an R where given.
std::vector<PerformanceTrade> journal(const std::vector<std::pair<std::string, std::optional<std::string>>>& results,
                                      long long holdMinutes = 10) {
  std::vector<PerformanceTrade> trades;
  // Each trade opens a day after the one before, so trades never overlap and keep the given order.
  EpochMillis at = 1'770'000'000'000;
  for (const auto& [pnl, r] : results) {
    // Built positionally as opened, closed, P&L and an optional R.
    trades.push_back({at, at + holdMinutes * kMinute, dec(pnl), r ? std::optional(dec(*r)) : std::nullopt});
    at += 24 * 60 * kMinute;
  }
  return trades;
}

// Expected report values in field order: money as written text, ratios as doubles.
struct Expected {
  long long wins, losses, breakeven;
  double winRate;
  std::string net, grossProfit, grossLoss;
  std::optional<double> profitFactor;
  std::optional<std::string> avgWin, avgLoss;
  std::optional<double> payoff;
  std::optional<std::string> expectancy, largestWin, largestLoss;
  std::string maxDrawdown;
  std::optional<double> drawdownPercent;  // against a capital of 100
  long long longestWin, longestLoss, current;
};

// A break-even counts toward neither side but ends any streak. In the break-even case, two wins, a
// zero, three losses, a zero and a win give a longest win run of 2, a longest loss run of 3 and a
// current streak of 1. Win rate is 3 ÷ 8 = 37.5, profit factor 4 ÷ 3 is 1.3333, and expectancy is
// 1 ÷ 8 = 0.125.
TEST(PerformanceTest, SmallJournalsWorkedOutByHand) {
  const struct {
    std::string name;
    std::vector<PerformanceTrade> trades;
    Expected expected;
  } cases[] = {
      {"all wins",
       journal({{"10", {}}, {"20", {}}, {"5", {}}}),
       {3, 0, 0, 100, "35", "35", "0", {}, "11.66666667", {}, {}, "11.66666667", "20", {}, "0", 0, 3, 0, 3}},
      // Nothing to fall from but the start: the peak is 0.
      {"all losses",
       journal({{"-10", {}}, {"-5", {}}}),
       {0, 2, 0, 0, "-15", "0", "15", 0, {}, "-7.5", {}, "-7.5", {}, "-10", "15", 15, 0, 2, -2}},
      // Running total 1 2 2 1 0 −1 −1 1: a fall of 3 from the peak of 2, so 3 of 102.
      {"break-evens end streaks",
       journal({{"1", {}}, {"1", {}}, {"0", {}}, {"-1", {}}, {"-1", {}}, {"-1", {}}, {"0", {}}, {"2", {}}}),
       {3, 3, 2, 37.5, "1", "4", "3", 1.3333, "1.33333333", "-1", 1.3333, "0.125", "2", "-1", "3", 2.9412, 2, 3, 1}},
      {"one trade",
       journal({{"-7.25", {}}}),
       {0, 1, 0, 0, "-7.25", "0", "7.25", 0, {}, "-7.25", {}, "-7.25", {}, "-7.25", "7.25", 7.25, 0, 1, -1}},
      // Running total 5 2 −2 8 6: the fall from 5 to −2 (7 of 105) outweighs the later 8 to 6.
      {"a drawdown that recovers",
       journal({{"5", {}}, {"-3", {}}, {"-4", {}}, {"10", {}}, {"-2", {}}}),
       {2, 3, 0, 40, "6", "15", "9", 1.6667, "7.5", "-3", 2.5, "1.2", "10", "-4", "7", 6.6667, 1, 2, -1}},
      {"no trades", {}, {0, 0, 0, 0, "0", "0", "0", {}, {}, {}, {}, {}, {}, {}, "0", 0, 0, 0, 0}},
  };
  for (const auto& c : cases) {
    const PerformanceReport r = performanceReport(performanceBlockOf(c.trades), dec("100"));
    const Expected& e = c.expected;
    SCOPED_TRACE(c.name);
    EXPECT_EQ(r.trades, static_cast<long long>(c.trades.size()));
    EXPECT_EQ(r.wins, e.wins);
    EXPECT_EQ(r.losses, e.losses);
    EXPECT_EQ(r.breakeven, e.breakeven);
    // Exact equality on doubles holds only because the report rounds its ratios, to four places as
    // in 1.6667.
    EXPECT_EQ(r.winRate, e.winRate);
    EXPECT_EQ(r.netPnl.toString(), e.net);
    EXPECT_EQ(r.grossProfit.toString(), e.grossProfit);
    EXPECT_EQ(r.grossLoss.toString(), e.grossLoss);
    EXPECT_EQ(r.profitFactor, e.profitFactor);
    EXPECT_EQ(text(r.avgWin), e.avgWin);
    EXPECT_EQ(text(r.avgLoss), e.avgLoss);
    EXPECT_EQ(r.payoffRatio, e.payoff);
    EXPECT_EQ(text(r.expectancy), e.expectancy);
    EXPECT_EQ(text(r.largestWin), e.largestWin);
    EXPECT_EQ(text(r.largestLoss), e.largestLoss);
    EXPECT_EQ(r.maxDrawdown.toString(), e.maxDrawdown);
    EXPECT_EQ(r.maxDrawdownPercent, e.drawdownPercent);
    EXPECT_EQ(r.longestWinStreak, e.longestWin);
    EXPECT_EQ(r.longestLossStreak, e.longestLoss);
    EXPECT_EQ(r.currentStreak, e.current);
  }
}

// The percent divides the fall by the capital plus the running peak. With no capital, or a sum of
// zero or less as with -50 plus the peak of 50, there is none.
TEST(PerformanceTest, DrawdownPercentNeedsACapitalAboveNothingAtThePeak) {
  const PerformanceBlock block = performanceBlockOf(journal({{"50", {}}, {"-30", {}}}));
  EXPECT_FALSE(performanceReport(block, std::nullopt).maxDrawdownPercent);
  EXPECT_EQ(performanceReport(block, dec("0")).maxDrawdownPercent, 60.0);  // 30 of the peak of 50
  EXPECT_FALSE(performanceReport(block, dec("-50")).maxDrawdownPercent);
}

TEST(PerformanceTest, HoldTimesAndRCountOnlyTheTradesThatHaveThem) {
  std::vector<PerformanceTrade> trades = journal({{"30", "1.5"}, {"-10", "-0.5"}, {"20", {}}});
  trades[0].closedAt = trades[0].openedAt + 90'000;     // 90 s
  trades[1].closedAt = trades[1].openedAt + 3'600'000;  // an hour
  trades[2].closedAt = trades[2].openedAt + 1'000'001;  // 1000.001 s
  // R figures count only the first two trades: 1.5 plus -0.5 is 1, averaged over 2 to give 0.5.
  // The third trade still counts in the P&L and hold times.
  const PerformanceReport r = performanceReport(performanceBlockOf(trades), std::nullopt);
  EXPECT_EQ(r.avgHoldSeconds, 1563);    // 4690.001 ÷ 3
  EXPECT_EQ(r.avgHoldSecondsWin, 545);  // 1090.001 ÷ 2, rounded
  EXPECT_EQ(r.avgHoldSecondsLoss, 3600);
  EXPECT_EQ(r.rTrades, 2);
  EXPECT_EQ(r.totalR, 1.0);
  EXPECT_EQ(r.avgR, 0.5);
  // A single win has no losses and no R, so those averages are empty rather than zero.
  const PerformanceReport none = performanceReport(performanceBlockOf(journal({{"5", {}}})), std::nullopt);
  EXPECT_EQ(none.rTrades, 0);
  EXPECT_FALSE(none.avgR);
  EXPECT_FALSE(none.avgHoldSecondsLoss);
}

// Periods are read as one block per day: blocks of consecutive runs must combine into
// exactly the block of the whole run, wherever the runs are cut.
TEST(PerformanceTest, BlocksOfConsecutiveRunsCombineIntoTheWholeRun) {
  // Wins, losses, break-evens and missing R are mixed so that a streak, a peak or an R total can
  // be cut at any point.
  const std::vector<PerformanceTrade> trades = journal({{"4", "1"},
                                                        {"4", {}},
                                                        {"-2", "-1"},
                                                        {"0", {}},
                                                        {"-3", {}},
                                                        {"-3", "-2"},
                                                        {"9", {}},
                                                        {"9", {}},
                                                        {"9", "3"},
                                                        {"-1", {}},
                                                        {"0", {}},
                                                        {"-20", {}},
                                                        {"2", {}}});
  const PerformanceBlock whole = performanceBlockOf(trades);
  // Every pair of cuts a ≤ b is tried, including empty runs at either end, and both groupings are
  // checked. combine must therefore be associative, and an empty block must act as its identity.
  for (std::size_t a = 0; a <= trades.size(); ++a)
    for (std::size_t b = a; b <= trades.size(); ++b) {
      const auto run = [&](std::size_t from, std::size_t to) {
        return performanceBlockOf({trades.begin() + from, trades.begin() + to});
      };
      EXPECT_EQ(combine(combine(run(0, a), run(a, b)), run(b, trades.size())), whole) << a << " " << b;
      EXPECT_EQ(combine(run(0, a), combine(run(a, b), run(b, trades.size()))), whole) << a << " " << b;
    }
}

// Only the fields breakdowns read are set. The side is given as buy or sell, and breakdowns must
// turn it into long or short.
Trade closedTrade(std::string side, EpochMillis openedAt, EpochMillis closedAt) {
  Trade trade;
  trade.fields.side = std::move(side);
  trade.fields.symbol = "BTC/USDT";
  trade.fields.marketType = "futures";
  trade.fields.exchange = "Binance";
  trade.fields.tagIds = {"tag-a", "tag-b"};
  trade.derived.openedAt = openedAt;
  trade.derived.closedAt = closedAt;
  return trade;
}

TEST(BreakdownTest, GroupsATradeInTheAccountsZone) {
  const auto istanbul = LocalCalendar::forZone("Europe/Istanbul").value();
  // Sunday 2026-03-08 22:30 UTC is Monday 01:30 in Istanbul; held 4 hours exactly.
  const EpochMillis opened = 1'773'009'000'000;
  const Trade trade = closedTrade("sell", opened, opened + 4 * 60 * kMinute);
  const struct {
    BreakdownKey key;
    std::vector<std::optional<std::string>> groups;
  } cases[] = {
      {BreakdownKey::Symbol, {"BTC/USDT"}},
      {BreakdownKey::Strategy, {std::nullopt}},
      {BreakdownKey::Tag, {"tag-a", "tag-b"}},
      {BreakdownKey::Emotion, {std::nullopt}},
      {BreakdownKey::Side, {"short"}},
      {BreakdownKey::MarketType, {"futures"}},
      {BreakdownKey::Exchange, {"Binance"}},
      {BreakdownKey::Weekday, {"1"}},
      {BreakdownKey::Hour, {"1"}},
      {BreakdownKey::HoldTime, {"4h_to_1d"}},
  };
  // A missing strategy or emotion forms a group of none, and each tag forms its own group. The
  // hold of exactly 4 hours lands in 4h_to_1d, since a bucket includes its start.
  for (const auto& c : cases) EXPECT_EQ(breakdownGroupsOf(c.key, trade, istanbul), c.groups) << breakdownKeyName(c.key);
  // Weekdays run from Monday as 1 to Sunday as 7. The same instant is still Sunday in UTC.
  EXPECT_EQ(breakdownGroupsOf(BreakdownKey::Weekday, trade, LocalCalendar::forZone("UTC").value()),
            std::vector<std::optional<std::string>>{"7"});
  EXPECT_EQ(breakdownGroupsOf(BreakdownKey::Side, closedTrade("buy", opened, opened), istanbul),
            std::vector<std::optional<std::string>>{"long"});
}

TEST(BreakdownTest, HoldTimeBucketsIncludeTheirStartOnly) {
  const struct {
    EpochMillis hold;
    std::string bucket;
  } cases[] = {{0, "under_5m"},
               {5 * kMinute - 1, "under_5m"},
               {5 * kMinute, "5m_to_1h"},
               {60 * kMinute, "1h_to_4h"},
               {24 * 60 * kMinute, "1d_to_1w"},
               {7 * 24 * 60 * kMinute, "1w_or_more"}};
  // Each bucket runs from its start up to, but not including, the next start: one millisecond
  // short of 5 minutes is still under_5m.
  for (const auto& c : cases) EXPECT_EQ(holdTimeBucketOf(c.hold), c.bucket) << c.hold;
}

TEST(BreakdownTest, FiguresAndOrderOfGroups) {
  BreakdownTotals btc = breakdownTotalsOf(dec("30"), dec("2"));
  btc += breakdownTotalsOf(dec("-10"), std::nullopt);
  btc += breakdownTotalsOf(dec("0"), dec("0"));
  // One win, one loss and one break-even give a win rate of 1 ÷ 3, an average P&L of 20 ÷ 3 and a
  // profit factor of 30 ÷ 10 = 3. Average R covers only the two trades with R: (2 + 0) ÷ 2 = 1.
  const BreakdownFigures figures = breakdownFigures(btc);
  EXPECT_EQ(figures.winRate, 33.33333333);
  EXPECT_EQ(figures.avgPnl.toString(), "6.66666667");
  EXPECT_EQ(figures.profitFactor, 3.0);
  EXPECT_EQ(figures.avgR, 1.0);
  BreakdownTotals taken = btc;
  // Adding negated totals takes a trade back out of a group. Removing the loss leaves 2 trades and
  // a gross loss of 0, so there is no profit factor.
  taken += breakdownTotalsOf(dec("-10"), std::nullopt).negated();
  EXPECT_EQ(taken.trades, 2);
  EXPECT_EQ(taken.grossLoss.toString(), "0");
  EXPECT_FALSE(breakdownFigures(taken).profitFactor);

  std::vector<BreakdownRow> rows{{std::nullopt, breakdownTotalsOf(dec("5"), std::nullopt)},
                                 {"b", breakdownTotalsOf(dec("5"), std::nullopt)},
                                 {"c", breakdownTotalsOf(dec("-1"), std::nullopt)},
                                 {"a", breakdownTotalsOf(dec("5"), std::nullopt)},
                                 {"d", breakdownTotalsOf(dec("12.5"), std::nullopt)}};
  sortBreakdownRows(rows);
  std::vector<std::optional<std::string>> keys;
  for (const auto& row : rows) keys.push_back(row.key);
  // Rows sort by net P&L, highest first. Ties go by key ascending, with the none key after the
  // named ones.
  EXPECT_EQ(keys, (std::vector<std::optional<std::string>>{"d", "a", "b", std::nullopt, "c"}));
}

}  // namespace
}  // namespace keldran
