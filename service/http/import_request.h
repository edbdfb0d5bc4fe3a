#pragma once

#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "common/result.h"
#include "domain/fill.h"
#include "domain/input_error.h"
#include "domain/trade.h"
#include "domain/trade_rules.h"

namespace keldran::http {

inline constexpr std::size_t kMaxImportedTrades = 1000;
inline constexpr std::size_t kMaxImportedFills = 5000;

struct ImportedTrade {
  TradeFields fields;
  std::optional<std::string> sourceId;
};

struct TradeImport {
  std::vector<ImportedTrade> trades;
  bool dryRun = false;
};

struct FillImport {
  std::vector<Fill> fills;
  bool dryRun = false;
};

// True when some trade of a trade import body names a catalog entry.
bool tradeImportRefersToCatalog(const nlohmann::json& body);

// A batch of new trades, each read as a single creation is, each with an optional
// `source_id`. Every problem of every trade is listed as Invalid, its field under
// `trades[i]` ("trades[3].legs[0].price"), so that one reply names them all.
common::Result<TradeImport, InputError> readTradeImport(const nlohmann::json& body, const VisibleCatalog& catalog);

// A batch of exchange fills; every problem listed as Invalid, fields under `fills[i]`.
common::Result<FillImport, InputError> readFillImport(const nlohmann::json& body);

}  // namespace keldran::http
