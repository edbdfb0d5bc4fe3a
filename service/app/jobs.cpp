#include "app/jobs.h"

#include <condition_variable>
#include <mutex>
#include <stop_token>

#include "domain/local_calendar.h"
#include "domain/service_clock.h"
#include "domain/trade.h"
#include "storage/database_attempt_store.h"
#include "storage/day_analytics_repository.h"
#include "storage/maintenance_runs.h"
#include "storage/password_resets_repository.h"
#include "storage/sessions_repository.h"
#include "storage/trade_ledger.h"
#include "storage/trade_totals_repository.h"
#include "storage/trades_repository.h"

namespace keldran::app {
namespace {

constexpr auto kInterval = std::chrono::hours(1);
// Each instance looks this often whether the hourly run is due; the first to find
// it due runs it, so the run stays hourly when that instance stops.
constexpr auto kCheckEvery = std::chrono::minutes(5);
constexpr const char* kTask = "hourly-maintenance";

void runMaintenance(storage::Database& db, http::Logger& log, EpochMillis gap) {
  try {
    const EpochMillis now = serviceNow();
    storage::runOnceAcrossInstances(db, kTask, now, gap, [&](storage::Transaction& tx) {
      storage::PasswordResetsRepository(tx).removeExpired(now);
      storage::SessionsRepository(tx).removeExpiredSpentTokens(now);
      storage::DatabaseAttemptStore::removeEnded(tx, now);
      const long long purged = storage::TradesRepository(tx).purgeDeletedBefore(now - kTrashKeepsMillis);
      if (purged > 0) log.line("purged " + std::to_string(purged) + " trades deleted more than 30 days ago");
    });
  } catch (const std::exception& error) {
    log.line(std::string("maintenance failed: ") + error.what());
  }
}

}  // namespace

void recountDaysOnZoneChange(http::AppContext& context) {
  context.timezoneChanged = [](storage::Transaction& tx, const std::string& userId, const std::string& zone) {
    if (auto calendar = LocalCalendar::forZone(zone)) storage::TradeLedger::recountDays(tx, userId, *calendar);
  };
}

void rebuildPendingAnalytics(storage::Database& db, http::Logger& log) {
  const auto pending =
      db.read([](storage::Transaction& tx) { return storage::DayAnalyticsRepository(tx).pendingRebuilds(); });
  for (const std::string& userId : pending) {
    db.write([&](storage::Transaction& tx) {
      if (!storage::DayAnalyticsRepository(tx).claimRebuild(userId)) return;
      const auto calendar = LocalCalendar::forZone(storage::TradeTotalsRepository(tx).zoneForWrite(userId));
      storage::TradeLedger::rebuildAnalytics(tx, userId, calendar ? *calendar : *LocalCalendar::forZone("UTC"));
    });
  }
  if (!pending.empty())
    log.line("worked out R-multiples and day analytics of " + std::to_string(pending.size()) + " accounts");
}

Maintenance::Maintenance(storage::Database& db, http::Logger& log) : db_(db), log_(log) {
  // At start it runs unless another instance is running it right now.
  runMaintenance(db_, log_, 0);
  thread_ = std::jthread([this](const std::stop_token& stop) {
    std::mutex mutex;
    std::condition_variable_any wake;
    std::unique_lock lock(mutex);
    const EpochMillis gap = std::chrono::duration_cast<std::chrono::milliseconds>(kInterval).count();
    while (!stop.stop_requested()) {
      wake.wait_for(lock, stop, kCheckEvery, [] { return false; });
      if (!stop.stop_requested()) runMaintenance(db_, log_, gap);
    }
  });
}

}  // namespace keldran::app
