#pragma once

#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "domain/trade_columns.h"
#include "storage/database.h"

namespace keldran::storage {

// Whole trades as a backup writes and restores them: every stored column, read and
// written by the column tables, so a column added to the tables is carried as well.
class BackupRepository {
 public:
  explicit BackupRepository(Transaction& tx) : tx_(tx) {}

  // Hands over every trade of the account, trashed ones too, in id order, reading a
  // page of them at a time.
  void visitTrades(const std::string& userId, const std::function<void(BackupTrade&&)>& visit);

  // Of `ids`, the trade ids that are stored: for this account in `own`, for another in `others`.
  void takenTradeIds(const std::string& userId, const std::vector<std::string>& ids, std::set<std::string>& own,
                     std::set<std::string>& others);
  // Of `ids`, the leg ids that are stored (for any account).
  std::set<std::string> takenLegIds(const std::vector<std::string>& ids);

  // Of `ids`, the source ids (of trades, or with `ofLegs` of legs) the account holds.
  std::set<std::string> takenSourceIds(const std::string& userId, bool ofLegs, const std::vector<std::string>& ids);

  // Stores the trades, their legs and tags for the account, as they are; `whileStoring`
  // (when given) runs while the database stores the trades.
  void insert(const std::string& userId, const std::vector<const BackupTrade*>& trades,
              const std::function<void()>& whileStoring = {});

 private:
  Transaction& tx_;
};

}  // namespace keldran::storage
