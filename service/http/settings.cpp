#include "domain/account_rules.h"
#include "domain/password_hash.h"
#include "domain/settings_rules.h"
#include "http/authentication.h"
#include "http/json_body.h"
#include "http/problem.h"
#include "http/routes.h"
#include "storage/sessions_repository.h"
#include "storage/settings_repository.h"
#include "storage/users_repository.h"

namespace keldran::http {
namespace {

nlohmann::json optionalText(const std::optional<std::string>& text) {
  return text ? nlohmann::json(*text) : nlohmann::json(nullptr);
}

nlohmann::json settingsJson(const storage::UserRecord& user, const AccountSettings& settings) {
  return {{"display_name", user.displayName},
          {"email", user.email},
          {"plan", user.plan},
          {"timezone", settings.timezone},
          {"starting_capital", optionalText(settings.startingCapital)},
          {"monthly_goal_percent", optionalText(settings.monthlyGoalPercent)}};
}

storage::UserRecord existingUser(storage::Transaction& tx, const Caller& caller) {
  auto user = storage::UsersRepository(tx).findById(caller.userId);
  if (!user) throw notSignedIn();
  return *user;
}

Response getSettings(AppContext& context, const Request& request) {
  return context.db.read([&](storage::Transaction& tx) {
    const Caller caller = authenticate(tx, request);
    return Response::json(200,
                          settingsJson(existingUser(tx, caller), storage::SettingsRepository(tx).find(caller.userId)));
  });
}

SettingsChange readSettingsChange(const Request& request) {
  const nlohmann::json body = parseJsonObject(request);
  SettingsChange change{optionalString(body, "display_name"), optionalString(body, "timezone"),
                        optionalNullableString(body, "starting_capital"),
                        optionalNullableString(body, "monthly_goal_percent")};
  if (FieldErrors errors = normaliseSettingsChange(change); !errors.empty()) throw validationFailed(std::move(errors));
  return change;
}

Response patchSettings(AppContext& context, const Request& request) {
  const Caller caller = authenticate(context, request);
  const SettingsChange change = readSettingsChange(request);
  return context.db.write([&](storage::Transaction& tx) {
    storage::UserRecord user = existingUser(tx, caller);
    storage::SettingsRepository settingsRepository(tx);
    AccountSettings settings = settingsRepository.find(caller.userId);
    const bool timezoneChanged = change.timezone && *change.timezone != settings.timezone;
    if (change.timezone) settings.timezone = *change.timezone;
    if (change.startingCapital) settings.startingCapital = *change.startingCapital;
    if (change.monthlyGoalPercent) settings.monthlyGoalPercent = *change.monthlyGoalPercent;
    settingsRepository.update(caller.userId, settings);
    if (change.displayName) {
      user.displayName = *change.displayName;
      storage::UsersRepository(tx).updateDisplayName(user.id, user.displayName);
    }
    if (timezoneChanged)
      for (const auto& hook : context.timezoneChangeHooks) hook(tx, caller.userId, settings.timezone);
    return Response::json(200, settingsJson(user, settings));
  });
}

Response changePassword(AppContext& context, const Request& request) {
  const Caller caller = authenticate(context, request);
  const nlohmann::json body = parseJsonObject(request);
  const auto currentPassword = optionalString(body, "current_password");
  const auto newPassword = optionalString(body, "new_password");
  FieldErrors errors;
  if (!currentPassword) errors.push_back({"current_password", "is required"});
  if (!newPassword)
    errors.push_back({"new_password", "is required"});
  else if (auto problem = passwordProblem(*newPassword))
    errors.push_back({"new_password", *problem});
  if (!errors.empty()) throw validationFailed(std::move(errors));

  // Counted as wrong until it proves right, as with logins.
  if (auto wait = context.failedPasswordChecks.tryAttempt(caller.userId, AttemptWindow::Clock::now()))
    throw tooManyRequests(*wait);
  const auto user = context.db.read([&](storage::Transaction& tx) { return existingUser(tx, caller); });
  if (!verifyPassword(*currentPassword, user.passwordHash)) throw badRequest("Current password is incorrect");
  context.failedPasswordChecks.forgive(caller.userId);
  const std::string passwordHash = hashPassword(*newPassword);
  context.db.write([&](storage::Transaction& tx) {
    storage::UsersRepository(tx).updatePasswordHash(caller.userId, passwordHash);
    storage::SessionsRepository(tx).removeAllOfExcept(caller.userId, caller.sessionId);
  });
  return Response::noContent();
}

}  // namespace

void registerSettingsRoutes(Router& router, AppContext& context) {
  const std::string settings = std::string(kApiRoot) + "/settings";
  router.add("GET", settings, withContext(context, getSettings));
  router.add("PATCH", settings, withContext(context, patchSettings));
  router.add("PATCH", settings + "/password", withContext(context, changePassword));
}

}  // namespace keldran::http
