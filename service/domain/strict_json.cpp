/*
 * Parses JSON through the library's SAX interface. A builder passes each event on to the library's
 * own DOM builder, but it refuses duplicate keys and NUL characters and turns exponent numbers
 * into NaN. readStrictJson checks the builder's refusal before the parse result, so a refusal
 * reports its own kind instead of NotJson.
 */
#include "domain/strict_json.h"

#include <cmath>
#include <limits>
#include <unordered_set>
#include <vector>

namespace keldran {
namespace {

using Json = nlohmann::json;
using DomBuilder = nlohmann::detail::json_sax_dom_parser<Json>;

// Builds the value as the library does, and notes what the library lets pass.
class StrictBuilder {
 public:
  // false tells the DOM builder not to throw on a parse error, so a failure comes back as a false
  // return and a discarded root.
  explicit StrictBuilder(Json& root) : dom_(root, false) {}

  bool null() { return dom_.null(); }
  bool boolean(bool value) { return dom_.boolean(value); }
  bool number_integer(Json::number_integer_t value) { return dom_.number_integer(value); }
  bool number_unsigned(Json::number_unsigned_t value) { return dom_.number_unsigned(value); }
  bool number_float(Json::number_float_t value, const std::string& written) {
    // Any number text holding e or E, such as 1e2 or 2.5E-3, is stored as NaN so that later code
    // can refuse it.
    const bool exponent = written.find_first_of("eE") != std::string::npos;
    return dom_.number_float(exponent ? std::numeric_limits<double>::quiet_NaN() : value, written);
  }
  bool string(std::string& value) {
    if (value.find('\0') != std::string::npos) return refuse(StrictJsonErrorKind::NulInText);
    return dom_.string(value);
  }
  bool binary(Json::binary_t& value) { return dom_.binary(value); }
  bool start_object(std::size_t size) {
    // Each open object pushes its own key set, so a key may repeat between a parent and its child,
    // but not within one object.
    keys_.emplace_back();
    return dom_.start_object(size);
  }
  bool key(std::string& key) {
    if (key.find('\0') != std::string::npos) return refuse(StrictJsonErrorKind::NulInText);
    if (!keys_.back().insert(key).second) return refuse(StrictJsonErrorKind::DuplicateKey, key);
    return dom_.key(key);
  }
  bool end_object() {
    keys_.pop_back();
    return dom_.end_object();
  }
  bool start_array(std::size_t size) { return dom_.start_array(size); }
  bool end_array() { return dom_.end_array(); }
  template <class Exception>
  bool parse_error(std::size_t position, const std::string& token, const Exception& error) {
    return dom_.parse_error(position, token, error);
  }

  const std::optional<StrictJsonError>& refused() const { return refused_; }

 private:
  // Returning false ends the parse at once, so the refusal kept is the first one met.
  bool refuse(StrictJsonErrorKind kind, std::string key = {}) {
    refused_ = StrictJsonError{kind, std::move(key)};
    return false;
  }

  DomBuilder dom_;
  std::vector<std::unordered_set<std::string>> keys_;
  std::optional<StrictJsonError> refused_;
};

}  // namespace

common::Result<nlohmann::json, StrictJsonError> readStrictJson(std::string_view text) {
  if (text.find('\0') != std::string_view::npos) return common::fail(StrictJsonError{StrictJsonErrorKind::NotJson, {}});
  Json root;
  StrictBuilder builder(root);
  const bool read = Json::sax_parse(text.begin(), text.end(), &builder);
  if (builder.refused()) return common::fail(*builder.refused());
  if (!read || root.is_discarded()) return common::fail(StrictJsonError{StrictJsonErrorKind::NotJson, {}});
  return root;
}

bool isExponentNumber(const nlohmann::json& value) {
  // Only the exponent marker is NaN, because JSON text has no other way of writing NaN.
  return value.is_number_float() && std::isnan(value.get<double>());
}

}  // namespace keldran
