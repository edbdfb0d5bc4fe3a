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

TEST(DecimalSumTest, TermsOfAnyDecimalMatchTheExactSum) {
  const auto d = [](const char* text) { return Decimal::parse(text).value(); };
  const Decimal third = Decimal(1) / Decimal(3);
  const Decimal huge = d("999999999999999999999999999999.5");  // beyond 128 bits once scaled
  const std::vector<std::vector<Decimal>> cases = {
      {},
      {third, third, third},
      {huge, -huge, Decimal(1)},
      {d("0.00000001"), d("-2.5"), d("0")},
      {d("0.000000001"), d("0.000000009")},  // more places than the fast path keeps
      {d("-123456789012345678.12345678"), d("123456789012345678.12345678"), d("1")},
  };
  for (const auto& values : cases) {
    DecimalSum sum;
    Decimal exact;
    for (const Decimal& value : values) {
      sum.add(DecimalSum::Term(value));
      exact += value;
    }
    sum.add("1.25");  // text and terms in one sum
    EXPECT_EQ(sum.total(), exact + d("1.25")) << ::testing::PrintToString(values.size());
  }
}

TEST(DecimalSumTest, ManyValuesStayExact) {
  DecimalSum sum;
  std::vector<std::string> texts;
  texts.reserve(100000);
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
