/*
 * Tests Decimal. It covers parsing text into an exact value, writing it back normalised and
 * rounded to eight places, and refusing non-decimal text with a distinct error. It also covers the
 * bound on text length, arithmetic that rounds only when written, and comparisons and conversions
 * to double. dec() is the shared helper that parses and unwraps each input expected to be valid.
 */
#include "domain/decimal.h"

#include <gtest/gtest.h>

#include <string>

namespace keldran {
namespace {

// value() on a failed parse stops the test, so dec is only for text that must parse.
Decimal dec(std::string_view text) { return Decimal::parse(text).value(); }

TEST(DecimalTest, ParsesAndWritesPlainNormalisedText) {
  // Writing rounds half away from zero at eight places: 0.000000015 becomes 0.00000002 and its
  // negative -0.00000002. A value of 0.000000004 of either sign rounds to 0 and loses its sign.
  const struct {
    std::string_view input;
    std::string_view written;
  } cases[] = {
      {"65000", "65000"},
      {" 1000.50 ", "1000.5"},
      {"0.1", "0.1"},
      {"-0.25", "-0.25"},
      {"+7", "7"},
      {".5", "0.5"},
      {"5.", "5"},
      {"000123.4500", "123.45"},
      {"-0", "0"},
      {"0.000000015", "0.00000002"},
      {"-0.000000015", "-0.00000002"},
      {"0.000000014999", "0.00000001"},
      {"0.000000004", "0"},
      {"-0.000000004", "0"},
      {"123456789012345678901234567890.12345678", "123456789012345678901234567890.12345678"},
  };
  for (const auto& c : cases) EXPECT_EQ(dec(c.input).toString(), c.written) << c.input;
}

TEST(DecimalTest, RefusesTextThatIsNotAPlainDecimal) {
  const struct {
    std::string_view input;
    DecimalError error;
  } cases[] = {
      {"", DecimalError::Empty},          {"   ", DecimalError::Empty},     {"1e5", DecimalError::Malformed},
      {"1E-3", DecimalError::Malformed},  {"abc", DecimalError::Malformed}, {"1.2.3", DecimalError::Malformed},
      {"1,000", DecimalError::Malformed}, {".", DecimalError::Malformed},   {"-", DecimalError::Malformed},
      {"1 000", DecimalError::Malformed}, {"NaN", DecimalError::Malformed}, {"--1", DecimalError::Malformed},
  };
  // ok() is asserted before error() is read, so text that parses unexpectedly ends the test
  // instead of reading an error that is not there.
  for (const auto& c : cases) {
    const auto parsed = Decimal::parse(c.input);
    ASSERT_FALSE(parsed.ok()) << c.input;
    EXPECT_EQ(parsed.error(), c.error) << c.input;
  }
}

// Reading costs time growing with the square of the length: a number of 100,000
// digits would hold a worker for minutes, so the length is bounded before reading.
TEST(DecimalTest, ReadsUpToItsLengthLimitAndRefusesLongerText) {
  // The nine characters are the point and eight places, so the text is exactly kMaxTextLength.
  // Blanks around it below do not count toward the limit, while one more digit or a sign does.
  const std::string longest = std::string(Decimal::kMaxTextLength - 9, '9') + ".12345678";
  ASSERT_EQ(longest.size(), Decimal::kMaxTextLength);
  EXPECT_EQ(dec(longest).toString(), longest);
  EXPECT_EQ(dec("  " + longest + "\t").toString(), longest);
  for (const std::string& input : {"1" + longest, "-" + longest, std::string(100000, '7')}) {
    const auto parsed = Decimal::parse(input);
    ASSERT_FALSE(parsed.ok()) << input.size();
    EXPECT_EQ(parsed.error(), DecimalError::TooLong) << input.size();
  }
}

TEST(DecimalTest, ArithmeticIsExactUntilWritten) {
  // 0.1 + 0.2 is 0.3 exactly; binary floating point would not give that.
  EXPECT_EQ(dec("0.1") + dec("0.2"), dec("0.3"));
  EXPECT_EQ((dec("65000") * dec("0.1")).toString(), "6500");
  EXPECT_EQ((dec("100") - dec("100.00000001")).toString(), "-0.00000001");
  // 1/3 * 3 is 1 again because nothing was rounded in between.
  EXPECT_EQ(dec("1") / dec("3") * dec("3"), dec("1"));
  // Quotients are written rounded to eight places by default: 300 ÷ 33 is 9.090909…, and 2 ÷ 3
  // rounds up to 0.66666667 with the sign kept for -2 ÷ 3. toString(4) takes four places instead.
  EXPECT_EQ((dec("300") / dec("33")).toString(), "9.09090909");
  EXPECT_EQ((dec("2") / dec("3")).toString(), "0.66666667");
  EXPECT_EQ((dec("-2") / dec("3")).toString(), "-0.66666667");
  EXPECT_EQ((dec("1") / dec("3")).toString(4), "0.3333");
}

TEST(DecimalTest, SumsWithZeroOnEitherSideKeepTheExactValue) {
  const Decimal third = dec("1") / dec("3");
  struct Case {
    const char* name;
    Decimal result, expected;
  };
  for (const auto& [name, result, expected] : {
           Case{"zero plus a third", Decimal() + third, third},
           Case{"a third plus zero", third + dec("0.000"), third},
           Case{"zero minus a third", Decimal() - third, -third},
           Case{"a third minus zero", third - Decimal(), third},
           Case{"zero minus zero", Decimal() - dec("-0"), Decimal()},
           Case{"back to zero", third + third - third - third, Decimal()},
       }) {
    EXPECT_EQ(result, expected) << name;
    // A third has no finite decimal form, so multiplying by 3 shows whether zero on either side
    // kept the exact value or a rounded one.
    EXPECT_EQ(result * dec("3"), expected * dec("3")) << name;
  }
}

TEST(DecimalTest, ComparesByValue) {
  EXPECT_EQ(dec("1.50"), dec("1.5"));
  EXPECT_LT(dec("-2"), dec("-1.99999999"));
  EXPECT_GT(dec("0.00000001"), Decimal());
  EXPECT_EQ(dec("-3").abs(), dec("3"));
  EXPECT_EQ(dec("-0.5").sign(), -1);
  EXPECT_EQ(dec("0.000").sign(), 0);
  EXPECT_EQ(dec("-12.25").toNumber(), -12.25);
  // toNumber rounds like toString, eight places unless given: 0.00005 at four places rounds up to
  // 0.0001.
  EXPECT_EQ((dec("1") / dec("3")).toNumber(4), 0.3333);
  EXPECT_EQ((dec("-2") / dec("3")).toNumber(), -0.66666667);
  EXPECT_EQ(dec("0.00005").toNumber(4), 0.0001);
}

}  // namespace
}  // namespace keldran
