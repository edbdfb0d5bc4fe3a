#pragma once

#include <optional>
#include <string>
#include <vector>

#include "domain/decimal.h"
#include "domain/local_calendar.h"
#include "domain/trade.h"

namespace keldran {

// Closed trades of one local day of an account, as the per-day totals keep them.
struct DayTotal {
  LocalDay day;
  Decimal pnl;
  long long trades = 0;
  long long wins = 0;
};

// Closed trades of an account that carry one emotion (or none, for an empty id).
struct EmotionTotal {
  std::string emotionId;
  Decimal pnl;
  long long trades = 0;
  long long wins = 0;
};

// Closing time, P&L and emotion of one closed, not deleted trade.
struct ClosedTradeFacts {
  EpochMillis closedAt = 0;
  Decimal pnl;
  std::optional<std::string> emotionId;

  friend bool operator==(const ClosedTradeFacts&, const ClosedTradeFacts&) = default;
};

// What a trade counts for in analytics: nothing unless it is closed and not deleted.
std::optional<ClosedTradeFacts> closedFactsOf(const Trade& trade);

// Day totals of closed trades, each counted on the local day of its closing.
std::vector<DayTotal> dayTotalsOf(const std::vector<ClosedTradeFacts>& trades, const LocalCalendar& calendar);

// Local days from `from` to `to`, both included.
struct DayRange {
  LocalDay from;
  LocalDay to;
};

struct SummaryInputs {
  std::vector<EmotionTotal> totals;          // every closed trade is in exactly one
  std::vector<DayTotal> daysOfWeekAndMonth;  // at least currentWeek and currentMonth of today
  long long allTrades = 0;
  std::optional<Decimal> startingCapital;
  std::optional<Decimal> monthlyGoalPercent;
  LocalDay today;
};

struct Summary {
  long long totalTrades = 0;
  long long allTrades = 0;
  long long winningTrades = 0;
  double winRate = 0;
  std::optional<Decimal> totalPnl;
  Decimal weeklyPnl;
  std::optional<Decimal> startingCapital;
  Decimal computedBalance;
  std::optional<double> growthPercent;
  std::optional<Decimal> monthlyGoalPercent;
  Decimal monthPnl;
  std::optional<Decimal> monthGoalTarget;
  std::optional<double> monthGoalProgress;
};

Summary summarize(const SummaryInputs& inputs);

// Local days from `days` − 1 days before today up to today.
DayRange lastDays(LocalDay today, int days);
// The whole ISO week (Monday to Sunday) and the whole month of `today`, days after
// today included: a trade closed later this week counts in this week.
DayRange currentWeek(LocalDay today);
DayRange currentMonth(LocalDay today);
// The whole calendar months within `range`, from the first day of the first to the last
// day of the last; nothing when no month lies wholly inside.
std::optional<DayRange> wholeMonthsWithin(DayRange range);

struct EquityPoint {
  std::string date;
  Decimal cumulativePnl;
};

// One point per day of `range` with closed trades, oldest first, the running total
// starting from nothing at the window's start. `days` may hold days outside the range.
std::vector<EquityPoint> equityCurve(const std::vector<DayTotal>& days, DayRange range);

enum class PeriodGroup { Day, Week, Month };
std::optional<PeriodGroup> periodGroupFromName(std::string_view name);

struct PeriodRow {
  std::string period;
  Decimal pnl;
  long long trades = 0;
};

// One row per period with closed trades within `range`, oldest first.
std::vector<PeriodRow> pnlBreakdown(const std::vector<DayTotal>& days, DayRange range, PeriodGroup group);

struct EmotionRow {
  std::string emotion;
  std::string color;
  Decimal pnl;
  long long trades = 0;
};

// Largest absolute P&L first, then by name.
void sortEmotionRows(std::vector<EmotionRow>& rows);

struct RrRow {
  std::string symbol;
  Decimal plannedRr;
  Decimal realizedRr;
};

// Over every row of an account, also when a reply shows only the latest of them.
struct RrTotals {
  long long rows = 0;
  Decimal plannedSum;
  Decimal realizedSum;
};

struct RrReport {
  std::vector<RrRow> rows;  // as given: most recently closed first
  std::optional<Decimal> avgPlanned;
  std::optional<Decimal> avgRealized;
};

// The averages come from `totals`, none when it counts no row.
RrReport rrReport(std::vector<RrRow> rows, const RrTotals& totals);

}  // namespace keldran
