#include "domain/time_zone.h"

#include <date/tz.h>

#include <stdexcept>

namespace keldran {

bool isKnownTimeZone(std::string_view name) {
  if (name.empty()) return false;
  try {
    date::locate_zone(name);
    return true;
  } catch (const std::runtime_error&) {
    return false;
  }
}

}  // namespace keldran
