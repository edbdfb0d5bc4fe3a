/*
 * Builds analytics from closed trades. Each closed, undeleted trade with a close time and P&L
 * becomes a fact, the facts are grouped into local-day totals, and the summary, equity curve and
 * breakdown read those totals over inclusive day ranges. Emotion and risk-reward rows arrive
 * already aggregated and are only sorted or averaged here.
 */
#include "domain/analytics.h"

#include <algorithm>
#include <map>

namespace keldran {
namespace {

const Decimal kHundred(100);

Decimal sumWithin(const std::vector<DayTotal>& days, DayRange range) {
  Decimal total;
  for (const auto& day : days)
    if (day.day >= range.from && day.day <= range.to) total += day.pnl;
  return total;
}

std::string periodLabel(LocalDay day, PeriodGroup group) {
  switch (group) {
    case PeriodGroup::Day:
      return dayLabel(day);
    case PeriodGroup::Week:
      return weekLabel(day);
    case PeriodGroup::Month:
      return monthLabel(day);
  }
  return dayLabel(day);
}

std::vector<DayTotal> sortedWithin(std::vector<DayTotal> days, DayRange range) {
  // Drops days outside the inclusive range and days with no trades, then orders by day, so that
  // callers can walk the days in sequence.
  std::erase_if(days, [&](const DayTotal& d) { return d.day < range.from || d.day > range.to || d.trades == 0; });
  std::sort(days.begin(), days.end(), [](const DayTotal& a, const DayTotal& b) { return a.day < b.day; });
  return days;
}

}  // namespace

std::optional<ClosedTradeFacts> closedFactsOf(const Trade& trade) {
  if (trade.deletedAt || trade.derived.status != TradeStatus::Closed || !trade.derived.closedAt || !trade.derived.pnl)
    return std::nullopt;
  return ClosedTradeFacts{*trade.derived.closedAt, *trade.derived.pnl, trade.fields.emotionId};
}

std::vector<DayTotal> dayTotalsOf(const std::vector<ClosedTradeFacts>& trades, const LocalCalendar& calendar) {
  std::map<LocalDay, DayTotal> byDay;
  for (const auto& trade : trades) {
    const LocalDay day = calendar.dayOf(trade.closedAt);
    // try_emplace starts a zeroed total the first time a day is seen. The ordered map leaves the
    // result sorted by day. A break-even trade counts as a trade but not as a win.
    DayTotal& total = byDay.try_emplace(day, DayTotal{day, Decimal(), 0, 0}).first->second;
    total.pnl += trade.pnl;
    total.trades += 1;
    total.wins += trade.pnl.sign() > 0 ? 1 : 0;
  }
  std::vector<DayTotal> days;
  for (auto& [day, total] : byDay) days.push_back(std::move(total));
  return days;
}

Summary summarize(const SummaryInputs& in) {
  Summary s;
  Decimal total;
  for (const auto& t : in.totals) {
    s.totalTrades += t.trades;
    s.winningTrades += t.wins;
    total += t.pnl;
  }
  s.allTrades = in.allTrades;
  // With no trades, winRate and totalPnl keep their defaults. Example: 3 wins in 4 trades gives
  // 3*100/4 = 75.
  if (s.totalTrades > 0) {
    s.winRate = (Decimal(s.winningTrades) * kHundred / Decimal(s.totalTrades)).toNumber();
    s.totalPnl = total;
  }
  s.weeklyPnl = sumWithin(in.daysOfWeekAndMonth, currentWeek(in.today));
  s.monthPnl = sumWithin(in.daysOfWeekAndMonth, currentMonth(in.today));
  s.startingCapital = in.startingCapital;
  s.monthlyGoalPercent = in.monthlyGoalPercent;
  s.computedBalance = in.startingCapital.value_or(Decimal()) + total;
  if (in.startingCapital && in.startingCapital->sign() > 0)
    s.growthPercent = (total / *in.startingCapital * kHundred).toNumber();
  if (in.startingCapital && in.monthlyGoalPercent) {
    // The target is rounded, but progress divides by the unrounded target. A zero target leaves
    // progress unset. Example: capital 10,000 at 5% gives a target of 500, and a month P&L of 125
    // gives progress 25.
    s.monthGoalTarget = (*in.startingCapital * *in.monthlyGoalPercent / kHundred).rounded();
    if (s.monthGoalTarget->sign() > 0)
      s.monthGoalProgress =
          (s.monthPnl / (*in.startingCapital * *in.monthlyGoalPercent / kHundred) * kHundred).toNumber();
  }
  return s;
}

// The range is inclusive: 7 days runs from today minus 6 to today.
DayRange lastDays(LocalDay today, int days) { return {today - date::days{days - 1}, today}; }

DayRange currentWeek(LocalDay today) { return {mondayOf(today), mondayOf(today) + date::days{6}}; }

DayRange currentMonth(LocalDay today) {
  const date::year_month_day first{firstOfMonth(today)};
  return {firstOfMonth(today), LocalDay{first.year() / first.month() / date::last}};
}

std::optional<DayRange> wholeMonthsWithin(DayRange range) {
  const LocalDay start =
      firstOfMonth(range.from) == range.from ? range.from : currentMonth(range.from).to + date::days{1};
  const LocalDay end = currentMonth(range.to).to == range.to ? range.to : firstOfMonth(range.to) - date::days{1};
  if (end < start) return std::nullopt;
  return DayRange{start, end};
}

std::vector<EquityPoint> equityCurve(const std::vector<DayTotal>& days, DayRange range) {
  std::vector<EquityPoint> points;
  Decimal running;
  for (const auto& day : sortedWithin(days, range)) {
    running += day.pnl;
    points.push_back({dayLabel(day.day), running});
  }
  return points;
}

std::optional<PeriodGroup> periodGroupFromName(std::string_view name) {
  if (name == "day") return PeriodGroup::Day;
  if (name == "week") return PeriodGroup::Week;
  if (name == "month") return PeriodGroup::Month;
  return std::nullopt;
}

std::vector<PeriodRow> pnlBreakdown(const std::vector<DayTotal>& days, DayRange range, PeriodGroup group) {
  std::vector<PeriodRow> rows;
  for (const auto& day : sortedWithin(days, range)) {
    const std::string label = periodLabel(day.day, group);
    // The days come sorted, so a change of label starts a new row.
    if (rows.empty() || rows.back().period != label) rows.push_back({label, Decimal(), 0});
    rows.back().pnl += day.pnl;
    rows.back().trades += day.trades;
  }
  return rows;
}

void sortEmotionRows(std::vector<EmotionRow>& rows) {
  std::sort(rows.begin(), rows.end(), [](const EmotionRow& a, const EmotionRow& b) {
    // The largest absolute P&L comes first, so big losses rank with big gains; ties are ordered by
    // emotion.
    const auto byMagnitude = b.pnl.abs() <=> a.pnl.abs();
    if (byMagnitude != 0) return byMagnitude < 0;
    return a.emotion < b.emotion;
  });
}

RrReport rrReport(std::vector<RrRow> rows, const RrTotals& totals) {
  RrReport report;
  report.rows = std::move(rows);
  // With no rows the averages keep their defaults and nothing is divided by zero.
  if (totals.rows == 0) return report;
  const Decimal count(totals.rows);
  report.avgPlanned = totals.plannedSum / count;
  report.avgRealized = totals.realizedSum / count;
  return report;
}

}  // namespace keldran
