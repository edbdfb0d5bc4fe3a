#pragma once

#include <string_view>

#include "domain/decimal.h"

namespace keldran {

// Adds up decimal texts exactly, for sums over many stored values: the usual shape
// (at most kFastDecimals places, at most kFastWholeDigits whole digits) is added as a
// whole number of 1/10^kFastDecimals, anything else as an exact Decimal.
class DecimalSum {
 public:
  static constexpr int kFastDecimals = 8;
  static constexpr int kFastWholeDigits = 18;

  // Throws std::invalid_argument for text that is not a decimal.
  void add(std::string_view text);
  Decimal total() const;

 private:
  __int128 scaled_ = 0;
  Decimal rest_;
};

}  // namespace keldran
