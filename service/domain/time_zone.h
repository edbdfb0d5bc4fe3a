#pragma once

#include <string_view>

namespace keldran {

// True when `name` is a zone of the IANA time-zone database installed on this
// machine ("Europe/Istanbul", "UTC"); false for anything else, the empty text too.
bool isKnownTimeZone(std::string_view name);

}  // namespace keldran
