/*
 * Checks and normalises a settings change in place, field by field. Each present field is trimmed
 * and checked, and both amounts go through normaliseAmount. Every refusal is collected as a field
 * error instead of stopping at the first, so one reply can name all the bad fields.
 */
#include "domain/settings_rules.h"

#include "common/text.h"
#include "domain/account_rules.h"
#include "domain/amount.h"
#include "domain/text.h"
#include "domain/time_zone.h"

namespace keldran {
namespace {

// Normalises an optional amount; an empty text clears it. Returns the refusal message.
std::optional<std::string> normaliseAmount(std::optional<std::string>& amount, const std::optional<Decimal>& maximum,
                                           const char* rangeMessage) {
  // An absent value, which is how JSON null arrives, needs no check and stays absent.
  if (!amount) return std::nullopt;
  const std::string text(common::trimSpace(*amount));
  if (text.empty()) {
    amount.reset();
    return std::nullopt;
  }
  const auto parsed = parseAmount(text);
  // A parse failure gives the message amountLimitProblem has for it, and the range message when it
  // has none.
  if (!parsed) return amountLimitProblem(parsed.error()).value_or(rangeMessage);
  // Negative amounts are refused, and the maximum is checked only when one is given, so the goal
  // accepts 1000 but refuses 1000.01.
  if (parsed->sign() < 0 || (maximum && *parsed > *maximum)) return rangeMessage;
  *amount = parsed->toString();
  return std::nullopt;
}

}  // namespace

FieldErrors normaliseSettingsChange(SettingsChange& change) {
  FieldErrors errors;
  if (change.displayName) {
    *change.displayName = std::string(common::trimSpace(*change.displayName));
    if (auto problem = displayNameProblem(*change.displayName)) errors.push_back({"display_name", *problem});
  }
  if (change.timezone) {
    *change.timezone = std::string(common::trimSpace(*change.timezone));
    if (!isKnownTimeZone(*change.timezone))
      errors.push_back({"timezone", "must be a time zone name such as Europe/Istanbul"});
  }
  if (change.startingCapital) {
    if (auto problem = normaliseAmount(*change.startingCapital, std::nullopt, "must be a number of at least 0"))
      errors.push_back({"starting_capital", *problem});
  }
  if (change.monthlyGoalPercent) {
    if (auto problem = normaliseAmount(*change.monthlyGoalPercent, Decimal(1000), "must be a number from 0 to 1000"))
      errors.push_back({"monthly_goal_percent", *problem});
  }
  return errors;
}

}  // namespace keldran
