#pragma once

#include <boost/multiprecision/cpp_int.hpp>

#include <compare>
#include <string>
#include <string_view>

#include "common/result.h"

namespace keldran {

enum class DecimalError {
  Empty,     // nothing but blanks
  Malformed  // anything but [sign] digits [. digits]: exponents, letters, two points
};

// An exact decimal number for money, prices and quantities. Sums, differences,
// products and quotients are exact (a rational number underneath); rounding
// happens only when a value is written out.
class Decimal {
 public:
  static constexpr int kMaxDecimals = 8;

  Decimal() = default;
  explicit Decimal(long long whole) : value_(whole) {}

  // Reads plain decimal text such as "65000", "-0.1" or " 1000.50 " (blanks around
  // are ignored). Exponents, thousands separators and other text are refused.
  static common::Result<Decimal, DecimalError> parse(std::string_view text);

  // Plain decimal text rounded half away from zero to `decimals` places, without
  // exponent or trailing zeros: 1000.50 gives "1000.5", -0.000000004 gives "0".
  std::string toString(int decimals = kMaxDecimals) const;
  Decimal rounded(int decimals = kMaxDecimals) const;
  // The nearest double to the value rounded to `decimals` places: 1/3 with 4 gives 0.3333.
  double toNumber(int decimals = kMaxDecimals) const;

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
