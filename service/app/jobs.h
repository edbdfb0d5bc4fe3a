#pragma once

#include <thread>

#include "http/app_context.h"
#include "http/log.h"
#include "storage/database.h"

namespace keldran::app {

// After an account's time zone changes, recounts its day totals inside the same
// settings transaction, so that anything cut by local day follows the new zone.
void recountDaysOnZoneChange(http::AppContext& context);

// Works out the R-multiples and day analytics of accounts whose trades were stored
// before they were kept, one account per transaction, before the server listens.
void rebuildPendingAnalytics(storage::Database& db, http::Logger& log);

// The hourly upkeep: trades deleted more than 30 days ago are purged, and ended
// reset links and attempt counters removed. Runs once when built and then once an
// hour across every instance on the database; the destructor stops and joins it.
class Maintenance {
 public:
  Maintenance(storage::Database& db, http::Logger& log);
  Maintenance(const Maintenance&) = delete;
  Maintenance& operator=(const Maintenance&) = delete;

 private:
  storage::Database& db_;
  http::Logger& log_;
  std::jthread thread_;  // last: it stops before the members it uses go
};

}  // namespace keldran::app
