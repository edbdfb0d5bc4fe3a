#pragma once

#include <optional>
#include <string>
#include <vector>

#include "domain/decimal.h"
#include "domain/instant.h"

namespace keldran {

enum class LegType { Entry, Exit };

struct TradeLeg {
  std::string id;  // empty until stored
  LegType type = LegType::Entry;
  Decimal price;
  Decimal quantity;
  Decimal fees;
  std::optional<Decimal> plannedSl;  // entry legs only
  std::optional<Decimal> plannedTp;  // entry legs only
  EpochMillis executedAt = 0;
  std::optional<std::string> sourceId;  // the exchange fill it was imported from

  friend bool operator==(const TradeLeg&, const TradeLeg&) = default;
};

struct FuturesSettings {
  Decimal leverage;
  std::string marginType;  // "cross" or "isolated"
  Decimal fundingFees;

  friend bool operator==(const FuturesSettings&, const FuturesSettings&) = default;
};

// What the trader enters; everything else about a trade follows from it.
struct TradeFields {
  std::string marketType;  // "spot" or "futures"
  std::string side;        // "long", "short", "buy" or "sell"
  std::string symbol;
  std::string exchange;
  Decimal contractSize{1};
  std::optional<std::string> title;
  std::optional<std::string> journal;
  std::optional<std::string> emotionId;
  std::optional<std::string> strategyId;
  std::vector<std::string> tagIds;
  std::optional<bool> followedPlan;
  std::vector<std::string> chartLinks;
  std::optional<FuturesSettings> futures;
  std::vector<TradeLeg> legs;  // in execution order once derived

  friend bool operator==(const TradeFields&, const TradeFields&) = default;
};

enum class TradeStatus { Open, Closed, Cancelled };

inline constexpr int kRewardToRiskDecimals = 4;

// Stored with the trade and recomputed whenever its legs change.
struct TradeDerived {
  TradeStatus status = TradeStatus::Open;
  std::optional<Decimal> pnl;  // rounded to 8 decimals; none while nothing was exited
  Decimal avgEntryPrice;       // rounded to 8 decimals
  EpochMillis openedAt = 0;
  std::optional<EpochMillis> closedAt;
  // Reward-to-risk of the first entry leg's planned levels, and the result in units of
  // that risk, rounded once to kRewardToRiskDecimals; none without both levels or with
  // a stop at the entry price.
  std::optional<Decimal> plannedRr;
  std::optional<Decimal> realizedRr;
  // The P&L in units of that risk, with a stop alone: the realised ratio whether or not
  // a target was planned.
  std::optional<Decimal> rMultiple;

  friend bool operator==(const TradeDerived&, const TradeDerived&) = default;
};

struct Trade {
  std::string id;
  std::string userId;
  TradeFields fields;
  TradeDerived derived;
  EpochMillis createdAt = 0;
  EpochMillis updatedAt = 0;
  std::optional<EpochMillis> deletedAt;
  std::optional<std::string> sourceId;  // where an imported trade came from

  friend bool operator==(const Trade&, const Trade&) = default;
};

// How long a deleted trade stays in the trash, restorable, before it is purged.
inline constexpr EpochMillis kTrashKeepsMillis = 30LL * 24 * 60 * 60 * 1000;

const char* statusName(TradeStatus status);
std::optional<TradeStatus> statusFromName(std::string_view name);
const char* legTypeName(LegType type);

}  // namespace keldran
