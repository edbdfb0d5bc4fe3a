/*
 * Reads a bounded whole number from a decoded query value, raising 422 for anything else.
 */
#include "http/query_values.h"

#include <charconv>
#include <string>

#include "http/problem.h"

namespace keldran::http {

int boundedIntegerQuery(const Request& request, std::string_view key, int min, int max, int fallback) {
  const auto text = request.queryValue(key);
  if (!text) return fallback;
  int value = 0;
  const char* end = text->data() + text->size();
  const auto [stop, error] = std::from_chars(text->data(), end, value);
  // from_chars refuses "+5" and leading blanks, stop != end refuses "12abc", and "key=" gives an
  // empty value that fails too.
  if (text->empty() || error != std::errc() || stop != end || value < min || value > max) {
    throw validationFailed(
        {{std::string(key), "must be a whole number from " + std::to_string(min) + " to " + std::to_string(max)}});
  }
  return value;
}

}  // namespace keldran::http
