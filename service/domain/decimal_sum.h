#pragma once

#include <memory>
#include <optional>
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

  // A value to add to many sums, worked out once.
  class Term {
   public:
    explicit Term(const Decimal& value);

   private:
    friend class DecimalSum;
    std::optional<__int128> scaled_;
    Decimal exact_;  // when it has more places or digits than the fast path keeps
  };

  // Throws std::invalid_argument for text that is not a decimal.
  void add(std::string_view text);
  void add(const Term& term);
  Decimal total() const;

 private:
  void addExactly(const Decimal& value);

  __int128 scaled_ = 0;
  // Made at the first value off the fast path: many sums are kept at once.
  std::unique_ptr<Decimal> rest_;
};

}  // namespace keldran
