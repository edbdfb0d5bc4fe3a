#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "common/result.h"
#include "domain/decimal.h"

namespace keldran {

enum class AmountError {
  Empty,           // nothing but blanks
  Malformed,       // not plain decimal text
  TooLong,         // more than kMaxAmountLength characters
  TooManyDecimals  // more than Decimal::kMaxDecimals places after the point
};

// Longer texts are refused before reading: reading a number of many thousand digits
// takes seconds, and no price, quantity or capital needs that many.
inline constexpr std::size_t kMaxAmountLength = 40;

// Reads an amount given from outside (a price, quantity, fee, capital or goal): plain
// decimal text, blanks around ignored, kept exactly as given or refused, never rounded.
// "1.50" reads as 1.5; "0.000000001" is refused.
common::Result<Decimal, AmountError> parseAmount(std::string_view text);

// What an amount over the limits must be ("must have at most 8 decimal places");
// nothing for Empty and Malformed, whose message depends on the value asked for.
std::optional<std::string> amountLimitProblem(AmountError error);

}  // namespace keldran
