#pragma once

#include <boost/multiprecision/cpp_int.hpp>

#include <compare>
#include <optional>
#include <string>
#include <string_view>

#include "common/result.h"

namespace keldran {

enum class DecimalError {
  Empty,      // nothing but blanks
  Malformed,  // anything but [sign] digits [. digits]: exponents, letters, two points
  TooLong     // more than Decimal::kMaxTextLength characters
};

// An exact decimal number for money, prices and quantities. Sums, differences,
// products and quotients are exact (a rational number underneath); rounding
// happens only when a value is written out.
class Decimal {
 public:
  static constexpr int kMaxDecimals = 8;
  // Far above any amount, stored figure or total, and short enough to read at once:
  // reading costs time growing with the square of the length (the rational's
  // normalisation), so a number of many thousand digits would hold a worker for minutes.
  static constexpr std::size_t kMaxTextLength = 200;

  Decimal() = default;
  explicit Decimal(long long whole) : value_(whole) {}

  // Reads plain decimal text such as "65000", "-0.1" or " 1000.50 " (blanks around
  // are ignored). Exponents, thousands separators, other text and more than
  // kMaxTextLength characters are refused.
  static common::Result<Decimal, DecimalError> parse(std::string_view text);

  // Plain decimal text rounded half away from zero to `decimals` places, without
  // exponent or trailing zeros: 1000.50 gives "1000.5", -0.000000004 gives "0".
  std::string toString(int decimals = kMaxDecimals) const;
  Decimal rounded(int decimals = kMaxDecimals) const;
  // The nearest double to the value rounded to `decimals` places: 1/3 with 4 gives 0.3333.
  double toNumber(int decimals = kMaxDecimals) const;

  // The value times 10^decimals when that is a whole number within ±2^86 (so that a sum
  // of a trillion of them still fits 128 bits), else none.
  std::optional<__int128> scaledExactly(int decimals) const;
  // `scaled` ÷ 10^decimals.
  static Decimal fromScaled(__int128 scaled, int decimals);

  int sign() const { return value_.sign(); }
  Decimal abs() const { return sign() < 0 ? -*this : *this; }

  Decimal operator-() const { return Decimal(-value_); }
  Decimal& operator+=(const Decimal& other);
  Decimal& operator-=(const Decimal& other);
  Decimal& operator*=(const Decimal& other);
  // Precondition: other is not zero.
  Decimal& operator/=(const Decimal& other);

  friend Decimal operator+(Decimal a, const Decimal& b) { return a += b; }
  friend Decimal operator-(Decimal a, const Decimal& b) { return a -= b; }
  friend Decimal operator*(Decimal a, const Decimal& b) { return a *= b; }
  friend Decimal operator/(Decimal a, const Decimal& b) { return a /= b; }
  friend bool operator==(const Decimal& a, const Decimal& b) { return a.value_ == b.value_; }
  friend std::strong_ordering operator<=>(const Decimal& a, const Decimal& b);

 private:
  using Rational = boost::multiprecision::cpp_rational;
  explicit Decimal(Rational value) : value_(std::move(value)) {}
  boost::multiprecision::cpp_int scaledWhole(int decimals) const;

  Rational value_;
};

// Appends the text Decimal::parse(text)->toString() gives, for stored decimals on their
// way to a reply: text with at most kMaxDecimals places is only trimmed of blanks, signs
// and zeros that do not count, without building the exact value. Throws
// std::invalid_argument for text that is not a decimal.
void appendNormalisedDecimal(std::string& out, std::string_view text);

}  // namespace keldran
