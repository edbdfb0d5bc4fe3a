#pragma once

#include <array>
#include <map>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "domain/analytics.h"
#include "domain/backup_reader.h"
#include "domain/local_calendar.h"
#include "storage/backup_repository.h"
#include "storage/database.h"
#include "storage/day_recount.h"

namespace keldran::storage {

// A backup that cannot be restored as it is (a trade naming a catalog entry the backup
// does not hold, a time zone this program does not know); the message is for the user.
class RestoreRefused : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct RestoreOutcome {
  long long tradesAdded = 0;
  long long tradesSkipped = 0;
  long long catalogAdded = 0;
};

// Brings a backup into an account inside the caller's transaction, fed as the
// document is read: header() once, then trade() for each trade, then finish().
// Catalog entries are matched by name as the catalogs compare names (system entries
// too) and added when missing; a setting is taken where the account's is still the
// default; trades are stored as they are, except that one whose id the account has is
// skipped, as is one from exchange history the account holds (a source id it has), and
// an id (of a trade or a leg) that another account has is replaced by a new one.
class BackupRestore {
 public:
  BackupRestore(Transaction& tx, std::string userId, EpochMillis now);

  void header(const BackupHeader& header);
  void trade(BackupTrade&& trade);
  RestoreOutcome finish();

 private:
  void storeBatch();
  // Leaves out of `adding` (and counts as skipped) a trade whose source id, or a leg's,
  // the account holds or an earlier trade of the backup had.
  void dropHeldSources(BackupRepository& repository, std::vector<BackupTrade*>& adding);
  void mapReferences(BackupTrade& trade) const;
  void count(const BackupTrade& trade);
  const std::string& mapped(std::size_t kind, const std::string& id) const;

  Transaction& tx_;
  std::string userId_;
  EpochMillis now_;
  std::optional<LocalCalendar> calendar_;
  std::optional<DayRecount> recount_;
  // What the added trades add to the account's totals kept per trade (the day-cut
  // ones are worked out again from all trades at the end, by recount_).
  long long liveTrades_ = 0;
  std::map<std::string, Decimal> emotionPnl_;
  std::map<std::string, std::pair<long long, long long>> emotionTrades_;  // trades, wins
  RrTotals rewardToRisk_;
  bool started_ = false;
  // For each catalog kind: a backup's entry id to the account's entry id.
  std::array<std::map<std::string, std::string>, 3> catalogIds_;
  std::vector<BackupTrade> batch_;
  std::set<std::string> tradeSources_, legSources_;
  RestoreOutcome outcome_;
};

}  // namespace keldran::storage
