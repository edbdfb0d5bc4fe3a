#pragma once

#include <cstddef>
#include <string>

#include "domain/decimal.h"
#include "domain/instant.h"

namespace keldran {

enum class FillSide { Buy, Sell };

// One execution reported by an exchange, as read from an import request.
struct Fill {
  std::string sourceId;
  std::string symbol;      // BASE/QUOTE
  std::string marketType;  // "spot" or "futures"
  std::string exchange;
  FillSide side = FillSide::Buy;
  Decimal price;
  Decimal quantity;
  Decimal fee;
  std::string feeAsset;  // empty only with a zero fee
  EpochMillis executedAt = 0;
};

// A fill with its place in the request, by which replies name it.
struct NumberedFill {
  std::size_t index = 0;
  Fill fill;
};

}  // namespace keldran
