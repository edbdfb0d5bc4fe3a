#pragma once

#include <filesystem>
#include <string>
#include <thread>

#include "domain/instant.h"
#include "http/log.h"
#include "storage/database.h"

namespace keldran::app {

// Daily backups of every account into DIR/<account id>/keldran-backup-<UTC time>.json
// (written to a temporary file and renamed; files 0600, folders 0700), keeping the
// newest `keep` of each account. It looks at start and then every hour, and backs up
// each account whose newest backup is more than 24 hours old. A failure is logged and
// tried again at the next look; it never stops the service. The destructor stops
// and joins it.
class AutoBackup {
 public:
  AutoBackup(storage::Database& db, http::Logger& log, std::filesystem::path dir, std::size_t keep);
  AutoBackup(const AutoBackup&) = delete;
  AutoBackup& operator=(const AutoBackup&) = delete;

 private:
  void runRound();
  void backUpAccount(const std::string& userId, EpochMillis now);

  storage::Database& db_;
  http::Logger& log_;
  std::filesystem::path dir_;
  std::size_t keep_;
  std::jthread thread_;  // last: it stops before the members it uses go
};

// The file name of an automatic backup made at `at`: keldran-backup-2026-06-28T10-00-00Z.json.
std::string autoBackupName(EpochMillis at);
// When the automatic backup of that name was made; nothing for any other name.
std::optional<EpochMillis> autoBackupTime(const std::string& name);

}  // namespace keldran::app
