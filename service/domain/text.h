#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace keldran {

// `text` without white space at either end.
std::string trimmed(std::string_view text);

// Number of characters (Unicode code points) of UTF-8 text; the JSON parser has
// already refused invalid UTF-8, so every lead byte starts one character.
std::size_t characterCount(std::string_view utf8);

// A comparison key for names that differ only in letter case: every character
// lower-cased by the Unicode tables ("Öfke" and "öFKE" give the same key).
std::string caseFoldKey(std::string_view utf8);

// True when the bytes are well-formed UTF-8 (no stray, overlong or surrogate sequences).
bool isValidUtf8(std::string_view text);

// True when the text holds a control character (U+0000–U+001F or U+007F).
bool hasControlCharacter(std::string_view text);

// Percent-decoding of URL text ("%2F" gives "/"; with plusIsBlank "+" gives a
// blank, as in query values); nothing for a broken escape.
std::optional<std::string> percentDecode(std::string_view text, bool plusIsBlank);

}  // namespace keldran
