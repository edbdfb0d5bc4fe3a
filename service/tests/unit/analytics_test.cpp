/*
 * Unit-tests the analytics calculations on hand-built inputs: local days in an account's time
 * zone, ISO week and month labels, and the dashboard summary. It also covers the equity curve,
 * period breakdowns, whole months within a period, emotion ordering, reward-to-risk averages and
 * the trade list cursor round trip. monthOfDays supplies shared daily totals around early March
 * 2026, whose sums the summary and curve tests trace.
 */
#include "domain/analytics.h"

#include <gtest/gtest.h>

#include "domain/execution_time.h"
#include "domain/trade_cursor.h"

namespace keldran {
namespace {

Decimal dec(std::string_view text) { return Decimal::parse(text).value(); }
LocalDay day(std::string_view text) { return parseDayLabel(text).value(); }

TEST(LocalCalendarTest, CutsDaysInTheAccountsTimeZone) {
  const struct {
    std::string_view zone;
    std::string_view utc;
    std::string_view localDay;
  } cases[] = {
      {"Europe/Istanbul", "2026-03-10T22:30:00Z", "2026-03-11"},  // UTC+3: 01:30 the next day
      {"UTC", "2026-03-10T22:30:00Z", "2026-03-10"},
      {"America/New_York", "2026-03-11T03:59:00Z", "2026-03-10"},  // UTC−4 after the March change
      {"America/New_York", "2026-03-08T04:59:00Z", "2026-03-07"},  // UTC−5 before it
      {"Asia/Kolkata", "2026-12-31T18:30:00Z", "2027-01-01"},
  };
  // Asia/Kolkata is UTC+5:30, so 18:30 UTC on 31 December is midnight on 1 January, already in the
  // next local year.
  for (const auto& c : cases) {
    const auto calendar = LocalCalendar::forZone(c.zone);
    ASSERT_TRUE(calendar) << c.zone;
    EXPECT_EQ(dayLabel(calendar->dayOf(parseExecutionTime(c.utc).value())), c.localDay) << c.zone << " " << c.utc;
  }
  // An unknown zone name and the empty string give no calendar.
  EXPECT_FALSE(LocalCalendar::forZone("Mars/Olympus"));
  EXPECT_FALSE(LocalCalendar::forZone(""));
}

TEST(LocalCalendarTest, LabelsIsoWeeksAndMonths) {
  const struct {
    std::string_view day;
    std::string_view week;
    std::string_view month;
    std::string_view monday;
  } cases[] = {
      {"2026-02-12", "2026-W07", "2026-02", "2026-02-09"},
      {"2021-01-01", "2020-W53", "2021-01", "2020-12-28"},  // a Friday in the last week of 2020
      {"2024-12-30", "2025-W01", "2024-12", "2024-12-30"},  // a Monday in the first week of 2025
      {"2026-01-04", "2026-W01", "2026-01", "2025-12-29"},  // a Sunday
  };
  // Week labels use the ISO week-year, which can differ from the calendar year of the month label,
  // and mondayOf can fall in an earlier month or year.
  for (const auto& c : cases) {
    EXPECT_EQ(weekLabel(day(c.day)), c.week) << c.day;
    EXPECT_EQ(monthLabel(day(c.day)), c.month) << c.day;
    EXPECT_EQ(dayLabel(mondayOf(day(c.day))), c.monday) << c.day;
  }
  // A day label must be a real date with nothing after it.
  EXPECT_FALSE(parseDayLabel("2026-02-30"));
  EXPECT_FALSE(parseDayLabel("2026-02-03T00:00"));
}

// Each row is a day, its P&L and two counts, of which the first is the day's trade count. The days
// sit around Wednesday 4 March 2026, so each falls in a known week and month.
std::vector<DayTotal> monthOfDays() {
  return {{day("2026-03-02"), dec("100"), 2, 1},   // Monday of the current week
          {day("2026-03-01"), dec("-40"), 1, 0},   // Sunday before it: this month, last week
          {day("2026-02-27"), dec("15.5"), 1, 1},  // last month
          {day("2026-03-04"), dec("0.25"), 1, 1}, {day("2026-03-06"), dec("7"), 1, 1},  // later this week
          {day("2026-03-09"), dec("1"), 1, 1},                                          // next week, still this month
          {day("2026-04-01"), dec("1000"), 1, 1}};                                      // next month
}

TEST(AnalyticsTest, SummaryWithCapitalAndGoal) {
  SummaryInputs in;
  in.totals = {{"", dec("60"), 3, 2}, {"emo-calm", dec("15.75"), 2, 1}};
  in.daysOfWeekAndMonth = monthOfDays();
  in.allTrades = 7;
  in.startingCapital = dec("1000");
  in.monthlyGoalPercent = dec("10");
  in.today = day("2026-03-04");
  const Summary s = summarize(in);
  // The counts add up the totals rows: 3 + 2 = 5 trades and 2 + 1 = 3 wins, so winRate is 60.
  // allTrades is passed through as given.
  EXPECT_EQ(s.totalTrades, 5);
  EXPECT_EQ(s.allTrades, 7);
  EXPECT_EQ(s.winningTrades, 3);
  EXPECT_DOUBLE_EQ(s.winRate, 60);
  // Total P&L is 60 + 15.75 = 75.75. The week of 4 March sums 100 + 0.25 + 7, and March sums 100 −
  // 40 + 0.25 + 7 + 1.
  EXPECT_EQ(s.totalPnl->toString(), "75.75");
  EXPECT_EQ(s.weeklyPnl.toString(), "107.25");  // Monday 2 March to Sunday 8 March
  EXPECT_EQ(s.monthPnl.toString(), "68.25");    // 1 March to 31 March
  // Balance is capital plus total P&L, and growth is 75.75 / 1000 × 100 = 7.575. The goal target
  // is 10 percent of 1000 = 100, so March's 68.25 is 68.25 percent of it.
  EXPECT_EQ(s.computedBalance.toString(), "1075.75");
  EXPECT_DOUBLE_EQ(*s.growthPercent, 7.575);
  EXPECT_EQ(s.monthGoalTarget->toString(), "100");
  EXPECT_DOUBLE_EQ(*s.monthGoalProgress, 68.25);

  // Only the 1 April row (1000) lies in that week, while the month total does not change.
  in.today = day("2026-03-31");  // a week that ends in April
  const Summary monthEnd = summarize(in);
  EXPECT_EQ(monthEnd.weeklyPnl.toString(), "1000");  // Monday 30 March to Sunday 5 April
  EXPECT_EQ(monthEnd.monthPnl.toString(), "68.25");
}

TEST(AnalyticsTest, SummaryWithoutCapitalGoalOrTrades) {
  SummaryInputs in;
  in.today = day("2026-03-04");
  in.allTrades = 2;
  Summary s = summarize(in);
  // With no totals there is no P&L value at all, a win rate of 0 and a balance of 0.
  EXPECT_EQ(s.totalTrades, 0);
  EXPECT_DOUBLE_EQ(s.winRate, 0);
  EXPECT_FALSE(s.totalPnl);
  EXPECT_EQ(s.computedBalance.toString(), "0");
  EXPECT_FALSE(s.growthPercent);
  EXPECT_FALSE(s.monthGoalTarget);
  EXPECT_FALSE(s.monthGoalProgress);

  in.totals = {{"", dec("-12.5"), 3, 1}};
  in.monthlyGoalPercent = dec("5");  // a goal without capital has no target
  s = summarize(in);
  EXPECT_EQ(s.computedBalance.toString(), "-12.5");
  // One win out of three trades gives 33.33… percent.
  EXPECT_NEAR(s.winRate, 33.33333333, 1e-9);
  EXPECT_FALSE(s.monthGoalTarget);

  // A capital of 0 still gives a target of 5 percent of 0, but growth and progress would divide by
  // it and so stay empty.
  in.startingCapital = dec("0");  // a capital of 0 gives no growth and no progress
  s = summarize(in);
  EXPECT_FALSE(s.growthPercent);
  EXPECT_EQ(s.monthGoalTarget->toString(), "0");
  EXPECT_FALSE(s.monthGoalProgress);
}

TEST(AnalyticsTest, EquityCurveRunsWithinTheWindowOldestFirst) {
  // Only rows inside the window count, so the running sum starts at 0: −40, then −40 + 100 = 60,
  // then 60 + 0.25 = 60.25. 27 February and the later days stay out, and 3 March, which has no
  // row, adds no point.
  const auto points = equityCurve(monthOfDays(), lastDays(day("2026-03-04"), 4));  // 1 to 4 March
  ASSERT_EQ(points.size(), 3u);
  EXPECT_EQ(points[0].date, "2026-03-01");
  EXPECT_EQ(points[0].cumulativePnl.toString(), "-40");
  EXPECT_EQ(points[1].date, "2026-03-02");
  EXPECT_EQ(points[1].cumulativePnl.toString(), "60");
  EXPECT_EQ(points[2].date, "2026-03-04");
  EXPECT_EQ(points[2].cumulativePnl.toString(), "60.25");
  // A one-day window holds just 4 March.
  EXPECT_EQ(equityCurve(monthOfDays(), lastDays(day("2026-03-04"), 1)).size(), 1u);
}

TEST(AnalyticsTest, BreakdownGroupsByDayIsoWeekAndMonth) {
  const std::vector<DayTotal> days = {{day("2025-12-31"), dec("10"), 1, 1},
                                      {day("2026-01-02"), dec("-3"), 2, 0},
                                      {day("2026-01-05"), dec("1.5"), 1, 1}};
  const DayRange range{day("2025-12-01"), day("2026-01-31")};
  const auto summary = [](const std::vector<PeriodRow>& rows) {
    std::string text;
    for (const auto& r : rows) text += r.period + "=" + r.pnl.toString() + "/" + std::to_string(r.trades) + " ";
    return text;
  };
  // Each entry prints the period label, its P&L and its trade count; Day grouping keeps one row
  // per day that has a total.
  EXPECT_EQ(summary(pnlBreakdown(days, range, PeriodGroup::Day)), "2025-12-31=10/1 2026-01-02=-3/2 2026-01-05=1.5/1 ");
  // 31 December 2025 and 2 January 2026 both fall in ISO week 1 of 2026.
  EXPECT_EQ(summary(pnlBreakdown(days, range, PeriodGroup::Week)), "2026-W01=7/3 2026-W02=1.5/1 ");
  // Month grouping gives December 10 and January −3 + 1.5 = −1.5 over 3 trades.
  EXPECT_EQ(summary(pnlBreakdown(days, range, PeriodGroup::Month)), "2025-12=10/1 2026-01=-1.5/3 ");
  // Rows outside the range are left out, leaving only 2 January.
  EXPECT_EQ(summary(pnlBreakdown(days, {day("2026-01-01"), day("2026-01-04")}, PeriodGroup::Day)), "2026-01-02=-3/2 ");
}

TEST(AnalyticsTest, WholeMonthsWithinAPeriod) {
  const struct {
    const char* from;
    const char* to;
    const char* months;  // first and last day, or "" for none
  } cases[] = {
      {"2026-01-01", "2026-01-31", "2026-01-01..2026-01-31"},
      {"2026-01-02", "2026-01-31", ""},
      {"2026-01-01", "2026-01-30", ""},
      {"2026-01-15", "2026-02-14", ""},
      {"2026-01-15", "2026-03-31", "2026-02-01..2026-03-31"},
      {"2025-12-31", "2026-03-01", "2026-01-01..2026-02-28"},
      {"2024-02-01", "2024-02-29", "2024-02-01..2024-02-29"},  // a leap year's February
      {"2024-02-01", "2024-02-28", ""},
      {"2026-03-05", "2026-03-05", ""},
      {"0000-01-01", "9999-12-31", "0000-01-01..9999-12-31"},  // a period open on both sides
  };
  // A result is the first and last day of the full calendar months inside the range, or nothing.
  // For example, 15 January to 31 March gives February and March, and 31 December to 1 March gives
  // January and February. A leap-year February is whole only through its 29th.
  for (const auto& c : cases) {
    const auto months = wholeMonthsWithin({day(c.from), day(c.to)});
    EXPECT_EQ(months ? dayLabel(months->from) + ".." + dayLabel(months->to) : "", c.months) << c.from << " " << c.to;
  }
}

TEST(AnalyticsTest, EmotionsLargestAbsolutePnlFirstThenName) {
  std::vector<EmotionRow> rows = {{"Calm", "#0f7b6c", dec("50"), 2},
                                  {"Fear", "#e03e3e", dec("-80"), 1},
                                  {"Bored", "#9b9a97", dec("50"), 1},
                                  {"Greed", "#d9730d", dec("0"), 1}};
  // Fear comes first at an absolute −80. Bored and Calm tie at 50 and fall back to name order, and
  // Greed at 0 comes last.
  sortEmotionRows(rows);
  std::string order;
  for (const auto& r : rows) order += r.emotion + " ";
  EXPECT_EQ(order, "Fear Bored Calm Greed ");
}

TEST(AnalyticsTest, RewardToRiskAveragesRoundToFourDecimals) {
  // Totals of three rows of which the reply shows only the latest one.
  const RrReport report =
      rrReport({{"SOL/USDT", dec("1.33333333"), dec("0.12345678")}}, {3, dec("6.33333333"), dec("1.72345678")});
  // The averages come from the totals argument (count, planned sum, realized sum), not from the
  // rows. 0.574485593… rounds to 0.5745 and 2.11111111 to 2.1111.
  EXPECT_DOUBLE_EQ(report.avgPlanned->toNumber(4), 2.1111);   // 6.33333333 ÷ 3
  EXPECT_DOUBLE_EQ(report.avgRealized->toNumber(4), 0.5745);  // 1.72345678 ÷ 3
  ASSERT_EQ(report.rows.size(), 1u);
  EXPECT_DOUBLE_EQ(report.rows[0].plannedRr.toNumber(4), 1.3333);
  // Half away from zero on the exact quotient: 0.00015 is 0.0002, −0.00015 is −0.0002.
  const RrReport tie = rrReport({}, {2, dec("0.0003"), dec("-0.0003")});
  EXPECT_DOUBLE_EQ(tie.avgPlanned->toNumber(4), 0.0002);
  EXPECT_DOUBLE_EQ(tie.avgRealized->toNumber(4), -0.0002);
  // Empty totals, with a count of 0, give no averages.
  EXPECT_FALSE(rrReport({}, {}).avgPlanned);
  EXPECT_FALSE(rrReport({}, {}).avgRealized);
}

TEST(TradeCursorTest, RoundTripsAndRefusesForeignText) {
  const TradeCursor cursor{1782640800000, "0190f5c2-7d4e-7a01-8b3c-0123456789ab"};
  // Encoding and then decoding must give back both the opening time and the id.
  const auto decoded = decodeTradeCursor(encodeTradeCursor(cursor));
  ASSERT_TRUE(decoded);
  EXPECT_EQ(decoded->openedAt, cursor.openedAt);
  EXPECT_EQ(decoded->id, cursor.id);
  // A cursor encoded with an empty id is refused along with the empty and foreign texts below.
  const std::string withoutId = encodeTradeCursor({5, ""});
  for (std::string_view text : {std::string_view(""), std::string_view("xyz"), std::string_view("3a"),
                                std::string_view(withoutId), std::string_view("31323a27206f7220313d31")}) {
    EXPECT_FALSE(decodeTradeCursor(text)) << text;
  }
}

}  // namespace
}  // namespace keldran
