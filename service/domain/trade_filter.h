#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/result.h"
#include "domain/field_error.h"
#include "domain/local_calendar.h"

namespace keldran {

// What a trader narrows the trade list to; every part given must hold.
struct TradeFilter {
  std::optional<std::string> symbol;  // the whole symbol, in any letter case (stored lower-cased here)
  std::optional<std::string> status;  // "open" or "closed"
  std::optional<std::string> side;    // "long" (with buy) or "short" (with sell)
  std::optional<std::string> marketType;
  std::optional<std::string> exchange;  // the whole name, in any letter case (lower-cased here)
  std::optional<std::string> strategyId, tagId, emotionId;
  std::optional<LocalDay> openedFrom, openedTo;  // inclusive local days of the opening
  std::vector<std::string> words;                // each in the symbol, title or notes, any letter case (search_fold.h)

  bool empty() const;
};

inline constexpr std::size_t kMaxFilterWords = 10;

// Reads the filter from query values by key (nothing for an absent key); an empty value
// counts as absent. Errors name the key.
common::Result<TradeFilter, FieldErrors> readTradeFilter(
    const std::function<std::optional<std::string>(std::string_view)>& query);

}  // namespace keldran
