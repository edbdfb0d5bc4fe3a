#include "storage/database_attempt_store.h"

#include <soci/soci.h>

namespace keldran::storage {
namespace {

// A first attempt of a key inserts a row with an ended window, so that two first
// attempts at once meet on one row (and its lock) instead of two inserts.
constexpr const char* kEnsureCounter =
    "INSERT INTO attempt_counters (counter_key, window_ends, attempts) VALUES (:counter_key, 0, 0)"
    " ON CONFLICT (counter_key) DO NOTHING";
constexpr const char* kSelectCounter =
    "SELECT window_ends, attempts FROM attempt_counters WHERE counter_key = :counter_key";
constexpr const char* kLockSuffix = " FOR UPDATE";
constexpr const char* kUpdateCounter =
    "UPDATE attempt_counters SET window_ends = :window_ends, attempts = :attempts WHERE counter_key = :counter_key";
constexpr const char* kDeleteCounter = "DELETE FROM attempt_counters WHERE counter_key = :counter_key";
constexpr const char* kDeleteEnded = "DELETE FROM attempt_counters WHERE window_ends < :now";

}  // namespace

void DatabaseAttemptStore::update(const std::string& key, const Change& change) {
  db_.write([&](Transaction& tx) {
    tx.sql() << kEnsureCounter, soci::use(key, "counter_key");
    AttemptCount count;
    const std::string select = std::string(kSelectCounter) + (tx.backend() == Backend::Postgresql ? kLockSuffix : "");
    tx.sql() << select, soci::use(key, "counter_key"), soci::into(count.windowEnds), soci::into(count.attempts);
    if (const auto next = change(count)) {
      tx.sql() << kUpdateCounter, soci::use(next->windowEnds, "window_ends"), soci::use(next->attempts, "attempts"),
          soci::use(key, "counter_key");
    } else {
      tx.sql() << kDeleteCounter, soci::use(key, "counter_key");
    }
  });
}

long long DatabaseAttemptStore::removeEnded(Transaction& tx, EpochMillis now) {
  soci::statement remove = (tx.sql().prepare << kDeleteEnded, soci::use(now, "now"));
  remove.execute(true);
  return remove.get_affected_rows();
}

}  // namespace keldran::storage
