#pragma once

#include <map>
#include <string>

#include "domain/analytics.h"
#include "domain/local_calendar.h"
#include "domain/trade.h"
#include "storage/database.h"
#include "storage/trade_totals_repository.h"

namespace keldran::storage {

// Writes trades and keeps the account's analytics totals in step with them, in the
// caller's transaction: a trade counts while it is not deleted, and in the P&L totals
// while it is also closed, on the local day of its closing in the account's time zone;
// in the reward-to-risk totals while it is closed, not deleted and has both ratios.
class TradeLedger {
 public:
  TradeLedger(Transaction& tx, const LocalCalendar& calendar) : tx_(tx), calendar_(calendar) {}

  void create(const Trade& trade);
  // `after` is `before` changed: fields, legs, derived values or deletion time.
  void change(const Trade& before, const Trade& after);

  // Rebuilds the account's day totals after its time zone changed.
  static void recountDays(Transaction& tx, const std::string& userId, const LocalCalendar& calendar);

 private:
  void count(const Trade& trade, int sign);

  Transaction& tx_;
  const LocalCalendar& calendar_;
};

// Counts many trades of one account stored at once (a restore) in its totals as
// TradeLedger would one by one, but gathered in memory and written in a few
// statements at the end; the trades' rows are stored by the caller.
class TradeLedgerBatch {
 public:
  TradeLedgerBatch(Transaction& tx, const LocalCalendar& calendar, std::string userId)
      : tx_(tx), calendar_(calendar), userId_(std::move(userId)) {}

  void created(const Trade& trade);
  // Adds what was gathered to the stored totals.
  void write();

 private:
  Transaction& tx_;
  const LocalCalendar& calendar_;
  std::string userId_;
  long long liveTrades_ = 0;
  std::map<std::string, TotalsChange> days_, emotions_;
  RrTotals rewardToRisk_;
};

}  // namespace keldran::storage
