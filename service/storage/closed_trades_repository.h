#pragma once

#include <functional>
#include <string>
#include <vector>

#include "domain/performance.h"
#include "domain/trade.h"
#include "storage/database.h"

namespace keldran::storage {

// Reads of an account's closed, not deleted trades for analytics that are worked out
// again from the trades: one day after a change, or everything after a zone change.
class ClosedTradesRepository {
 public:
  explicit ClosedTradesRepository(Transaction& tx) : tx_(tx) {}

  // Closed in [from, to), in closing order (closed_at, then id).
  std::vector<PerformanceTrade> closedWithin(const std::string& userId, EpochMillis from, EpochMillis to);
  // Hands over every one, in closing order, with what breakdowns group by: market, side,
  // symbol, exchange, emotion, strategy, tags, P&L, R-multiple, opening and closing times.
  // One at a time: an account's whole history is not held at once.
  void visitClosed(const std::string& userId, const std::function<void(const Trade&)>& visit);
  // The account's trades, deleted or not, whose legs carry a planned stop.
  std::vector<std::string> idsWithStops(const std::string& userId);

 private:
  Transaction& tx_;
};

}  // namespace keldran::storage
