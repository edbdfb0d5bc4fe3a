#pragma once

#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "storage/database.h"

namespace keldran::storage {

// What an import needs to know of what the account already holds. Every query is
// scoped to one account; deleted trades count.
class ImportSourcesRepository {
 public:
  explicit ImportSourcesRepository(Transaction& tx) : tx_(tx) {}

  // Keeps other imports of the account waiting until this transaction ends, so that
  // what it reads of sources and open trades stays true until it commits (PostgreSQL;
  // SQLite has one writer anyway).
  void lockAccount(const std::string& userId);

  // The account's trades among `sourceIds`: trade id by source id.
  std::unordered_map<std::string, std::string> tradesBySource(const std::string& userId,
                                                              const std::vector<std::string>& sourceIds);
  // The source ids among `sourceIds` that legs of the account already hold.
  std::unordered_set<std::string> knownFillSources(const std::string& userId,
                                                   const std::vector<std::string>& sourceIds);
  // The account's open, not deleted trade of one market opened last.
  std::optional<std::string> openTradeOf(const std::string& userId, const std::string& symbol,
                                         const std::string& exchange, const std::string& marketType);

 private:
  Transaction& tx_;
};

}  // namespace keldran::storage
