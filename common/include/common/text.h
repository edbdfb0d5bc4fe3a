#pragma once

#include <string>
#include <string_view>

namespace keldran::common {

// Letters A-Z lowered and nothing else, whatever the process locale: protocol names,
// header names and file extensions are ASCII, and a locale's own rules (such as the
// Turkish dotless i) must not change how they compare.
char asciiLower(char c);
std::string asciiLower(std::string_view text);
// Letters a-z raised and nothing else, for the same reason.
std::string asciiUpper(std::string_view text);

bool equalsIgnoringCase(std::string_view a, std::string_view b);
bool startsWithIgnoringCase(std::string_view text, std::string_view prefix);
bool endsWithIgnoringCase(std::string_view text, std::string_view suffix);

// The text without white space (space, tab, line breaks, vertical tab, form feed) at either end.
std::string_view trimSpace(std::string_view text);

// The value of a hexadecimal digit of either case, -1 for any other character.
int hexDigitValue(char c);

enum class TrailingSeparators { Kept, Ignored };

// The text after the last of `separators` in `path`, all of it when none occurs. With
// trailing separators ignored, "a/b/" gives "b"; kept, it gives "".
std::string_view lastPathElement(std::string_view path, std::string_view separators, TrailingSeparators trailing);

}  // namespace keldran::common
