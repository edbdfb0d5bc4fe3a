#include "domain/instant.h"

#include <date/date.h>

namespace keldran {

EpochMillis toEpochMillis(std::chrono::system_clock::time_point time) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(time.time_since_epoch()).count();
}

EpochMillis nowEpochMillis() { return toEpochMillis(std::chrono::system_clock::now()); }

std::string formatInstant(EpochMillis instant) {
  const date::sys_time<std::chrono::milliseconds> time{std::chrono::milliseconds(instant)};
  return date::format("%FT%TZ", time);
}

}  // namespace keldran
