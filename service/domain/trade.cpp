/*
 * Converts trade statuses and leg types to and from their stored names.
 */
#include "domain/trade.h"

namespace keldran {

const char* statusName(TradeStatus status) {
  switch (status) {
    case TradeStatus::Open:
      return "open";
    case TradeStatus::Closed:
      return "closed";
    case TradeStatus::Cancelled:
      return "cancelled";
  }
  // Reached only for a value outside the enum, which then reads as open.
  return "open";
}

std::optional<TradeStatus> statusFromName(std::string_view name) {
  if (name == "open") return TradeStatus::Open;
  if (name == "closed") return TradeStatus::Closed;
  if (name == "cancelled") return TradeStatus::Cancelled;
  return std::nullopt;
}

// Any type other than Entry is named exit.
const char* legTypeName(LegType type) { return type == LegType::Entry ? "entry" : "exit"; }

}  // namespace keldran
