/*
 * Coordinates periodic tasks among service instances that share one database, through a
 * maintenance_runs row per task holding the time of its last run. The lock check, the due check,
 * the work and the new last_run all happen in one write transaction, so they commit or roll back
 * together.
 */
#include "storage/maintenance_runs.h"

#include <soci/soci.h>

namespace keldran::storage {
namespace {

// Held until the transaction ends; a second instance does not wait for it but skips.
constexpr const char* kTryTaskLock =
    "SELECT CASE WHEN pg_try_advisory_xact_lock(hashtext('keldran:' || :task)) THEN 1 ELSE 0 END";
constexpr const char* kEnsureTask =
    "INSERT INTO maintenance_runs (task, last_run) VALUES (:task, 0) ON CONFLICT (task) DO NOTHING";
constexpr const char* kSelectLastRun = "SELECT last_run FROM maintenance_runs WHERE task = :task";
constexpr const char* kRecordRun = "UPDATE maintenance_runs SET last_run = :now WHERE task = :task";

}  // namespace

bool runOnceAcrossInstances(Database& db, const std::string& task, EpochMillis now, EpochMillis gap,
                            const std::function<void(Transaction&)>& work) {
  return db.write([&](Transaction& tx) {
    // SQLite's write transaction already excludes every other writer.
    if (tx.backend() == Backend::Postgresql) {
      int locked = 0;
      // pg_try_advisory_xact_lock returns false at once when another transaction holds the lock
      // keyed by the task's hash; this instance then skips rather than waiting.
      tx.sql() << kTryTaskLock, soci::use(task, "task"), soci::into(locked);
      if (locked == 0) return false;
    }
    // Creates the task's row with last_run 0 on first use, so the select always finds a row and
    // the update always has one to change.
    tx.sql() << kEnsureTask, soci::use(task, "task");
    EpochMillis lastRun = 0;
    tx.sql() << kSelectLastRun, soci::use(task, "task"), soci::into(lastRun);
    // Example: lastRun 1000, now 1500, gap 600 skips because 500 < 600; lastRun 2000 with now 1500
    // runs.
    if (lastRun <= now && now - lastRun < gap) return false;
    work(tx);
    tx.sql() << kRecordRun, soci::use(now, "now"), soci::use(task, "task");
    return true;
  });
}

}  // namespace keldran::storage
