/*
 * Text checks and comparison keys for UTF-8 input. caseFoldKey and isValidUtf8 use the
 * hand-written decoder and encoder. The line and emptiness checks walk the text with ICU's U8_NEXT
 * through anyCharacter, which gives a negative value for bad bytes, so each test treats c < 0 on
 * its own. nameKey goes through UTF-16 for ICU's NFKC_Casefold and back.
 */
#include "domain/text.h"

#include <locale.h>
#include <unicode/uchar.h>
#include <unicode/unorm2.h>
#include <unicode/ustring.h>
#include <unicode/utf8.h>
#include <wctype.h>

#include <stdexcept>
#include <vector>

#include "common/text.h"

namespace keldran {
namespace {

// Decodes one UTF-8 sequence starting at text[pos]; advances pos.
char32_t decodeOne(std::string_view text, std::size_t& pos) {
  const auto lead = static_cast<unsigned char>(text[pos++]);
  // There is no validation here. The lead byte sets how many continuation bytes follow, a stray
  // continuation byte reads as itself, and text that ends early returns the bits gathered so far.
  // For example, C3 96 gives (0x03 << 6) | 0x16 = 0xD6.
  int extra = lead >= 0xF0 ? 3 : lead >= 0xE0 ? 2 : lead >= 0xC0 ? 1 : 0;
  char32_t code = extra == 3 ? lead & 0x07 : extra == 2 ? lead & 0x0F : extra == 1 ? lead & 0x1F : lead;
  for (; extra > 0 && pos < text.size(); --extra) code = (code << 6) | (static_cast<unsigned char>(text[pos++]) & 0x3F);
  return code;
}

void encodeOne(char32_t code, std::string& out) {
  // The width follows the range of the code point: 0xD6 becomes C3 96, that is 0xC0 | 0x03 and
  // then 0x80 | 0x16.
  if (code < 0x80) {
    out += static_cast<char>(code);
  } else if (code < 0x800) {
    out += static_cast<char>(0xC0 | (code >> 6));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else if (code < 0x10000) {
    out += static_cast<char>(0xE0 | (code >> 12));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (code >> 18));
    out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  }
}

// The blank Braille pattern draws nothing, yet Unicode counts it a symbol.
constexpr UChar32 kBrailleBlank = 0x2800;

bool isControl(UChar32 c) { return c < 0x20 || (c >= 0x7F && c <= 0x9F); }

bool isLineSeparator(UChar32 c) { return c == 0x2028 || c == 0x2029; }

bool isCombiningMark(UChar32 c) { return (U_GET_GC_MASK(c) & U_GC_M_MASK) != 0; }

// Each character of well-formed UTF-8 text in turn; true as soon as `test` holds.
template <class Test>
bool anyCharacter(std::string_view utf8, Test&& test) {
  const auto* bytes = reinterpret_cast<const uint8_t*>(utf8.data());
  const auto length = static_cast<int32_t>(utf8.size());
  // U8_NEXT moves at past a bad sequence and sets c negative, so the loop always moves forward.
  for (int32_t at = 0; at < length;) {
    UChar32 c = 0;
    U8_NEXT(bytes, at, length, c);
    if (test(c)) return true;
  }
  return false;
}

locale_t unicodeLocale() {
  // The locale is created once. If C.UTF-8 is missing it is null, and caseFoldKey then leaves
  // non-ASCII characters unchanged.
  static const locale_t locale = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(nullptr));
  return locale;
}

}  // namespace

std::size_t characterCount(std::string_view utf8) {
  std::size_t count = 0;
  // Counts the bytes that are not continuation bytes (10xxxxxx): "Öz" is 3 bytes but 2 characters.
  for (char c : utf8) count += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  return count;
}

std::string caseFoldKey(std::string_view utf8) {
  const locale_t locale = unicodeLocale();
  std::string key;
  key.reserve(utf8.size());
  for (std::size_t pos = 0; pos < utf8.size();) {
    const char32_t code = decodeOne(utf8, pos);
    // ASCII is lowered directly and everything else goes through towlower_l, which maps one code
    // point to one, so a character never grows into several.
    if (code < 0x80) {
      key += static_cast<char>(code >= 'A' && code <= 'Z' ? code + ('a' - 'A') : code);
    } else {
      encodeOne(locale ? static_cast<char32_t>(towlower_l(static_cast<wint_t>(code), locale)) : code, key);
    }
  }
  return key;
}

