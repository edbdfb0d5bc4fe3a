// The pieces replies are written from directly must give exactly the text of the
// slower way they replace: the exact decimal's toString, date's formatting and the
// JSON serialiser.
#include <date/date.h>
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "domain/decimal.h"
#include "domain/instant.h"
#include "http/json_text.h"

namespace keldran {
namespace {

TEST(ReplyTextTest, StoredDecimalsAreWrittenAsTheExactDecimalWritesThem) {
  // The cases cover surrounding spaces, signed zeros, a bare leading or trailing point, padding
  // zeros, and digits past the eighth fractional place. Each one must come out exactly as parsing
  // then toString writes it.
  const std::string_view cases[] = {"65000",
                                    "0",
                                    "-0",
                                    "+0.000",
                                    "1000.50",
                                    " 1000.50 ",
                                    "0.1",
                                    "-0.25",
                                    "+7",
                                    ".5",
                                    "-.5",
                                    "5.",
                                    "000123.4500",
                                    "-00.10",
                                    "0.00000001",
                                    "-0.00000001",
                                    "0.12345678",
                                    "0.000000015",
                                    "-0.000000015",
                                    "0.000000004",
                                    "1.999999999",
                                    "123456789012345678901234567890.12345678",
                                    "-99999999999999999999.99999999",
                                    "140.00000000"};
  for (const std::string_view text : cases) {
    // Starting from "x" checks that the function appends to the text instead of replacing it.
    std::string written = "x";
    appendNormalisedDecimal(written, text);
    EXPECT_EQ(written, "x" + Decimal::parse(text).value().toString()) << text;
  }
  // Empty text, letters, exponents, a second point, a lone point or sign, doubled signs and comma
  // separators must all throw std::invalid_argument.
  for (const std::string_view text : {"", "abc", "1e5", "1.2.3", ".", "-", "--1", "1,5"}) {
    std::string written;
    EXPECT_THROW(appendNormalisedDecimal(written, text), std::invalid_argument) << text;
  }
}

TEST(ReplyTextTest, InstantsAreWrittenAsDateFormatsThem) {
  // Expected text comes from date::format("%FT%TZ") on a millisecond sys_time, so every instant
  // carries three fractional digits. The cases reach before the epoch, before year 0 and past
  // four-digit years.
  const EpochMillis cases[] = {0,
                               1,
                               -1,
                               999,
                               1782640800000,    // 2026-06-28T10:00:00.000Z
                               1782691199999,    // the last millisecond of a day
                               951782400000,     // 2000-02-29, a leap day
                               -62167219200000,  // 0000-01-01
                               -62135596800001,  // the last millisecond of year 0
                               -30610224000000,  // 1000-01-01
                               253402300799999,  // 9999-12-31T23:59:59.999Z
                               253402300800000,  // 10000-01-01, written by date itself
                               -62167219200001,  // the year before 0
                               -86400000 * 365LL - 7};
  // In the last case, 1969 has no leap day, so 365 days before the epoch is 1969-01-01. Seven
  // milliseconds earlier gives 1968-12-31T23:59:59.993Z.
  for (const EpochMillis instant : cases) {
    const date::sys_time<std::chrono::milliseconds> time{std::chrono::milliseconds(instant)};
    EXPECT_EQ(formatInstant(instant), date::format("%FT%TZ", time)) << instant;
  }
}

TEST(ReplyTextTest, StringsAreWrittenAsTheJsonSerialiserWritesThem) {
  // The cases are quotes, backslash and slash, every short escape, a NUL, other control bytes,
  // multi-byte characters, and several kinds of broken UTF-8: a stray byte, a cut sequence, an
  // overlong form, a surrogate, and a lone continuation byte.
  const std::string cases[] = {"",
                               "BTC/USDT",
                               "say \"hi\" \\ bye /",
                               "line\nbreak\ttab\rreturn\bback\ffeed",
                               std::string("nul\0byte", 8),
                               "\x01\x1f\x7f",
                               "Öfke ve açgözlülük 📈",
                               "\xff stray",
                               "cut \xe2\x82",
                               "overlong \xc0\xaf",
                               "surrogate \xed\xa0\x80",
                               "mixed é \x80 end"};
  for (const std::string& text : cases) {
    // The leading "[" checks that appendJsonString appends, quotes included.
    std::string written = "[";
    http::appendJsonString(written, text);
    const std::string expected =
        "[" + nlohmann::json(text).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    EXPECT_EQ(written, expected) << text;
  }
}

// Leverage and R-multiples go out as numbers: the double nearest to the stored decimal,
// written as the serialiser writes it (a decimal past a double's range is infinite: null).
TEST(ReplyTextTest, StoredDecimalsAsNumbersAreTheSerialisersNearestDouble) {
  const std::string beyondDoubles(400, '9');
  const std::string_view cases[] = {
      "0",           "-0",          "+0.000",       "2",
      "-1.5",        "0.1",         "1000.50",      " 3.25 ",
      ".5",          "-00.10",      "0.00000001",   "-2.33333333",
      "0.000000015", "1.999999999", "140.00000000", "123456789012345678901234567890.12345678",
      beyondDoubles, "1e5",         "12.3.4",       "abc"};
  for (const std::string_view text : cases) {
    std::string written = "[", normalised;
    // appendNormalisedDecimal decides what counts as valid text. Whatever it rejects,
    // appendDecimalAsNumber must reject too. Otherwise the expected number is strtod of the
    // normalised text, dumped by the serialiser.
    try {
      appendNormalisedDecimal(normalised, text);
    } catch (const std::invalid_argument&) {
      EXPECT_THROW(http::appendDecimalAsNumber(written, text), std::invalid_argument) << text;
      continue;
    }
    http::appendDecimalAsNumber(written, text);
    EXPECT_EQ(written, "[" + nlohmann::json(std::strtod(normalised.c_str(), nullptr)).dump()) << text;
  }
  // appendJsonNumber is checked on its own against the serialiser at the edges: near the largest
  // magnitude, negative zero, the smallest subnormal, a sum that is not exactly 0.3, and very
  // large and very small magnitudes.
  for (const double value : {1e308, -0.0, 5e-324, 0.1 + 0.2, 1e21, 1e-7, 123456789.0}) {
    std::string written;
    http::appendJsonNumber(written, value);
    EXPECT_EQ(written, nlohmann::json(value).dump()) << value;
  }
}

}  // namespace
}  // namespace keldran
