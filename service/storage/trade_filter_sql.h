#pragma once

#include <optional>
#include <string>
#include <vector>

#include "domain/instant.h"
#include "domain/trade_filter.h"
#include "storage/backend.h"

namespace keldran::storage {

// A trade filter as conditions on the trades row `t`, each joined with AND, and the
// values they bind by name. Only fixed SQL text goes into the conditions; every value
// the trader gave is bound.
struct FilterSql {
  std::string conditions;
  std::vector<std::pair<std::string, std::string>> texts;
  std::vector<std::pair<std::string, long long>> numbers;
};

// `openedFrom` and `openedBefore` are the instants the filter's opening days start and
// end at in the account's time zone.
FilterSql filterSql(const TradeFilter& filter, Backend backend, std::optional<EpochMillis> openedFrom,
                    std::optional<EpochMillis> openedBefore);

}  // namespace keldran::storage
