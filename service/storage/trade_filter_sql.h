#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "domain/instant.h"
#include "domain/trade_filter.h"
#include "storage/backend.h"

namespace keldran::storage {

// A trade filter as conditions on the trades row `t`, each joined with AND, and the
// values they bind by name. Only fixed SQL text goes into the conditions; every value
// the trader gave is bound.
struct FilterSql {
  // With a tag (on SQLite) the list is read from that tag's rows `g`, which keep their trade's
  // opening time: trades then come in the list's order without walking the others.
  bool byTag = false;
  // Without a symbol, a strategy or a tag the list walks the account's trades in its order.
  bool walksAccount = false;
  std::string conditions;
  std::vector<std::pair<std::string, std::string>> texts;
  std::vector<std::pair<std::string, long long>> numbers;
  // Trades opened before this instant: the list's own bound, met by starting the page there.
  std::optional<EpochMillis> openedBefore;

  // The table(s) read, `trades` given as it is to be named (with an index to use, say).
  std::string from(std::string_view trades) const;
  // The list's order key (opening time, then trade id) in the table read first.
  const char* openedAtColumn() const { return byTag ? "g.opened_at" : "t.opened_at"; }
  const char* idColumn() const { return byTag ? "g.trade_id" : "t.id"; }
};

// `openedFrom` and `openedBefore` are the instants the filter's opening days start and
// end at in the account's time zone.
FilterSql filterSql(const TradeFilter& filter, Backend backend, std::optional<EpochMillis> openedFrom,
                    std::optional<EpochMillis> openedBefore);

}  // namespace keldran::storage
