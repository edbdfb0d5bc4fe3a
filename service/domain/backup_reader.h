#pragma once

#include <array>
#include <functional>
#include <istream>
#include <optional>
#include <string>
#include <vector>

#include "common/result.h"
#include "domain/instant.h"
#include "domain/settings_rules.h"
#include "domain/trade_columns.h"

namespace keldran {

inline constexpr const char* kBackupFormat = "keldran-backup";
// The version of the document this program writes; it reads this one and older.
inline constexpr long long kBackupVersion = 1;

struct BackupCatalogEntry {
  std::string id;
  std::string name;
  std::optional<std::string> color;
};

// What a backup holds before its trades: everything but them.
struct BackupHeader {
  long long version = 0;
  EpochMillis exportedAt = 0;
  std::string email, displayName;
  AccountSettings settings;
  // Emotions, strategies and tags, in that order (as CatalogKind counts them).
  std::array<std::vector<BackupCatalogEntry>, 3> catalogs;
};

enum class BackupProblem {
  NotBackup,     // not JSON of the backup's shape
  Malformed,     // a backup with a wrong or missing value
  Truncated,     // cut short
  NewerVersion,  // made by a newer program
};

struct BackupError {
  BackupProblem problem;
  std::string detail;  // a sentence for the user, without a closing full stop
};

struct BackupReading {
  // Called once, before the first trade, when the whole document was found well formed.
  std::function<void(const BackupHeader&)> header;
  // Called for each trade in turn, its values checked and in stored form.
  std::function<void(BackupTrade&&)> trade;
};

// Reads a backup document from `in` (read twice: it must be able to go back to its
// start), one trade at a time, so that a long journal is never held whole: first
// everything but the trades, checking that the whole text is well formed, then the
// trades. Its members may come in any order. Stops at the first problem; exceptions
// from the callbacks reach the caller. Returns the number of trades read.
common::Result<long long, BackupError> readBackup(std::istream& in, const BackupReading& reading);

}  // namespace keldran
