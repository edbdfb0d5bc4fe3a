/*
 * Reads and writes a user's row in user_settings. The optional amounts go in as text plus a SOCI
 * null indicator, and come back as normalised decimal text. insert and update bind the same three
 * fields, and find falls back to a default AccountSettings when the user has no row.
 */
#include "storage/settings_repository.h"

#include <soci/soci.h>

#include "domain/decimal.h"
#include "storage/statement.h"

namespace keldran::storage {
namespace {

constexpr const char* kInsertSettings =
    "INSERT INTO user_settings (user_id, timezone, starting_capital, monthly_goal_percent)"
    " VALUES (:user_id, :timezone, :starting_capital, :monthly_goal_percent)";
constexpr const char* kSelectSettings =
    "SELECT timezone, starting_capital, monthly_goal_percent FROM user_settings WHERE user_id = :user_id";
constexpr const char* kUpdateSettings =
    "UPDATE user_settings SET timezone = :timezone, starting_capital = :starting_capital,"
    " monthly_goal_percent = :monthly_goal_percent WHERE user_id = :user_id";

// PostgreSQL hands NUMERIC back with the scale it was stored with; written
// values are always normalised again.
std::optional<std::string> normalisedAmount(const std::string& text, soci::indicator indicator) {
  // A NULL column, or any indicator other than i_ok, becomes an absent amount.
  if (indicator != soci::i_ok) return std::nullopt;
  const auto parsed = Decimal::parse(text);
  // Text that Decimal::parse accepts is rewritten through toString, so a NUMERIC returned with its
  // stored scale comes back in Decimal's own form. Text it rejects is returned as read rather than
  // dropped.
  return parsed ? parsed->toString() : text;
}

// soci::use binds the text and indicator by reference, so this holder must live until the
// statement has run. An absent amount binds as NULL with empty text.
struct AmountBinding {
  explicit AmountBinding(const std::optional<std::string>& amount)
      : text(amount.value_or("")), indicator(amount ? soci::i_ok : soci::i_null) {}
  std::string text;
  soci::indicator indicator;
};

}  // namespace

void SettingsRepository::insert(const std::string& userId, const AccountSettings& settings) {
  AmountBinding capital(settings.startingCapital);
  AmountBinding goal(settings.monthlyGoalPercent);
  tx_.sql() << kInsertSettings, soci::use(userId, "user_id"), soci::use(settings.timezone, "timezone"),
      soci::use(capital.text, capital.indicator, "starting_capital"),
      soci::use(goal.text, goal.indicator, "monthly_goal_percent");
}

AccountSettings SettingsRepository::find(const std::string& userId) {
  AccountSettings settings;
  std::string capital, goal;
  soci::indicator capitalIndicator = soci::i_null, goalIndicator = soci::i_null;
  Statement statement(tx_, kSelectSettings);
  statement.bind(soci::use(userId, "user_id"), soci::into(settings.timezone), soci::into(capital, capitalIndicator),
                 soci::into(goal, goalIndicator));
  // When no row is found the result is a fresh default, not the partly filled settings.
  if (!statement.execute(true)) return AccountSettings{};
  settings.startingCapital = normalisedAmount(capital, capitalIndicator);
  settings.monthlyGoalPercent = normalisedAmount(goal, goalIndicator);
  return settings;
}

void SettingsRepository::update(const std::string& userId, const AccountSettings& settings) {
  AmountBinding capital(settings.startingCapital);
  AmountBinding goal(settings.monthlyGoalPercent);
  tx_.sql() << kUpdateSettings, soci::use(settings.timezone, "timezone"),
      soci::use(capital.text, capital.indicator, "starting_capital"),
      soci::use(goal.text, goal.indicator, "monthly_goal_percent"), soci::use(userId, "user_id");
}

}  // namespace keldran::storage
