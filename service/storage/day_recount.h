#pragma once

#include <array>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "domain/breakdown.h"
#include "domain/decimal_sum.h"
#include "domain/local_calendar.h"
#include "domain/performance.h"
#include "domain/trade.h"
#include "storage/database.h"
#include "storage/day_analytics_repository.h"

namespace keldran::storage {

// Works out an account's day-cut figures (day totals, the performance of each day and
// month, the totals by group) from all its closed trades not in the trash, given in any
// order, and stores them in place of what the account had. A restore feeds it the trades
// as it stores them, so that they need not be read back.
class DayRecount {
 public:
  explicit DayRecount(const LocalCalendar& calendar) : calendar_(calendar) {}

  // Leaves out a trade that is open, in the trash, or without its P&L or closing time.
  void add(const Trade& trade);
  void store(Transaction& tx, const std::string& userId);

 private:
  struct Closing {
    std::string id;
    PerformanceTrade trade;
    std::optional<std::string> emotionId;
  };
  // BreakdownTotals (as breakdownTotalsOf makes a trade's), summed in whole
  // hundred-millionths: tens of sums per trade.
  struct GroupSums {
    long long trades = 0;
    long long wins = 0;
    long long rTrades = 0;
    DecimalSum pnl, grossProfit, grossLoss, totalR;
  };
  // A day's groups under each breakdown key, a few dozen in all, side by side: the
  // trades of a restore come in no particular order, and a day's groups are then found
  // in memory that is near, where a map of all days' groups misses the cache at each.
  using DayGroups = std::array<std::vector<std::pair<std::string, GroupSums>>, kBreakdownKeyCount>;
  GroupSums& sumsOf(DayGroups& groups, BreakdownKey key, const std::string& group);

  const LocalCalendar& calendar_;
  std::vector<Closing> closings_;
  std::map<LocalDay, DayGroups> groups_;
};

}  // namespace keldran::storage
