#include "domain/amount.h"

#include "common/text.h"
#include "domain/text.h"

namespace keldran {

// Parses text from outside into an exact Decimal: blanks are trimmed, over-long text is refused
// before parsing, and values with too many places are refused rather than rounded.
common::Result<Decimal, AmountError> parseAmount(std::string_view text) {
  const std::string trimmedText(common::trimSpace(text));
  if (trimmedText.size() > kMaxAmountLength) return common::fail(AmountError::TooLong);
  auto parsed = Decimal::parse(trimmedText);
  if (!parsed) return common::fail(parsed.error() == DecimalError::Empty ? AmountError::Empty : AmountError::Malformed);
  // A value that rounding would change has more than Decimal::kMaxDecimals places; "0.000000001"
  // fails here.
  if (parsed->rounded() != *parsed) return common::fail(AmountError::TooManyDecimals);
  return *parsed;
}

std::optional<std::string> amountLimitProblem(AmountError error) {
  switch (error) {
    case AmountError::TooLong:
      return "must be at most " + std::to_string(kMaxAmountLength) + " characters";
    case AmountError::TooManyDecimals:
      return "must have at most " + std::to_string(Decimal::kMaxDecimals) + " decimal places";
    case AmountError::Empty:
    case AmountError::Malformed:
      return std::nullopt;
  }
  return std::nullopt;
}

}  // namespace keldran
