#pragma once

#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "domain/analytics.h"
#include "domain/trade.h"
#include "domain/trade_cursor.h"
#include "storage/database.h"
#include "storage/stored_trade.h"
#include "storage/trade_filter_sql.h"

namespace keldran::storage {

using StoredTradeVisitor = std::function<void(const StoredTrade&)>;

// Rows of trades, their legs and tags. Every query is scoped to one account.
class TradesRepository {
 public:
  explicit TradesRepository(Transaction& tx) : tx_(tx) {}

  // Stores new trades with their legs and tags, many rows to a statement; ids are already set.
  void insert(std::span<const Trade> trades);
  void insert(const Trade& trade) { insert(std::span(&trade, 1)); }
  // Stores `after`, the stored trade `before` changed: its fields and derived values,
  // and its legs and tags where they differ from `before`'s.
  void update(const Trade& before, const Trade& after);

  // The account's trade with legs and tags, deleted or not; nothing for another's.
  // `lockForChange` keeps a concurrent change of the same trade waiting until commit.
  std::optional<Trade> find(const std::string& userId, const std::string& id, bool lockForChange);

  // Hands over not deleted trades, newest opened first then by id, after `cursor`.
  void livePage(const std::string& userId, const std::optional<TradeCursor>& cursor, int limit,
                const StoredTradeVisitor& visit);
  // The same page of the trades whose stamp (closed_at, else opened_at) lies in [from, to).
  void livePageStampedWithin(const std::string& userId, const std::optional<TradeCursor>& cursor, int limit,
                             EpochMillis from, EpochMillis to, const StoredTradeVisitor& visit);
  // The page of livePage, or of livePageStampedWithin when `stamped` is given, of the
  // trades that `filter` (as conditions on the row `t`) selects.
  void livePageFiltered(const std::string& userId, const FilterSql& filter,
                        const std::optional<std::pair<EpochMillis, EpochMillis>>& stamped,
                        const std::optional<TradeCursor>& cursor, int limit, const StoredTradeVisitor& visit);
  // Hands over trades deleted at or after `since`, most recently deleted first.
  void trash(const std::string& userId, EpochMillis since, int limit, const StoredTradeVisitor& visit);

  // Removes trades (with legs and tags) deleted before `cutoff`, of every account.
  long long purgeDeletedBefore(EpochMillis cutoff);

  // Closed, not deleted trades with a planned reward-to-risk, most recently closed first;
  // only the first `limit` of them when given.
  std::vector<RrRow> rewardToRiskRows(const std::string& userId, std::optional<int> limit);

 private:
  Transaction& tx_;
};

}  // namespace keldran::storage
