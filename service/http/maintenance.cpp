#include <condition_variable>
#include <mutex>
#include <stop_token>
#include <thread>

#include "http/routes.h"
#include "http/service_clock.h"
#include "storage/maintenance_runs.h"

namespace keldran::http {
namespace {

constexpr auto kInterval = std::chrono::hours(1);
// Each instance looks this often whether the hourly run is due; the first to find
// it due runs it, so the run stays hourly when that instance stops.
constexpr auto kCheckEvery = std::chrono::minutes(5);
constexpr const char* kTask = "hourly-maintenance";

void runMaintenance(AppContext& context, EpochMillis gap) {
  try {
    storage::runOnceAcrossInstances(context.db, kTask, serviceNow(), gap, [&](storage::Transaction& tx) {
      for (const auto& task : context.maintenanceTasks) task(tx, serviceNow());
    });
  } catch (const std::exception& error) {
    context.log.line(std::string("maintenance failed: ") + error.what());
  }
}

}  // namespace

void startMaintenance(AppContext& context) {
  // At start it runs unless another instance is running it right now.
  runMaintenance(context, 0);
  context.backgroundTasks.emplace_back([&context](std::stop_token stop) {
    std::mutex mutex;
    std::condition_variable_any wake;
    std::unique_lock lock(mutex);
    const EpochMillis gap = std::chrono::duration_cast<std::chrono::milliseconds>(kInterval).count();
    while (!stop.stop_requested()) {
      wake.wait_for(lock, stop, kCheckEvery, [] { return false; });
      if (!stop.stop_requested()) runMaintenance(context, gap);
    }
  });
}

}  // namespace keldran::http
