/*
 * Table-driven tests of the ASCII text helpers. Each case array pairs an input with its expected
 * result, and each failing expectation streams the input so the row can be found. The tables
 * include the bytes just outside the letter ranges, non-ASCII UTF-8 and Latin-1 bytes, and empty
 * strings, since a locale-aware or off-by-one mapping would get these wrong.
 */
#include "common/text.h"

#include <gtest/gtest.h>

#include <string>
#include <tuple>

namespace keldran::common {
namespace {

TEST(AsciiLower, LowersOnlyTheLettersAToZ) {
  const std::pair<std::string, std::string> cases[] = {
      {"Content-Type", "content-type"},
      {"HTTPS://Example.COM:8080", "https://example.com:8080"},
      {"IMAGE.PNG", "image.png"},
      {"@[`{", "@[`{"},                          // the neighbours of A-Z and a-z stay
      {"\xC4\xB0\xC3\x96", "\xC4\xB0\xC3\x96"},  // UTF-8 bytes are not letters here
      {"", ""},
  };
  for (const auto& [text, lower] : cases) EXPECT_EQ(asciiLower(text), lower) << text;
}

TEST(AsciiUpper, RaisesOnlyTheLettersAToZ) {
  const std::pair<std::string, std::string> cases[] = {
      {"btc/usdt", "BTC/USDT"},
      {"MiXeD-1", "MIXED-1"},
      {"@[`{", "@[`{"},                          // the neighbours of A-Z and a-z stay
      {"\xC4\xB1\xC3\xB6", "\xC4\xB1\xC3\xB6"},  // UTF-8 bytes (dotless i, o umlaut) are not letters here
      {"", ""},
  };
  for (const auto& [text, upper] : cases) EXPECT_EQ(asciiUpper(text), upper) << text;
}

TEST(IgnoringCase, ComparesWholeTextsPrefixesAndSuffixes) {
  // Each row checks three functions. For "x" and "", the empty string is both a prefix and a
  // suffix of "x" but not equal to it. "keep-alive " is longer than the text, so it matches none
  // of the three.
  const std::tuple<std::string, std::string, bool, bool, bool> cases[] = {
      // text, other, equal, text starts with other, text ends with other
      {"Content-Length", "content-length", true, true, true},
      {"APP.TAR.GZ", ".tar.gz", false, false, true},
      {"HTTP://host", "http://", false, true, false},
      {"keep-alive", "keep-alive ", false, false, false},
      {"x", "", false, true, true},
      {"", "", true, true, true},
      {"\xC4", "\xE4", false, false, false},  // Latin-1 Ä and ä are bytes, not letters
      {"[", "{", false, false, false},        // a difference of 0x20 outside the letters
  };
  for (const auto& [text, other, equal, starts, ends] : cases) {
    EXPECT_EQ(equalsIgnoringCase(text, other), equal) << text << " = " << other;
    // Each equality is also checked with the arguments swapped, because case-insensitive equality
    // must be symmetric.
    EXPECT_EQ(equalsIgnoringCase(other, text), equal) << other << " = " << text;
    EXPECT_EQ(startsWithIgnoringCase(text, other), starts) << text << " starts with " << other;
    EXPECT_EQ(endsWithIgnoringCase(text, other), ends) << text << " ends with " << other;
  }
}

TEST(TrimSpace, DropsWhiteSpaceAtBothEndsOnly) {
  // Both all-blank text and empty text come back as an empty view.
  const std::pair<std::string, std::string> cases[] = {
      {"  http://example.test/m.json \n", "http://example.test/m.json"},
      {"\t\v\f\r a b \r\n", "a b"},
      {"   ", ""},
      {"", ""},
      {"x", "x"},
      {"\xC2\xA0x", "\xC2\xA0x"},  // a no-break space is not trimmed
  };
  for (const auto& [text, trimmed] : cases) EXPECT_EQ(trimSpace(text), trimmed) << text;
}

TEST(HexDigitValue, ReadsBothCasesAndRefusesTheNeighbours) {
  // '/' and ':' lie just outside '0'-'9', '@' and 'G' just outside 'A'-'F', and '`' and 'g' just
  // outside 'a'-'f'. '\xff' is a negative char wherever char is signed.
  const std::pair<char, int> cases[] = {
      {'0', 0},  {'9', 9},  {'a', 10}, {'f', 15}, {'A', 10}, {'F', 15},  {'/', -1},    {':', -1},
      {'@', -1}, {'G', -1}, {'`', -1}, {'g', -1}, {' ', -1}, {'\0', -1}, {'\xff', -1},
  };
  // int(digit) prints the byte as a number, because '\0' and '\xff' would not show up as readable
  // characters.
  for (const auto& [digit, value] : cases) EXPECT_EQ(hexDigitValue(digit), value) << int(digit);
}

TEST(LastPathElement, SplitsAtTheLastSeparator) {
  using enum TrailingSeparators;
  // "x.zip?sig=1" shows that no query is stripped, and "dir\\win.csv" splits only when the
  // backslash is one of the separators.
  const std::tuple<std::string, std::string, TrailingSeparators, std::string> cases[] = {
      {"downloads/app.tar.gz", "/", Kept, "app.tar.gz"},
      {"app.zip", "/", Kept, "app.zip"},
      {"folder/", "/", Kept, ""},
      {"folder/", "/", Ignored, "folder"},
      {"https://dl.example/a/b//", "/", Ignored, "b"},
      {"///", "/", Ignored, ""},
      {"/", "/", Kept, ""},
      {"", "/", Ignored, ""},
      {"dir\\win.csv", "/", Kept, "dir\\win.csv"},
      {"dir\\win.csv", "/\\", Kept, "win.csv"},
      {"a/b\\c/d", "/\\", Kept, "d"},
      {"x.zip?sig=1", "/", Ignored, "x.zip?sig=1"},
  };
  for (const auto& [path, separators, trailing, element] : cases) {
    EXPECT_EQ(lastPathElement(path, separators, trailing), element) << path;
  }
}

}  // namespace
}  // namespace keldran::common
