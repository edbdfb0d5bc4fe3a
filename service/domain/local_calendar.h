#pragma once

#include <date/date.h>

#include <optional>
#include <string>
#include <string_view>

#include "domain/instant.h"

namespace date {
class time_zone;
}

namespace keldran {

using LocalDay = date::local_days;

// Days, ISO weeks and months as an account sees them in its time zone.
class LocalCalendar {
 public:
  // Nothing for a name the time-zone database does not know.
  static std::optional<LocalCalendar> forZone(std::string_view zoneName);

  LocalDay dayOf(EpochMillis instant) const;
  // The hour of the local clock, 0 to 23.
  int hourOf(EpochMillis instant) const;
  // The first instant of the local day; where clocks jump over midnight, the
  // moment the day actually begins.
  EpochMillis startOf(LocalDay day) const;

 private:
  explicit LocalCalendar(const date::time_zone* zone) : zone_(zone) {}
  const date::time_zone* zone_;
};

// "2026-06-28".
std::string dayLabel(LocalDay day);
// ISO week with Monday first, "2026-W07"; 2021-01-01 is in "2020-W53".
std::string weekLabel(LocalDay day);
// "2026-06".
std::string monthLabel(LocalDay day);
// Reads "YYYY-MM-DD"; nothing for another form or an impossible date.
std::optional<LocalDay> parseDayLabel(std::string_view text);

LocalDay mondayOf(LocalDay day);
LocalDay firstOfMonth(LocalDay day);

}  // namespace keldran
