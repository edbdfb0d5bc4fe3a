/*
 * Turns a trade-list page position into opaque lower-case hex text and back. Encoding writes the
 * opening time in decimal, a colon and the id, then hex-encodes each byte. Decoding reverses the
 * hex, splits at the first colon, and rejects any text whose parts break the rules below.
 */
#include "domain/trade_cursor.h"

#include <charconv>

namespace keldran {
namespace {

constexpr std::string_view kHexDigits = "0123456789abcdef";
constexpr std::size_t kMaxIdLength = 64;

// Only pairs of lower-case hex digits decode; an odd length or any other character gives nothing.
std::optional<std::string> fromHex(std::string_view hex) {
  if (hex.size() % 2 != 0) return std::nullopt;
  std::string bytes;
  for (std::size_t i = 0; i < hex.size(); i += 2) {
    const auto high = kHexDigits.find(hex[i]);
    const auto low = kHexDigits.find(hex[i + 1]);
    if (high == std::string_view::npos || low == std::string_view::npos) return std::nullopt;
    bytes.push_back(static_cast<char>(high * 16 + low));
  }
  return bytes;
}

bool isIdCharacter(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || c == '-'; }

}  // namespace

std::string encodeTradeCursor(const TradeCursor& cursor) {
  // Example: openedAt 5 and id "ab" give "5:ab", which becomes "353a6162".
  const std::string plain = std::to_string(cursor.openedAt) + ":" + cursor.id;
  std::string hex;
  for (unsigned char c : plain) {
    hex.push_back(kHexDigits[c >> 4]);
    hex.push_back(kHexDigits[c & 0x0f]);
  }
  return hex;
}

std::optional<TradeCursor> decodeTradeCursor(std::string_view text) {
  const auto plain = fromHex(text);
  if (!plain) return std::nullopt;
  const auto colon = plain->find(':');
  if (colon == std::string::npos) return std::nullopt;
  TradeCursor cursor;
  const char* first = plain->data();
  const char* last = plain->data() + colon;
  const auto [end, error] = std::from_chars(first, last, cursor.openedAt);
  // The whole text before the colon must be the number. With "5x:ab", end stops short of last, so
  // the cursor is rejected.
  if (error != std::errc() || end != last || colon == 0) return std::nullopt;
  cursor.id = plain->substr(colon + 1);
  if (cursor.id.empty() || cursor.id.size() > kMaxIdLength) return std::nullopt;
  for (char c : cursor.id)
    if (!isIdCharacter(c)) return std::nullopt;
  return cursor;
}

}  // namespace keldran
