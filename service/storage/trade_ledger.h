#pragma once

#include <map>
#include <set>
#include <string>
#include <tuple>

#include "domain/breakdown.h"
#include "domain/local_calendar.h"
#include "domain/trade.h"
#include "storage/database.h"

namespace keldran::storage {

// Writes trades and keeps the account's analytics totals in step with them, in the
// caller's transaction: a trade counts while it is not deleted, and in the P&L totals
// while it is also closed, on the local day of its closing in the account's time zone;
// in the reward-to-risk totals while it is closed, not deleted and has both ratios.
// The performance block of each day a change touches is worked out again from that
// day's trades; the totals by group are added to and taken from.
class TradeLedger {
 public:
  TradeLedger(Transaction& tx, const LocalCalendar& calendar) : tx_(tx), calendar_(calendar) {}

  void create(const Trade& trade);
  // Creates many trades of one account at once: each day they touch is worked out
  // again once, after all of them, instead of once per trade.
  void createAll(const std::vector<Trade>& trades);
  // `after` is `before` changed: fields, legs, derived values or deletion time.
  void change(const Trade& before, const Trade& after);

  // Rebuilds the account's day totals, day performance and groups after its time zone
  // changed (or when they were never worked out).
  static void recountDays(Transaction& tx, const std::string& userId, const LocalCalendar& calendar);
  // Works out what the account's trades lack from before R-multiples and day
  // performance were kept: each trade's R-multiple, then everything recountDays does.
  // Precondition: the account was claimed for this (DayAnalyticsRepository::claimRebuild).
  static void rebuildAnalytics(Transaction& tx, const std::string& userId, const LocalCalendar& calendar);

 private:
  void count(const Trade& trade, int sign);
  void countGroups(const Trade& trade, const std::string& day, int sign);
  // Stores the group changes gathered and the performance of each day touched.
  void settle(const std::string& userId);

  Transaction& tx_;
  const LocalCalendar& calendar_;
  std::map<std::tuple<BreakdownKey, std::string, std::string>, BreakdownTotals> groupChanges_;
  std::set<LocalDay> touchedDays_;
};

}  // namespace keldran::storage
