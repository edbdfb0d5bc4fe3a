#pragma once

#include <nlohmann/json.hpp>

#include "domain/trade.h"

namespace keldran::http {

// A trade as replies carry it; list items leave out the legs, trash items add `deleted_at`.
nlohmann::json tradeJson(const Trade& trade, bool withLegs);

}  // namespace keldran::http
