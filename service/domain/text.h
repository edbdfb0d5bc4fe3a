#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace keldran {

// Number of characters (Unicode code points) of UTF-8 text; the JSON parser has
// already refused invalid UTF-8, so every lead byte starts one character.
std::size_t characterCount(std::string_view utf8);

// A comparison key for names that differ only in letter case: every character
// lower-cased by the Unicode tables ("Öfke" and "öFKE" give the same key).
std::string caseFoldKey(std::string_view utf8);

// A comparison key for names that a reader takes for the same: Unicode
// compatibility forms folded ("ＣＡＬＭ" gives "calm"), letter case folded and
// invisible characters dropped (NFKC_Casefold).
std::string nameKey(std::string_view utf8);

// True when nothing of the text would show: it is empty or holds only blanks,
// format characters (U+200B, U+2060, ...), the blank Braille pattern (U+2800) and
// other invisible characters.
bool looksEmpty(std::string_view utf8);

// True when the text holds a bidirectional control (U+202A–U+202E, U+2066–U+2069,
// U+200E, U+200F, U+061C), which can make a name read as something else.
bool hasBidiControl(std::string_view utf8);

// The rule for every text shown on one line (names, symbols, exchanges, titles): the
// problem with it, or nothing. Refused: control characters (C0, DEL and C1, such as
// NEL), line and paragraph separators, bidirectional controls, text that shows
// nothing (see looksEmpty) and text that starts with a combining mark.
std::optional<std::string> singleLineTextProblem(std::string_view utf8);

// True when the bytes are well-formed UTF-8 (no stray, overlong or surrogate sequences).
bool isValidUtf8(std::string_view text);

// True when the text holds a control character (U+0000–U+001F or U+007F).
bool hasControlCharacter(std::string_view text);

// Percent-decoding of URL text ("%2F" gives "/"; with plusIsBlank "+" gives a
// blank, as in query values); nothing for a broken escape.
std::optional<std::string> percentDecode(std::string_view text, bool plusIsBlank);

}  // namespace keldran
