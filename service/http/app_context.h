#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "domain/attempt_window.h"
#include "http/log.h"
#include "storage/database.h"
#include "storage/database_attempt_store.h"

namespace keldran::http {

// How a password-reset token reaches its owner.
enum class ResetDelivery { Log, Direct };

// Everything the resource handlers share. Built once at start, lives until exit.
struct AppContext {
  AppContext(storage::Database& database, Logger& logger)
      : db(database), log(logger), attempts(std::make_shared<storage::DatabaseAttemptStore>(database)) {}

  storage::Database& db;
  Logger& log;
  ResetDelivery resetDelivery = ResetDelivery::Log;
  std::optional<std::filesystem::path> releasesDir;

  // Attempt counts live in the database: instances on one database count together.
  std::shared_ptr<AttemptStore> attempts;
  // Registration, login and forgot-password per client address.
  AttemptWindow addressAttempts{30, std::chrono::minutes(1), attempts, "address"};
  // Failed logins per email.
  AttemptWindow failedLogins{5, std::chrono::minutes(15), attempts, "login"};
  // Wrong current passwords of a password change, per account: a stolen session
  // must not become a way to guess the password.
  AttemptWindow failedPasswordChecks{5, std::chrono::minutes(15), attempts, "password"};

  // Called inside the settings transaction after an account's time zone changed,
  // so that anything cut by local day follows the new zone in the same commit.
  std::function<void(storage::Transaction&, const std::string& userId, const std::string& timezone)> timezoneChanged;
};

}  // namespace keldran::http
