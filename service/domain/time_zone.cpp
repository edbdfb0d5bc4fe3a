#include "domain/time_zone.h"

#include <date/tz.h>

#include <stdexcept>

namespace keldran {

namespace {

// The zone folder's entry for this machine's own zone, found by the zone
// lookup but no zone name of the database.
constexpr std::string_view kMachineZoneEntry = "localtime";

}  // namespace

bool isKnownTimeZone(std::string_view name) {
  if (name.empty() || name == kMachineZoneEntry) return false;
  try {
    date::locate_zone(name);
    return true;
  } catch (const std::runtime_error&) {
    return false;
  }
}

}  // namespace keldran
