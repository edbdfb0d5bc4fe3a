#pragma once

#include "domain/attempt_window.h"
#include "storage/database.h"

namespace keldran::storage {

// Attempt counts in the database, so that every instance of the service on it
// counts together: a limit of 5 stays 5 however many instances answer.
class DatabaseAttemptStore : public AttemptStore {
 public:
  explicit DatabaseAttemptStore(Database& db) : db_(db) {}

  void update(const std::string& key, const Change& change) override;

  // Forgets the counts whose window ended before `now`.
  static long long removeEnded(Transaction& tx, EpochMillis now);

 private:
  Database& db_;
};

}  // namespace keldran::storage
