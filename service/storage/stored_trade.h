#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "domain/instant.h"
#include "domain/trade.h"

namespace keldran::storage {

// A trade as stored, without its legs: one member per column of the trades table
// (storage/trade_columns.h lists them), decimals and chart links in their stored text
// (decimals normalised when written, chart links a JSON array). The views hold only
// while the row is being handed over.
struct StoredTrade {
  std::string_view id, userId, marketType, side, symbol, exchange, contractSize, status, avgEntryPrice, chartLinks;
  std::optional<std::string_view> title, journal, emotionId, strategyId, pnl, plannedRr, realizedRr, rMultiple;
  std::optional<std::string_view> sourceId;  // where an imported trade came from; never in replies
  std::optional<std::string_view> leverage, marginType, fundingFees;  // all three or none
  std::optional<bool> followedPlan;
  EpochMillis openedAt = 0, createdAt = 0, updatedAt = 0;
  std::optional<EpochMillis> closedAt, deletedAt;
  const std::vector<std::string>* tagIds = nullptr;  // never null while handed over
};

// The texts a StoredTrade of a domain trade views besides the trade's own strings.
struct StoredTradeTexts {
  std::string contractSize, avgEntryPrice, chartLinks, leverage, fundingFees;
  std::optional<std::string> pnl, plannedRr, realizedRr, rMultiple;
};

// `trade` as it is stored; the result views `trade` and `texts`.
StoredTrade storedTradeOf(const Trade& trade, StoredTradeTexts& texts);
// The domain trade of a stored row, without its legs and tags.
Trade tradeOf(const StoredTrade& stored);

}  // namespace keldran::storage
