#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "domain/instant.h"

namespace keldran {

// Where a page of trades ended: trades are listed newest `opened_at` first, then by id
// descending, so the next page starts after this pair.
struct TradeCursor {
  EpochMillis openedAt = 0;
  std::string id;
};

// Opaque text for clients; decoding gives nothing for text this did not make.
std::string encodeTradeCursor(const TradeCursor& cursor);
std::optional<TradeCursor> decodeTradeCursor(std::string_view text);

}  // namespace keldran
