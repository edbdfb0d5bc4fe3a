#pragma once

#include <map>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <tuple>

#include "domain/breakdown.h"
#include "domain/local_calendar.h"
#include "domain/trade.h"
#include "storage/database.h"
#include "storage/trade_totals_repository.h"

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
  void createAll(std::span<const Trade> trades);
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
  // Gathers what `trade` adds to (or, with a sign of -1, takes from) the totals.
  void count(const Trade& trade, int sign);
  void countGroups(const Trade& trade, const std::string& day, int sign);
  // Stores the totals and group changes gathered, a row written once however many
  // trades changed it, and the performance of each day touched.
  void settle(const std::string& userId);

  Transaction& tx_;
  const LocalCalendar& calendar_;
  std::map<std::tuple<BreakdownKey, std::string, std::string>, BreakdownTotals> groupChanges_;
  std::set<LocalDay> touchedDays_;
  bool counted_ = false;
  long long liveChange_ = 0;
  std::map<std::string, TotalsChange> dayChanges_, emotionChanges_;
  std::optional<RrTotals> rewardToRiskChange_;
};

}  // namespace keldran::storage
