#pragma once

#include <set>
#include <string>

#include "domain/input_error.h"
#include "domain/text.h"
#include "domain/trade.h"

namespace keldran {

// The catalog entries an account may use: the system's and its own.
struct VisibleCatalog {
  std::set<std::string> emotionIds;
  std::set<std::string> strategyIds;
  std::set<std::string> tagIds;
};

inline constexpr std::size_t kMaxLegs = 100;
inline constexpr std::size_t kMaxTags = 20;
inline constexpr std::size_t kMaxChartLinks = 5;

// The rules a whole trade must meet after a create, patch or close: lengths, counts,
// the legs taken together, catalog references and the futures settings. The values
// of single legs are checked where they are read.
void checkTradeRules(const TradeFields& fields, const VisibleCatalog& catalog, Problems& problems);

// When the trade opened: its earliest entry leg (the largest time when it has none).
EpochMillis firstEntryTime(const TradeFields& fields);

// The path of one element of a list in a request body: "legs[1]".
std::string indexedField(std::string_view list, std::size_t index);

// Drops repeated entries, keeping the first of each.
std::vector<std::string> withoutDuplicates(const std::vector<std::string>& items);

// Sorts the legs into execution order; legs executed at the same moment keep their order.
void sortLegsByExecution(TradeFields& fields);

}  // namespace keldran
