#pragma once

#include <memory>
#include <string>
#include <vector>

#include "storage/stored_trade.h"

namespace keldran::storage {

// A StoredTrade that owns the texts it views, so that it outlives the row it was read
// from: handed to another thread, say. Moving it keeps every view valid.
class OwnedStoredTrade {
 public:
  explicit OwnedStoredTrade(const StoredTrade& trade);

  [[nodiscard]] const StoredTrade& trade() const { return trade_; }

 private:
  std::unique_ptr<char[]> texts_;
  std::unique_ptr<const std::vector<std::string>> tagIds_;
  StoredTrade trade_;
};

}  // namespace keldran::storage
