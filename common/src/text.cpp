/*
 * Implements the locale-independent ASCII helpers. Case mapping works byte by byte and touches
 * only A-Z and a-z, and all three comparisons are built on asciiLower. Trimming and path splitting
 * return views into the caller's text, so their results are valid only as long as that text is.
 */
#include "common/text.h"

#include <algorithm>

namespace keldran::common {

char asciiLower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

std::string asciiLower(std::string_view text) {
  std::string lower(text);
  std::ranges::transform(lower, lower.begin(), [](char c) { return asciiLower(c); });
  return lower;
}

std::string asciiUpper(std::string_view text) {
  std::string upper(text);
  std::ranges::transform(upper, upper.begin(),
                         [](char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; });
  return upper;
}

bool equalsIgnoringCase(std::string_view a, std::string_view b) {
  return std::ranges::equal(a, b, [](char x, char y) { return asciiLower(x) == asciiLower(y); });
}

bool startsWithIgnoringCase(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() && equalsIgnoringCase(text.substr(0, prefix.size()), prefix);
}

bool endsWithIgnoringCase(std::string_view text, std::string_view suffix) {
  // Without the size check, text.size() - suffix.size() would wrap around and substr would throw
  // std::out_of_range.
  return text.size() >= suffix.size() && equalsIgnoringCase(text.substr(text.size() - suffix.size()), suffix);
}

std::string_view trimSpace(std::string_view text) {
  constexpr std::string_view kSpace = " \t\n\v\f\r";
  const auto first = text.find_first_not_of(kSpace);
  // Text that is empty or made only of white space, such as "   ", gives an empty view.
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(kSpace) - first + 1);
}

int hexDigitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

std::string_view lastPathElement(std::string_view path, std::string_view separators, TrailingSeparators trailing) {
  if (trailing == TrailingSeparators::Ignored) {
    // With Ignored, "a/b//" is cut to "a/b" and then splits to "b". A path made only of
    // separators, such as "///", becomes empty and gives "".
    const auto end = path.find_last_not_of(separators);
    path = end == std::string_view::npos ? std::string_view() : path.substr(0, end + 1);
  }
  const auto separator = path.find_last_of(separators);
  return separator == std::string_view::npos ? path : path.substr(separator + 1);
}

}  // namespace keldran::common
