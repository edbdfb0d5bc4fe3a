#pragma once

#include <optional>
#include <string>

#include "domain/field_error.h"

namespace keldran {

// The stored settings of an account; amounts are normalised decimal text.
struct AccountSettings {
  std::string timezone = "UTC";
  std::optional<std::string> startingCapital;
  std::optional<std::string> monthlyGoalPercent;
};

// A settings change as the client sent it: an absent key is nothing; for the two
// amounts a present key holds the text, or nothing for JSON null.
struct SettingsChange {
  std::optional<std::string> displayName;
  std::optional<std::string> timezone;
  std::optional<std::optional<std::string>> startingCapital;
  std::optional<std::optional<std::string>> monthlyGoalPercent;
};

// Checks `change` and normalises it in place: the display name and zone trimmed,
// amounts as plain decimal text (" 1000.50 " gives "1000.5"), an empty amount
// turned into nothing (clears the value). Returns every refused field.
FieldErrors normaliseSettingsChange(SettingsChange& change);

}  // namespace keldran
