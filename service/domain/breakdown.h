#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "domain/decimal.h"
#include "domain/local_calendar.h"
#include "domain/trade.h"

namespace keldran {

// What closed trades can be grouped by. Weekday ("1" Monday .. "7") and hour ("0" ..
// "23") are those of the opening in the account's time zone; hold time is one of
// kHoldTimeBuckets.
enum class BreakdownKey { Symbol, Strategy, Tag, Emotion, Side, MarketType, Exchange, Weekday, Hour, HoldTime };
constexpr std::size_t kBreakdownKeyCount = static_cast<std::size_t>(BreakdownKey::HoldTime) + 1;

std::optional<BreakdownKey> breakdownKeyFromName(std::string_view name);
const char* breakdownKeyName(BreakdownKey key);
const std::vector<BreakdownKey>& allBreakdownKeys();

// Hold-time buckets by name, each up to (not including) its limit in seconds; the last
// has none.
struct HoldTimeBucket {
  const char* name;
  std::optional<long long> belowSeconds;
};
extern const std::vector<HoldTimeBucket> kHoldTimeBuckets;
const char* holdTimeBucketOf(EpochMillis holdMillis);

// The group of `trade` under `key`, none for a trade without one (no strategy, no
// emotion, no tag); a trade with several tags is under each. Catalog entries are
// named by id here. Sides are "long" and "short": buy counts as long, sell as short.
std::vector<std::optional<std::string>> breakdownGroupsOf(BreakdownKey key, const Trade& trade,
                                                          const LocalCalendar& calendar);

// What closed trades add to one group; totals of groups add up and take away.
struct BreakdownTotals {
  long long trades = 0;
  long long wins = 0;
  Decimal pnl;
  Decimal grossProfit;
  Decimal grossLoss;  // a positive amount
  long long rTrades = 0;
  Decimal totalR;

  BreakdownTotals& operator+=(const BreakdownTotals& other);
  BreakdownTotals negated() const;
  friend bool operator==(const BreakdownTotals&, const BreakdownTotals&) = default;
};

// One closed trade's contribution: P&L and R as stored with it.
BreakdownTotals breakdownTotalsOf(const Decimal& pnl, const std::optional<Decimal>& rMultiple);

struct BreakdownRow {
  std::optional<std::string> key;  // the group's name, none for trades without one
  BreakdownTotals totals;
};

struct BreakdownFigures {
  double winRate = 0;  // percent
  Decimal avgPnl;
  std::optional<double> profitFactor;  // none without a loss
  std::optional<double> avgR;          // none without a trade with an R
};

// Precondition: totals.trades > 0.
BreakdownFigures breakdownFigures(const BreakdownTotals& totals);

// Highest P&L first, then by key (groups without one last).
void sortBreakdownRows(std::vector<BreakdownRow>& rows);

}  // namespace keldran
