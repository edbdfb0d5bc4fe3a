#include "domain/decimal.h"

#include <cctype>

namespace keldran {
namespace {

using boost::multiprecision::cpp_int;

std::string_view trimBlanks(std::string_view text) {
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front()))) text.remove_prefix(1);
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) text.remove_suffix(1);
  return text;
}

cpp_int magnitudeOf(const cpp_int& value) { return value.sign() < 0 ? cpp_int(-value) : value; }

bool isDigit(char c) { return c >= '0' && c <= '9'; }

cpp_int powerOfTen(int exponent) {
  cpp_int result = 1;
  for (int i = 0; i < exponent; ++i) result *= 10;
  return result;
}

}  // namespace

Result<Decimal, DecimalError> Decimal::parse(std::string_view text) {
  text = trimBlanks(text);
  if (text.empty()) return fail(DecimalError::Empty);
  bool negative = false;
  if (text.front() == '+' || text.front() == '-') {
    negative = text.front() == '-';
    text.remove_prefix(1);
  }
  cpp_int digits = 0;
  int fractionDigits = 0;
  bool seenPoint = false;
  bool seenDigit = false;
  for (char c : text) {
    if (c == '.' && !seenPoint) {
      seenPoint = true;
    } else if (isDigit(c)) {
      digits = digits * 10 + (c - '0');
      seenDigit = true;
      if (seenPoint) ++fractionDigits;
    } else {
      return fail(DecimalError::Malformed);
    }
  }
  if (!seenDigit) return fail(DecimalError::Malformed);
  Rational value(digits, powerOfTen(fractionDigits));
  return Decimal(negative ? Rational(-value) : value);
}

Decimal Decimal::rounded(int decimals) const {
  const cpp_int scale = powerOfTen(decimals);
  const Rational scaled = value_ * Rational(scale);
  const cpp_int& num = boost::multiprecision::numerator(scaled);
  const cpp_int& den = boost::multiprecision::denominator(scaled);
  cpp_int whole = num / den;  // truncates toward zero
  const cpp_int remainder = num % den;
  if (remainder != 0 && 2 * magnitudeOf(remainder) >= den) whole += num.sign();
  return Decimal(Rational(whole, scale));
}

std::string Decimal::toString(int decimals) const {
  const Rational value = rounded(decimals).value_;
  const Rational scaledValue = value * powerOfTen(decimals);
  const cpp_int scaled = boost::multiprecision::numerator(scaledValue);
  std::string digits = magnitudeOf(scaled).str();
  if (static_cast<int>(digits.size()) <= decimals) digits.insert(0, decimals + 1 - digits.size(), '0');
  std::string whole = digits.substr(0, digits.size() - decimals);
  std::string fraction = digits.substr(digits.size() - decimals);
  while (!fraction.empty() && fraction.back() == '0') fraction.pop_back();
  std::string text = scaled.sign() < 0 ? "-" + whole : whole;
  if (!fraction.empty()) text += "." + fraction;
  return text;
}

double Decimal::toDouble() const { return value_.convert_to<double>(); }

Decimal& Decimal::operator+=(const Decimal& other) {
  value_ += other.value_;
  return *this;
}

Decimal& Decimal::operator-=(const Decimal& other) {
  value_ -= other.value_;
  return *this;
}

Decimal& Decimal::operator*=(const Decimal& other) {
  value_ *= other.value_;
  return *this;
}

Decimal& Decimal::operator/=(const Decimal& other) {
  value_ /= other.value_;
  return *this;
}

std::strong_ordering operator<=>(const Decimal& a, const Decimal& b) {
  if (a.value_ < b.value_) return std::strong_ordering::less;
  if (a.value_ > b.value_) return std::strong_ordering::greater;
  return std::strong_ordering::equal;
}

}  // namespace keldran
