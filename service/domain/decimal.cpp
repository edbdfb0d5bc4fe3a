/*
 * Implements Decimal on an exact boost rational. parse reads a sign, digits and one point into an
 * integer over a power of ten, and the rational keeps that fraction reduced. Output goes through
 * scaledWhole, which rounds the value times 10^decimals half away from zero, and toString, rounded
 * and toNumber all build on it. Arithmetic stays exact, with addition and subtraction skipping
 * work on zero operands. appendNormalisedDecimal is a shortcut for stored text that only needs
 * stripping.
 */
#include "domain/decimal.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <stdexcept>
#include <vector>

#include "common/text.h"

namespace keldran {
namespace {

using boost::multiprecision::cpp_int;

cpp_int magnitudeOf(const cpp_int& value) { return value.sign() < 0 ? cpp_int(-value) : value; }

bool isDigit(char c) { return c >= '0' && c <= '9'; }

cpp_int computePowerOfTen(int exponent) {
  cpp_int result = 1;
  for (int i = 0; i < exponent; ++i) result *= 10;
  return result;
}

// Money has few decimals: the common powers are made once.
cpp_int powerOfTen(int exponent) {
  // The table is built on the first call and kept. Exponents 0 to 40 come from it, and larger ones
  // are computed on each call.
  static const std::vector<cpp_int> table = [] {
    std::vector<cpp_int> powers;
    for (int i = 0; i <= 40; ++i) powers.push_back(computePowerOfTen(i));
    return powers;
  }();
  if (exponent < static_cast<int>(table.size())) return table[static_cast<std::size_t>(exponent)];
  return computePowerOfTen(exponent);
}

}  // namespace

common::Result<Decimal, DecimalError> Decimal::parse(std::string_view text) {
  text = common::trimSpace(text);
  if (text.empty()) return common::fail(DecimalError::Empty);
  if (text.size() > kMaxTextLength) return common::fail(DecimalError::TooLong);
  bool negative = false;
  // At most one sign is taken; a second sign is neither digit nor point, so it is refused.
  if (text.front() == '+' || text.front() == '-') {
    negative = text.front() == '-';
    text.remove_prefix(1);
  }
  // Digits gather in a machine word first; only long numbers need the big integer.
  constexpr unsigned long long kWordLimit = 100000000000000000ULL;  // 10^17
  cpp_int digits = 0;
  unsigned long long word = 0;
  unsigned long long wordScale = 1;
  int fractionDigits = 0;
  bool seenPoint = false;
  bool seenDigit = false;
  for (char c : text) {
    if (c == '.' && !seenPoint) {
      seenPoint = true;
    } else if (isDigit(c)) {
      word = word * 10 + static_cast<unsigned long long>(c - '0');
      wordScale *= 10;
      // After 18 digits wordScale reaches 10^18 and the word moves into the big integer, so the
      // word stays below 10^18 and fits 64 bits.
      if (wordScale > kWordLimit) {
        digits = digits * wordScale + word;
        word = 0;
        wordScale = 1;
      }
      seenDigit = true;
      if (seenPoint) ++fractionDigits;
    } else {
      return common::fail(DecimalError::Malformed);
    }
  }
  // Text with no digits, such as "." or "-", is refused; "5." and ".5" are read.
  if (!seenDigit) return common::fail(DecimalError::Malformed);
  digits = digits * wordScale + word;
  // "1000.50" gives digits 100050 over 10^2, which the rational holds reduced as 2001/2.
  Rational value(digits, powerOfTen(fractionDigits));
  return Decimal(negative ? Rational(-value) : value);
}

// The value times 10^decimals, rounded half away from zero to a whole number.
cpp_int Decimal::scaledWhole(int decimals) const {
  const cpp_int& num = boost::multiprecision::numerator(value_);
  const cpp_int& den = boost::multiprecision::denominator(value_);
  const cpp_int scaledNum = num * powerOfTen(decimals);
  cpp_int whole = scaledNum / den;  // truncates toward zero
  const cpp_int remainder = scaledNum % den;
  // Rounding away from zero adds the numerator's sign. For 1/8 at 2 places, 100/8 is 12 remainder
  // 4, and 2·4 ≥ 8 gives 13. For -1/3, -100/3 is -33 remainder -1, and 2 < 3 keeps -33.
  if (remainder != 0 && 2 * magnitudeOf(remainder) >= den) whole += num.sign();
  return whole;
}

std::optional<__int128> Decimal::scaledExactly(int decimals) const {
  const cpp_int& den = boost::multiprecision::denominator(value_);
  const cpp_int power = powerOfTen(decimals);
  // Exact only when the reduced denominator divides 10^decimals: 1/8 at 8 places gives 12500000,
  // and 1/3 gives none.
  if (power % den != 0) return std::nullopt;
  const cpp_int scaled = boost::multiprecision::numerator(value_) * (power / den);
  if (scaled != 0 && boost::multiprecision::msb(magnitudeOf(scaled)) >= 86) return std::nullopt;
  return static_cast<__int128>(scaled);
}

Decimal Decimal::fromScaled(__int128 scaled, int decimals) {
  return Decimal(Rational(cpp_int(scaled), powerOfTen(decimals)));
}

Decimal Decimal::rounded(int decimals) const { return Decimal(Rational(scaledWhole(decimals), powerOfTen(decimals))); }

std::string Decimal::toString(int decimals) const {
  const cpp_int scaled = scaledWhole(decimals);
  std::string digits = magnitudeOf(scaled).str();
  // Left-pads so that at least one whole digit remains: scaled 5 at 8 places becomes "000000005",
  // which splits into "0" and "00000005".
  if (static_cast<int>(digits.size()) <= decimals) digits.insert(0, decimals + 1 - digits.size(), '0');
  std::string whole = digits.substr(0, digits.size() - decimals);
  std::string fraction = digits.substr(digits.size() - decimals);
  while (!fraction.empty() && fraction.back() == '0') fraction.pop_back();
  // The sign is taken from the rounded value, so anything that rounds to zero prints without a
  // minus.
  std::string text = scaled.sign() < 0 ? "-" + whole : whole;
  if (!fraction.empty()) text += "." + fraction;
  return text;
}

// Goes through the rounded text, so the double is the one nearest the rounded decimal, not the
// exact rational.
double Decimal::toNumber(int decimals) const { return std::strtod(toString(decimals).c_str(), nullptr); }

// Totals add many zeros (the loss of a winning trade, say) and start from zero: those
// sums need no arithmetic on the rational, which costs a greatest common divisor each.
Decimal& Decimal::operator+=(const Decimal& other) {
  if (other.sign() == 0) return *this;
  if (sign() == 0) {
    value_ = other.value_;
  } else {
    value_ += other.value_;
  }
  return *this;
}

Decimal& Decimal::operator-=(const Decimal& other) {
  if (other.sign() == 0) return *this;
  if (sign() == 0) {
    value_ = -other.value_;
  } else {
    value_ -= other.value_;
  }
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

void appendNormalisedDecimal(std::string& out, std::string_view text) {
  const std::string_view trimmed = common::trimSpace(text);
  std::string_view digits = trimmed;
  const bool negative = !digits.empty() && digits.front() == '-';
  if (!digits.empty() && (digits.front() == '-' || digits.front() == '+')) digits.remove_prefix(1);
  const std::size_t point = digits.find('.');
  std::string_view whole = digits.substr(0, point);
  std::string_view fraction = point == std::string_view::npos ? std::string_view() : digits.substr(point + 1);
  // Only digits with at most one point, at least one digit and at most kMaxDecimals places take
  // the shortcut; "5." counts as plain.
  const bool plain = (!whole.empty() || !fraction.empty()) && fraction.size() <= Decimal::kMaxDecimals &&
                     std::all_of(whole.begin(), whole.end(), [](char c) { return isDigit(c); }) &&
                     std::all_of(fraction.begin(), fraction.end(), [](char c) { return isDigit(c); });
  if (!plain) {
    // More places than are written need rounding; anything else is not a decimal.
    const auto parsed = Decimal::parse(trimmed);
    if (!parsed) throw std::invalid_argument("not a decimal: " + std::string(text));
    out += parsed->toString();
    return;
  }
  while (!whole.empty() && whole.front() == '0') whole.remove_prefix(1);
  while (!fraction.empty() && fraction.back() == '0') fraction.remove_suffix(1);
  // An all-zero value gets no minus: " -00.000" gives "0", and " +007.500 " gives "7.5".
  if (negative && (!whole.empty() || !fraction.empty())) out += '-';
  if (whole.empty()) {
    out += '0';
  } else {
    out += whole;
  }
  if (!fraction.empty()) {
    out += '.';
    out += fraction;
  }
}

}  // namespace keldran
