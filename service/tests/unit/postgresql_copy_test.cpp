/*
 * Tests that copyText writes values in PostgreSQL's COPY text format. Values are separated by tabs
 * and each row ends with a newline. A missing value is written as \N. Backslash, tab, newline and
 * carriage return are escaped with a backslash. The first argument is the number of columns per
 * row.
 */
#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

#include "storage/postgresql_copy.h"

namespace keldran::storage {
namespace {

TEST(PostgresqlCopyTest, WritesEachValueSoThatTheServerReadsItBackAsItWas) {
  // Expected rows are written without their newline. Literal text "\N" gets its backslash doubled,
  // so it cannot be read back as null. A NUL ends the text, as it would in a bound C string.
  const std::vector<std::tuple<const char*, BoundValue, std::string>> cases = {
      {"plain text", textValue("BTC/USDT"), "BTC/USDT"},
      {"nothing", textValue(std::nullopt), "\\N"},
      {"the text \\N", textValue("\\N"), "\\\\N"},
      {"an empty text", textValue(""), ""},
      {"separators", textValue("a\tb\nc\rd"), "a\\tb\\nc\\rd"},
      {"backslashes", textValue("C:\\x\\\\"), "C:\\\\x\\\\\\\\"},
      {"non-ASCII", textValue("Satır ✓"), "Satır ✓"},
      {"a NUL, where a bound text ends", textValue(std::string_view("ab\0cd", 5)), "ab"},
      {"a whole number", wholeValue(-1700000000123), "-1700000000123"},
      {"no number", wholeValue(std::nullopt), "\\N"},
  };
  // A one-column row is the value followed by a single "\n".
  for (const auto& [name, value, written] : cases) EXPECT_EQ(copyText(1, {value}), written + "\n") << name;
}

TEST(PostgresqlCopyTest, SeparatesValuesByTabsAndRowsByLines) {
  // Two columns with four values give two rows: "a", 1 and then null, "b".
  EXPECT_EQ(copyText(2, {textValue("a"), wholeValue(1), textValue(std::nullopt), textValue("b")}), "a\t1\n\\N\tb\n");
}

}  // namespace
}  // namespace keldran::storage
