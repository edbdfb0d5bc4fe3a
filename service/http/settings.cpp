/*
 * Serves the caller's account settings: reading them, changing them, and changing the password.
 * Every handler authenticates first; reads run in db.read and changes in db.write. A settings
 * reply merges the user record's name, email and plan with the stored account settings. The
 * password change passes a per-user attempt limit and verifies the current password. Then, in one
 * write, it stores the new hash, ends the caller's other sessions and ends pending reset links.
 */
#include "domain/account_rules.h"
#include "domain/json_reader.h"
#include "domain/service_clock.h"
#include "domain/settings_rules.h"
#include "http/authentication.h"
#include "http/json_body.h"
#include "http/problem.h"
#include "http/routes.h"
#include "platform/password_hash.h"
#include "storage/password_resets_repository.h"
#include "storage/sessions_repository.h"
#include "storage/settings_repository.h"
#include "storage/users_repository.h"

namespace keldran::http {
namespace {

// Absent values go out as JSON null, not as a missing key, so settings replies always carry both
// keys.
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

// A valid session whose user record is gone is treated as not signed in.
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

// Type problems from all four keys are refused together before normalising, so
// normaliseSettingsChange only runs on a body that read without problems.
SettingsChange readSettingsChange(const Request& request) {
  const nlohmann::json body = parseJsonObject(request);
  Problems problems;
  JsonReader in(body, "", problems);
  SettingsChange change{in.string("display_name"), in.string("timezone"), in.nullableString("starting_capital"),
                        in.nullableString("monthly_goal_percent")};
  refuseAny(problems);
  if (FieldErrors errors = normaliseSettingsChange(change); !errors.empty()) throw validationFailed(std::move(errors));
  return change;
}

Response patchSettings(AppContext& context, const Request& request) {
  // Authentication and body checks run before the write transaction opens, so a refused request
  // never enters it.
  const Caller caller = authenticate(context, request);
  const SettingsChange change = readSettingsChange(request);
  return context.db.write([&](storage::Transaction& tx) {
    storage::UserRecord user = existingUser(tx, caller);
    storage::SettingsRepository settingsRepository(tx);
    AccountSettings settings = settingsRepository.find(caller.userId);
    // Computed before the overwrite below; sending the stored timezone again, e.g. "UTC" over
    // "UTC", is no change and skips the hook.
    const bool timezoneChanged = change.timezone && *change.timezone != settings.timezone;
    if (change.timezone) settings.timezone = *change.timezone;
    // Each key left out of the body keeps its stored value.
    if (change.startingCapital) settings.startingCapital = *change.startingCapital;
    if (change.monthlyGoalPercent) settings.monthlyGoalPercent = *change.monthlyGoalPercent;
    settingsRepository.update(caller.userId, settings);
    if (change.displayName) {
      user.displayName = *change.displayName;
      storage::UsersRepository(tx).updateDisplayName(user.id, user.displayName);
    }
    // The hook runs inside the same write transaction, so its work commits or rolls back with the
    // settings.
    if (timezoneChanged && context.timezoneChanged) context.timezoneChanged(tx, caller.userId, settings.timezone);
    return Response::json(200, settingsJson(user, settings));
  });
}

Response changePassword(AppContext& context, const Request& request) {
  const Caller caller = authenticate(context, request);
  const nlohmann::json body = parseJsonObject(request);
  Problems problems;
  JsonReader in(body, "", problems);
  const auto currentPassword = in.requiredString("current_password");
  const auto newPassword = in.requiredString("new_password");
  if (newPassword)
    if (auto problem = passwordProblem(*newPassword)) problems.invalid("new_password", *problem);
  refuseAny(problems);

  // Counted as wrong until it proves right, as with logins.
  if (auto wait = context.failedPasswordChecks.tryAttempt(caller.userId, serviceNow())) throw tooManyRequests(*wait);
  const auto user = context.db.read([&](storage::Transaction& tx) { return existingUser(tx, caller); });
  // A wrong password throws here, leaving the attempt counted against the limit.
  if (!platform::verifyPassword(*currentPassword, user.passwordHash)) throw badRequest("Current password is incorrect");
  // Only a verified password clears the user's failed attempts.
  context.failedPasswordChecks.forgive(caller.userId);
  // Hashed before the write opens, so the transaction holds only the updates.
  const std::string passwordHash = platform::hashPassword(*newPassword);
  context.db.write([&](storage::Transaction& tx) {
    storage::UsersRepository(tx).updatePasswordHash(caller.userId, passwordHash);
    // The caller's own session survives; every other session of the user ends.
    storage::SessionsRepository(tx).removeAllOfExcept(caller.userId, caller.sessionId);
    // A reset link asked for before the change would undo it.
    storage::PasswordResetsRepository(tx).endAllOf(caller.userId, serviceNow());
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
