#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "domain/decimal_sum.h"

namespace keldran {
namespace {

// The sum one value at a time through Decimal, which the fast path must match exactly.
Decimal exactSum(const std::vector<std::string>& texts) {
  Decimal sum;
  for (const auto& text : texts) sum += Decimal::parse(text).value();
  return sum;
}

TEST(DecimalSumTest, MatchesTheExactSumForEveryShapeOfValue) {
  const std::vector<std::vector<std::string>> cases = {
      {},
      {"0"},
      {"1.5", "-0.5", "2.25"},
      {"-0.0001", "0.0001", "-3"},
      {"0.12345678", "0.00000001", "-0.99999999"},
      {"0.123456789", "1"},                                 // more places than the fast path keeps
      {"999999999999999999", "999999999999999999", "0.5"},  // the largest fast whole parts
      {"12345678901234567890.25", "-1"},                    // whole part beyond it
      {" 7.5 ", "1."},                                      // blanks and a bare point go the exact way
  };
  for (const auto& texts : cases) {
    DecimalSum sum;
    for (const auto& text : texts) sum.add(text);
    EXPECT_EQ(sum.total(), exactSum(texts)) << ::testing::PrintToString(texts);
  }
}

TEST(DecimalSumTest, ManyValuesStayExact) {
  DecimalSum sum;
  std::vector<std::string> texts;
  for (int i = 0; i < 100000; ++i) texts.push_back((i % 3 ? "-" : "") + std::to_string(i) + ".0001");
  for (const auto& text : texts) sum.add(text);
  EXPECT_EQ(sum.total(), exactSum(texts));
}

TEST(DecimalSumTest, RefusesTextThatIsNotADecimal) {
  for (const char* text : {"", "abc", "1e5", "--1", "1.2.3"}) {
    DecimalSum sum;
    EXPECT_THROW(sum.add(text), std::invalid_argument) << text;
  }
}

}  // namespace
}  // namespace keldran
