#pragma once

#include <optional>
#include <string_view>

#include "domain/instant.h"

namespace keldran {

// Reads an execution time: ISO 8601 with or without offset (none means UTC),
// "YYYY-MM-DD HH:MM[:SS]", or a bare date meaning midnight UTC. Fractions of a
// second beyond milliseconds are cut off. Gives nothing for any other text or
// an impossible date such as 2026-02-30, or a time whose UTC year is not 0000 to 9999.
std::optional<EpochMillis> parseExecutionTime(std::string_view text);

// Trades happen from 1970-01-01 (inclusive) to 2200-01-01 (exclusive) UTC: every such
// time falls on a local day that a date filter can name.
constexpr EpochMillis kEarliestTradeTime = 0;
constexpr EpochMillis kLatestTradeTime = 7258118400000;  // 2200-01-01T00:00:00Z
constexpr bool isPlausibleTradeTime(EpochMillis at) { return at >= kEarliestTradeTime && at < kLatestTradeTime; }

}  // namespace keldran
