#pragma once

#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "domain/analytics.h"
#include "domain/breakdown.h"
#include "domain/performance.h"
#include "storage/database.h"

namespace keldran::storage {

// The performance block of one local day ("YYYY-MM-DD") or month ("YYYY-MM").
struct DayPerformance {
  std::string label;
  PerformanceBlock block;
};

// Per account and local day, and again per local month: the performance block of its
// closed trades and their totals by group, which performance and breakdown figures read
// instead of trades. The trade ledger keeps them in step with the trades.
class DayAnalyticsRepository {
 public:
  explicit DayAnalyticsRepository(Transaction& tx) : tx_(tx) {}

  // Stores the day's block; a block without trades removes the day.
  void putDay(const std::string& userId, const std::string& day, const PerformanceBlock& block);
  // Stores the month's block ("YYYY-MM"), its days' blocks combined in order.
  void putMonth(const std::string& userId, const std::string& month, const PerformanceBlock& block);
  // Stores the blocks of days and of months, with trades, into an account that has
  // none stored (after clear()): many rows to a statement.
  void insertBlocks(const std::string& userId, const std::vector<DayPerformance>& days,
                    const std::vector<DayPerformance>& months);
  // Days from `from` to `to` (inclusive "YYYY-MM-DD"), oldest first.
  std::vector<DayPerformance> days(const std::string& userId, const std::string& from, const std::string& to);
  // The blocks that make up `period` in order: one per whole month, one per day around them.
  std::vector<PerformanceBlock> periodBlocks(const std::string& userId, DayRange period);

  // Changes to groups, by breakdown key, group ('' for none) and day ("YYYY-MM-DD").
  using GroupChanges = std::map<std::tuple<BreakdownKey, std::string, std::string>, BreakdownTotals>;
  // Adds each change to its group of its day and of the day's month; changes of nothing are left out.
  void addToGroups(const std::string& userId, const GroupChanges& changes);
  // The same into an account that has no group stored (after clear()): plain rows, in
  // bulk (COPY on PostgreSQL).
  void insertGroups(const std::string& userId, const GroupChanges& changes);
  // The groups under `key` of `period`, summed, those with trades only; the group ''
  // (trades without one) comes back as none.
  std::vector<BreakdownRow> groups(const std::string& userId, BreakdownKey key, DayRange period);

  // Forgets every day, month and group of the account, before they are worked out again.
  void clear(const std::string& userId);

  // Accounts left to be worked out from their trades.
  std::vector<std::string> pendingRebuilds();
  // Takes the account off that list; false when it was not on it (any more): another
  // instance took it first (on PostgreSQL this waits until that one commits).
  bool claimRebuild(const std::string& userId);

 private:
  void storeGroups(const std::string& userId, const GroupChanges& changes, bool added);

  Transaction& tx_;
};

}  // namespace keldran::storage
