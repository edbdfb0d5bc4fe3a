#pragma once

#include <optional>
#include <string>
#include <vector>

#include "domain/fill.h"
#include "domain/input_error.h"
#include "domain/trade.h"

namespace keldran {

// An open trade of the journal that fills of its symbol, exchange and market continue.
struct OpenTrade {
  std::string id;
  TradeFields fields;
  EpochMillis openedAt = 0;
};

// A trade the fills make: a new one, or an open one of the journal with legs added.
struct GroupedTrade {
  std::optional<std::string> continuedId;
  TradeFields fields;
};

// Why a fill was left out: it sells on spot without, or beyond, an open position.
inline constexpr const char* kNoOpenPosition = "no_open_position";
inline constexpr const char* kBeyondOpenPosition = "beyond_open_position";

struct UnmatchedFill {
  std::size_t index = 0;
  std::string reason;
};

struct FillGrouping {
  std::vector<GroupedTrade> trades;
  std::vector<UnmatchedFill> unmatched;  // by index
};

// Groups fills into trades, per symbol, exchange and market, in execution order (ties
// in request order). From a flat position a fill opens a trade in its direction (spot
// "buy", futures "long" or "short"); fills the same way add entry legs, the other way
// exit legs; back at zero the trade is closed. `open` holds at most one open trade per
// symbol, exchange and market: it is the position for that market's fills executed from
// its opening on, and earlier fills start from flat. A fill beyond the open position
// closes it and, on futures, opens the reverse trade with the rest (the fee split in
// proportion; its source id stays on the closing leg only); on spot it is unmatched,
// as is a sell without a position.
// A fee in the quote asset goes on its leg, one in the base asset at the fill's price;
// any other asset stays off the legs and each trade's notes get one line per asset,
// "Fee paid in BNB: 0.003", for the fills added to it.
// Errors: a fill that would give its trade more than the legs a trade may hold, named
// `fills[i]`.
common::Result<FillGrouping, InputError> groupFills(const std::vector<NumberedFill>& fills,
                                                    const std::vector<OpenTrade>& open);

}  // namespace keldran
