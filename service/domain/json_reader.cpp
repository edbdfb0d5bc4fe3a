/*
 * Reads typed values out of one JSON object of a request body. Each reader looks a member up by
 * key and returns it converted when its type and form fit. Otherwise it records a problem under
 * the member's dotted path in the shared Problems and returns nothing, so a caller can read every
 * field and decide afterwards from Problems whether to refuse. Amounts go through parseAmount
 * whether written as text or as a JSON number, and instants go through parseExecutionTime and a
 * plausibility check.
 */
#include "domain/json_reader.h"

#include <cctype>

#include "common/text.h"
#include "domain/strict_json.h"

namespace keldran {
namespace {

// The sentence for a value that breaks the rule; the return after the switch covers a value
// outside the enumerators.
const char* ruleMessage(DecimalRule rule) {
  switch (rule) {
    case DecimalRule::Any:
      return "must be a number";
    case DecimalRule::AtLeastZero:
      return "must be a number of at least 0";
    case DecimalRule::AboveZero:
      return "must be a number greater than 0";
  }
  return "must be a number";
}

// Zero passes AtLeastZero but not AboveZero; Any also takes negatives.
bool meetsRule(const Decimal& value, DecimalRule rule) {
  switch (rule) {
    case DecimalRule::Any:
      return true;
    case DecimalRule::AtLeastZero:
      return value.sign() >= 0;
    case DecimalRule::AboveZero:
      return value.sign() > 0;
  }
  return false;
}

// A JSON number is read from its text, by the same rules.
common::Result<Decimal, AmountError> amountOf(const nlohmann::json& value) {
  // A JSON number is dumped back to its text and parsed the same way a written amount is.
  if (value.is_string()) return parseAmount(value.get_ref<const std::string&>());
  return parseAmount(value.dump());
}

}  // namespace

// Nested readers carry their own path, so key "price" under "legs[1]" gives "legs[1].price"; at
// the top level the key stands alone.
std::string JsonReader::pathOf(std::string_view key) const {
  return path_.empty() ? std::string(key) : path_ + "." + std::string(key);
}

const nlohmann::json* JsonReader::member(std::string_view key) const {
  const auto found = object_.find(key);
  // A null member counts as absent, so every reader built on this treats null like a missing key.
  if (found == object_.end() || found->is_null()) return nullptr;
  return &*found;
}

bool JsonReader::has(std::string_view key) const { return member(key) != nullptr; }

bool JsonReader::isBlankText(std::string_view key) const {
  const auto* value = member(key);
  return value && value->is_string() && common::trimSpace(value->get_ref<const std::string&>()).empty();
}

void JsonReader::required(std::string_view key) {
  // A text of only blanks is as good as missing. A present value of another type passes here and
  // is left to the typed reader to refuse.
  if (!has(key) || isBlankText(key)) problems_.invalid(pathOf(key), "is required");
}

std::optional<std::string> JsonReader::text(std::string_view key) {
  const auto* value = member(key);
  if (!value) return std::nullopt;
  if (!value->is_string()) {
    problems_.wrongType(pathOf(key), "must be text");
    return std::nullopt;
  }
  return value->get<std::string>();
}

std::optional<bool> JsonReader::boolean(std::string_view key) {
  const auto* value = member(key);
  if (!value) return std::nullopt;
  if (!value->is_boolean()) {
    problems_.wrongType(pathOf(key), "must be true or false");
    return std::nullopt;
  }
  return value->get<bool>();
}

std::optional<Decimal> JsonReader::decimal(std::string_view key, DecimalRule rule) {
  const auto* value = member(key);
  // Blank text reads as nothing with no problem, leaving emptiness to required.
  if (!value || isBlankText(key)) return std::nullopt;
  if (!value->is_string() && !value->is_number()) {
    problems_.wrongType(pathOf(key), "must be a number written as text");
    return std::nullopt;
  }
  // Only floating JSON numbers are checked. One written with an exponent is refused with a request
  // for text. Integers and plain decimals go on to be parsed from their dumped text.
  if (value->is_number_float()) {
    const std::string written = value->dump();
    if (isExponentNumber(*value) || written.find_first_of("eE") != std::string::npos) {
      problems_.invalid(pathOf(key),
                        "must be written as text, such as \"0.00000001\": a number this small or large "
                        "is not read exactly");
      return std::nullopt;
    }
  }
  const auto parsed = amountOf(*value);
  if (!parsed) {
    // A limit problem from parsing, when amountLimitProblem gives one, is reported instead of the
    // rule's general sentence.
    problems_.invalid(pathOf(key), amountLimitProblem(parsed.error()).value_or(ruleMessage(rule)));
    return std::nullopt;
  }
  if (!meetsRule(*parsed, rule)) {
    problems_.invalid(pathOf(key), ruleMessage(rule));
    return std::nullopt;
  }
  return *parsed;
}

std::optional<EpochMillis> JsonReader::instant(std::string_view key) {
  const auto raw = text(key);
  if (!raw) return std::nullopt;
  const auto parsed = parseExecutionTime(*raw);
  // An unreadable time records its problem and falls through, returning the empty parse result.
  if (!parsed) {
    problems_.invalid(pathOf(key), "must be a date and time in ISO 8601");
  } else if (!isPlausibleTradeTime(*parsed)) {
    problems_.invalid(pathOf(key), "must be from 1970-01-01 to before 2200-01-01");
    return std::nullopt;
  }
  return parsed;
}

const nlohmann::json* JsonReader::array(std::string_view key) {
  const auto* value = member(key);
  if (value && !value->is_array()) {
    problems_.wrongType(pathOf(key), "must be a list");
    return nullptr;
  }
  return value;
}

const nlohmann::json* JsonReader::object(std::string_view key) {
  const auto* value = member(key);
  if (value && !value->is_object()) {
    problems_.wrongType(pathOf(key), "must be an object");
    return nullptr;
  }
  return value;
}

std::optional<std::vector<std::string>> JsonReader::textList(std::string_view key) {
  const auto* list = array(key);
  if (!list) return std::nullopt;
  std::vector<std::string> items;
  // The first non-text item ends the read with its index in the path, such as "tags[2]", and no
  // partial list is returned.
  for (std::size_t i = 0; i < list->size(); ++i) {
    const auto& item = (*list)[i];
    if (!item.is_string()) {
      problems_.wrongType(pathOf(key) + "[" + std::to_string(i) + "]", "must be text");
      return std::nullopt;
    }
    items.push_back(item.get<std::string>());
  }
  return items;
}

std::optional<std::string> JsonReader::string(std::string_view key) {
  // Unlike text, this looks the key up directly, so a null value is not skipped but refused as the
  // wrong type.
  const auto found = object_.find(key);
  if (found == object_.end()) return std::nullopt;
  if (!found->is_string()) {
    problems_.wrongType(pathOf(key), "must be a string");
    return std::nullopt;
  }
  return found->get<std::string>();
}

std::optional<std::string> JsonReader::requiredString(std::string_view key) {
  // Only absence counts as missing here; a present null falls through to string and is reported as
  // the wrong type.
  if (!object_.contains(key)) {
    problems_.invalid(pathOf(key), "is required");
    return std::nullopt;
  }
  return string(key);
}

// Three outcomes: nothing when absent, an empty inner value when null, and the text otherwise. A
// wrong type records a problem and returns nothing, just as absent does.
std::optional<std::optional<std::string>> JsonReader::nullableString(std::string_view key) {
  const auto found = object_.find(key);
  if (found == object_.end()) return std::nullopt;
  if (found->is_null()) return std::optional<std::string>();
  if (!found->is_string()) {
    problems_.wrongType(pathOf(key), "must be a string or null");
    return std::nullopt;
  }
  return std::optional<std::string>(found->get<std::string>());
}

}  // namespace keldran
