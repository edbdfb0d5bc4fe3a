#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "domain/attempt_window.h"
#include "http/log.h"
#include "storage/database.h"

namespace keldran::http {

// How a password-reset token reaches its owner.
enum class ResetDelivery { Log, Direct };

// Everything the resource handlers share. Built once at start, lives until exit.
struct AppContext {
  AppContext(storage::Database& database, Logger& logger) : db(database), log(logger) {}

  storage::Database& db;
  Logger& log;
  ResetDelivery resetDelivery = ResetDelivery::Log;
  std::optional<std::filesystem::path> releasesDir;

  // Registration, login and forgot-password per client address.
  AttemptWindow addressAttempts{30, std::chrono::minutes(1)};
  // Failed logins per email.
  AttemptWindow failedLogins{5, std::chrono::minutes(15)};

  // Called inside the settings transaction after an account's time zone changed,
  // so that anything cut by local day follows the new zone in the same commit.
  std::vector<std::function<void(storage::Transaction&, const std::string& userId, const std::string& timezone)>>
      timezoneChangeHooks;

  // Periodic work started with the routes; declared last so that the tasks are
  // stopped and joined before anything else here goes away.
  std::vector<std::jthread> backgroundTasks;
};

}  // namespace keldran::http
