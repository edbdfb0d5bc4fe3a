#pragma once

#include <string>

#include "domain/trade.h"
#include "storage/trades_repository.h"

namespace keldran::http {

// A listed trade as replies carry it, appended to `out`: every field but the legs, and
// `deleted_at` for a trash item. Stored decimals go out as their normalised text.
void appendTradeJson(std::string& out, const storage::StoredTrade& trade);

// A whole trade with its legs, as the reply to a read, create or change of one trade.
std::string tradeJson(const Trade& trade);

}  // namespace keldran::http