std::string nameKey(std::string_view utf8) {
  UErrorCode status = U_ZERO_ERROR;
  const UNormalizer2* fold = unorm2_getNFKCCasefoldInstance(&status);
  if (U_FAILURE(status)) throw std::runtime_error("the Unicode normalisation data is missing");
  // UTF-16 never needs more units than UTF-8 has bytes, and the one extra unit leaves room for a
  // terminator.
  std::vector<UChar> text(utf8.size() + 1);
  int32_t length = 0;
  u_strFromUTF8(text.data(), static_cast<int32_t>(text.size()), &length, utf8.data(), static_cast<int32_t>(utf8.size()),
                &status);
  // Folding can lengthen text a few times over at most (one character to three).
  std::vector<UChar> folded(static_cast<std::size_t>(length) * 4 + 16);
  const int32_t foldedLength =
      unorm2_normalize(fold, text.data(), length, folded.data(), static_cast<int32_t>(folded.size()), &status);
  // Three UTF-8 bytes per UTF-16 unit is enough for any character, since a surrogate pair of two
  // units becomes four bytes.
  std::string key(static_cast<std::size_t>(foldedLength) * 3 + 1, '\0');
  int32_t keyLength = 0;
  u_strToUTF8(key.data(), static_cast<int32_t>(key.size()), &keyLength, folded.data(), foldedLength, &status);
  // ICU calls do nothing once status holds a failure, so a failure in any of the three calls is
  // reported here.
  if (U_FAILURE(status)) throw std::runtime_error("cannot fold the name " + std::string(u_errorName(status)));
  key.resize(static_cast<std::size_t>(keyLength));
  return key;
}

bool looksEmpty(std::string_view utf8) {
  return !anyCharacter(utf8, [](UChar32 c) {
    // Bad bytes (c < 0) count as invisible, so text made only of invalid bytes looks empty.
    const bool invisible = c < 0 || c == kBrailleBlank || u_isUWhiteSpace(c) || u_iscntrl(c) ||
                           u_charType(c) == U_FORMAT_CHAR || u_hasBinaryProperty(c, UCHAR_DEFAULT_IGNORABLE_CODE_POINT);
    return !invisible;
  });
}

bool hasBidiControl(std::string_view utf8) {
  return anyCharacter(utf8, [](UChar32 c) { return c >= 0 && u_hasBinaryProperty(c, UCHAR_BIDI_CONTROL); });
}

std::optional<std::string> singleLineTextProblem(std::string_view utf8) {
  if (anyCharacter(utf8, [](UChar32 c) { return c >= 0 && isControl(c); }))
    return "must not contain control characters";
  if (anyCharacter(utf8, isLineSeparator)) return "must be a single line";
  if (hasBidiControl(utf8)) return "must not contain bidirectional control characters";
  if (looksEmpty(utf8)) return "must contain a visible character";
  const auto* bytes = reinterpret_cast<const uint8_t*>(utf8.data());
  UChar32 first = 0;
  int32_t at = 0;
  U8_NEXT(bytes, at, static_cast<int32_t>(utf8.size()), first);
  // Only the first character is checked, because a combining mark further on attaches to the
  // character before it.
  if (first >= 0 && isCombiningMark(first)) return "must not start with a combining mark";
  return std::nullopt;
}

bool isValidUtf8(std::string_view text) {
  std::size_t pos = 0;
  while (pos < text.size()) {
    const auto lead = static_cast<unsigned char>(text[pos]);
    // The lead byte fixes the length. C0, C1 and F5 to FF are refused because they could only
    // start overlong or out-of-range sequences.
    const std::size_t length = lead < 0x80                    ? 1
                               : lead >= 0xC2 && lead <= 0xDF ? 2
                               : lead >= 0xE0 && lead <= 0xEF ? 3
                               : lead >= 0xF0 && lead <= 0xF4 ? 4
                                                              : 0;
    if (length == 0 || pos + length > text.size()) return false;
    for (std::size_t i = 1; i < length; ++i)
      if ((static_cast<unsigned char>(text[pos + i]) & 0xC0) != 0x80) return false;
    if (length > 1) {
      std::size_t next = pos;
      const char32_t code = decodeOne(text, next);
      // Overlong forms are refused by the smallest value each length may carry: E0 80 80 decodes
      // to 0, which is below 0x800. Surrogates and values past 0x10FFFF are refused too.
      const char32_t smallest = length == 2 ? 0x80 : length == 3 ? 0x800 : 0x10000;
      if (code < smallest || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return false;
    }
    pos += length;
  }
  return true;
}

bool hasControlCharacter(std::string_view text) {
  for (char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    // Only C0 and DEL are checked. C1 characters take two bytes in UTF-8, so this byte-by-byte
    // check never sees them.
    if (byte < 0x20 || byte == 0x7F) return true;
  }
  return false;
}

std::optional<std::string> percentDecode(std::string_view text, bool plusIsBlank) {
  std::string decoded;
  decoded.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '%') {
      // An escape needs two characters after the %, so "%2" or a trailing "%" returns nothing.
      if (i + 2 >= text.size()) return std::nullopt;
      const int high = common::hexDigitValue(text[i + 1]);
      const int low = common::hexDigitValue(text[i + 2]);
      if (high < 0 || low < 0) return std::nullopt;
      // The byte is high * 16 + low: "%2F" gives 2 * 16 + 15 = 47, the slash.
      decoded += static_cast<char>(high * 16 + low);
      i += 2;
    } else {
      // Only a literal + becomes a blank, so %2B still decodes to a plus even with plusIsBlank.
      decoded += plusIsBlank && text[i] == '+' ? ' ' : text[i];
    }
  }
  return decoded;
}

}  // namespace keldran
