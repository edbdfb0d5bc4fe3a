#include "http/json_text.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdlib>

#include <nlohmann/json.hpp>

#include "domain/decimal.h"
#include "domain/text.h"

namespace keldran::http {
namespace {

constexpr auto kReplaceBadUtf8 = nlohmann::json::error_handler_t::replace;

// True for a byte written as it is only after a look: escaped, or part of a UTF-8 sequence.
bool needsCare(char c) {
  const auto byte = static_cast<unsigned char>(c);
  return byte < 0x20 || byte == '"' || byte == '\\' || byte >= 0x80;
}

}  // namespace

void appendJsonString(std::string& out, std::string_view text) {
  // Ids, symbols and most words are plain ASCII: copied whole after one look at each byte.
  std::size_t careFrom = 0;
  while (careFrom < text.size() && !needsCare(text[careFrom])) ++careFrom;
  if (careFrom == text.size()) {
    out += '"';
    out += text;
    out += '"';
    return;
  }
  const bool ascii = std::none_of(text.begin() + static_cast<std::ptrdiff_t>(careFrom), text.end(),
                                  [](char c) { return static_cast<unsigned char>(c) >= 0x80; });
  if (!ascii && !isValidUtf8(text)) {
    out += nlohmann::json(text).dump(-1, ' ', false, kReplaceBadUtf8);
    return;
  }
  out += '"';
  std::size_t plainFrom = 0;
  for (std::size_t i = careFrom; i < text.size(); ++i) {
    const auto byte = static_cast<unsigned char>(text[i]);
    if (byte >= 0x20 && byte != '"' && byte != '\\') continue;
    out.append(text, plainFrom, i - plainFrom);
    plainFrom = i + 1;
    switch (byte) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\b':
        out += "\\b";
        break;
      case '\t':
        out += "\\t";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\f':
        out += "\\f";
        break;
      case '\r':
        out += "\\r";
        break;
      default: {
        static constexpr char kHex[] = "0123456789abcdef";
        const char escape[] = {'\\', 'u', '0', '0', kHex[byte >> 4], kHex[byte & 0xF]};
        out.append(escape, sizeof escape);
      }
    }
  }
  out.append(text, plainFrom, text.size() - plainFrom);
  out += '"';
}

void appendJsonNumber(std::string& out, double value) {
  // The serialiser's own steps for a double, without making a JSON value and a string first.
  if (!std::isfinite(value)) {
    out += "null";
    return;
  }
  std::array<char, 64> digits{};
  const char* end = nlohmann::detail::to_chars(digits.data(), digits.data() + digits.size(), value);
  out.append(digits.data(), static_cast<std::size_t>(end - digits.data()));
}

void appendDecimalAsNumber(std::string& out, std::string_view stored) {
  std::string text;
  appendNormalisedDecimal(text, stored);
  double value = 0;
  if (std::from_chars(text.data(), text.data() + text.size(), value).ec != std::errc()) {
    value = std::strtod(text.c_str(), nullptr);  // beyond a double's range: infinite, as strtod has it
  }
  appendJsonNumber(out, value);
}

}  // namespace keldran::http
