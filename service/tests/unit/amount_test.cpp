/*
 * Unit-tests parseAmount. It checks which decimal texts are taken and how toString writes them
 * back, and which are refused with which AmountError and which user-facing limit message.
 */
#include "domain/amount.h"

#include <gtest/gtest.h>

namespace keldran {
namespace {

TEST(AmountTest, TakesAmountsExactlyAsGiven) {
  const struct {
    std::string input;
    std::string written;
  } cases[] = {
      {" 1000.50 ", "1000.5"},
      {"+7", "7"},
      {"-0", "0"},
      {"0.00000001", "0.00000001"},
      {"1.000000000", "1"},  // nine places, but the value has none beyond the eighth
      {std::string(31, '9') + ".12345678", std::string(31, '9') + ".12345678"},  // 40 characters
  };
  // Surrounding blanks and a leading plus are dropped, -0 becomes 0 and trailing zeros go. A ninth
  // decimal place of 0 passes because the value keeps at most eight. The longest case is 31 + 1 +
  // 8 = 40 characters, exactly the length limit.
  for (const auto& c : cases) {
    const auto parsed = parseAmount(c.input);
    ASSERT_TRUE(parsed.ok()) << c.input;
    EXPECT_EQ(parsed->toString(), c.written) << c.input;
  }
}

TEST(AmountTest, RefusesWhatWouldBeChangedOrCannotBeRead) {
  const struct {
    std::string input;
    AmountError error;
    std::optional<std::string> problem;
  } cases[] = {
      {"0.000000001", AmountError::TooManyDecimals, "must have at most 8 decimal places"},
      {"65000.123456789", AmountError::TooManyDecimals, "must have at most 8 decimal places"},
      {"-0.000000015", AmountError::TooManyDecimals, "must have at most 8 decimal places"},
      {std::string(41, '1'), AmountError::TooLong, "must be at most 40 characters"},
      {std::string(200000, '9'), AmountError::TooLong, "must be at most 40 characters"},
      {"1e3", AmountError::Malformed, std::nullopt},
      {"NaN", AmountError::Malformed, std::nullopt},
      {"   ", AmountError::Empty, std::nullopt},
  };
  for (const auto& c : cases) {
    const auto parsed = parseAmount(c.input);
    // substr(0, 50) keeps failure messages short for the 200000-character input.
    ASSERT_FALSE(parsed.ok()) << c.input.substr(0, 50);
    EXPECT_EQ(parsed.error(), c.error) << c.input.substr(0, 50);
    // Only the limit errors, TooManyDecimals and TooLong, get a message from amountLimitProblem;
    // Malformed and Empty give nullopt.
    EXPECT_EQ(amountLimitProblem(parsed.error()), c.problem) << c.input.substr(0, 50);
  }
}

}  // namespace
}  // namespace keldran
