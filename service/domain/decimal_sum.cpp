/*
 * Keeps a decimal sum in two parts: a 128-bit count of 10^-8 units for texts and terms that fit,
 * and an exact Decimal for the rest, made only when first needed. total adds the two.
 */
#include "domain/decimal_sum.h"

#include <stdexcept>
#include <string>

namespace keldran {
namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

void DecimalSum::add(std::string_view text) {
  std::string_view digits = text;
  const bool negative = !digits.empty() && digits.front() == '-';
  if (negative) digits.remove_prefix(1);
  const std::size_t point = digits.find('.');
  const std::string_view whole = digits.substr(0, point);
  const std::string_view fraction = point == std::string_view::npos ? std::string_view() : digits.substr(point + 1);
  long long value = 0;
  // The fast path needs an optional minus, 1 to 18 whole digits (within long long) and up to 8
  // places, with no bare trailing point. A plus sign, blanks or ".5" go through Decimal::parse
  // instead.
  bool fast = !whole.empty() && whole.size() <= kFastWholeDigits && fraction.size() <= kFastDecimals &&
              (point == std::string_view::npos || !fraction.empty());
  for (std::size_t i = 0; fast && i < whole.size(); ++i) {
    fast = isDigit(whole[i]);
    value = value * 10 + (whole[i] - '0');
  }
  __int128 scaled = value;
  // Pads the fraction to 8 places: "-12.5" gives 1250000000 units, which are subtracted.
  for (int i = 0; fast && i < kFastDecimals; ++i) {
    const char digit = i < static_cast<int>(fraction.size()) ? fraction[i] : '0';
    fast = isDigit(digit);
    scaled = scaled * 10 + (digit - '0');
  }
  if (fast) {
    scaled_ += negative ? -scaled : scaled;
    return;
  }
  const auto parsed = Decimal::parse(text);
  if (!parsed) throw std::invalid_argument("not a decimal: " + std::string(text));
  addExactly(*parsed);
}

DecimalSum::Term::Term(const Decimal& value) : scaled_(value.scaledExactly(kFastDecimals)) {
  // A value with more than 8 places, or too large to scale within 2^86, stays exact.
  if (!scaled_) exact_ = value;
}

void DecimalSum::add(const Term& term) {
  if (term.scaled_)
    scaled_ += *term.scaled_;
  else
    addExactly(term.exact_);
}

void DecimalSum::addExactly(const Decimal& value) {
  if (!rest_) rest_ = std::make_unique<Decimal>();
  *rest_ += value;
}

Decimal DecimalSum::total() const {
  const Decimal fast = Decimal::fromScaled(scaled_, kFastDecimals);
  return rest_ ? fast + *rest_ : fast;
}

}  // namespace keldran
