#pragma once

#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <string_view>

#include "domain/amount.h"
#include "domain/execution_time.h"
#include "domain/input_error.h"

namespace keldran {

enum class DecimalRule { Any, AtLeastZero, AboveZero };

// Reads the members of one JSON object of a request body, recording a problem with the
// member's path for every value of the wrong type or form: the one way every resource
// reads a body. Absent and null members read as nothing without a problem, and whether
// they are required is the caller's rule, except for the *String readers, which take
// null for a wrong type unless they say otherwise.
class JsonReader {
 public:
  JsonReader(const nlohmann::json& object, std::string path, Problems& problems)
      : object_(object), path_(std::move(path)), problems_(problems) {}

  std::string pathOf(std::string_view key) const;
  bool has(std::string_view key) const;
  // Present as a text of only blanks (or empty).
  bool isBlankText(std::string_view key) const;

  std::optional<std::string> text(std::string_view key);
  std::optional<bool> boolean(std::string_view key);
  // An amount given as text or as a JSON number, exactly as given (see parseAmount);
  // a blank text reads as nothing.
  std::optional<Decimal> decimal(std::string_view key, DecimalRule rule);
  std::optional<EpochMillis> instant(std::string_view key);
  // The array member, or null when absent (a problem when it is not an array).
  const nlohmann::json* array(std::string_view key);
  const nlohmann::json* object(std::string_view key);
  std::optional<std::vector<std::string>> textList(std::string_view key);

  // Text that is not null: absent gives nothing; null or another type "must be a string".
  std::optional<std::string> string(std::string_view key);
  // As string, and absent "is required".
  std::optional<std::string> requiredString(std::string_view key);
  // Text or null: absent gives nothing, null an empty inner value.
  std::optional<std::optional<std::string>> nullableString(std::string_view key);

  void required(std::string_view key);
  Problems& problems() { return problems_; }

 private:
  const nlohmann::json* member(std::string_view key) const;

  const nlohmann::json& object_;
  std::string path_;
  Problems& problems_;
};

}  // namespace keldran
