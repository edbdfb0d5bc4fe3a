/*
 * Maps UTC instants to the local days, hours and midnights of one time zone, and labels local days
 * for reports. A LocalCalendar holds a pointer into the date library's zone database. The free
 * functions work on zone-free local days.
 */
#include "domain/local_calendar.h"

#include <date/tz.h>

#include <stdexcept>

#include "domain/execution_time.h"

namespace keldran {

std::optional<LocalCalendar> LocalCalendar::forZone(std::string_view zoneName) {
  if (zoneName.empty()) return std::nullopt;
  // locate_zone throws for an unknown name, and that is turned into nothing.
  try {
    return LocalCalendar(date::locate_zone(zoneName));
  } catch (const std::runtime_error&) {
    return std::nullopt;
  }
}

LocalDay LocalCalendar::dayOf(EpochMillis instant) const {
  const date::sys_time<std::chrono::milliseconds> utc{std::chrono::milliseconds{instant}};
  return date::floor<date::days>(zone_->to_local(utc));
}

int LocalCalendar::hourOf(EpochMillis instant) const {
  const date::sys_time<std::chrono::milliseconds> utc{std::chrono::milliseconds{instant}};
  const auto local = zone_->to_local(utc);
  // The local time minus its local midnight, floored to whole hours.
  return static_cast<int>(date::floor<std::chrono::hours>(local - date::floor<date::days>(local)).count());
}

EpochMillis LocalCalendar::startOf(LocalDay day) const {
  const date::local_time<std::chrono::milliseconds> midnight{day};
  // earliest picks the first of two midnights when the clocks fall back over it.
  return zone_->to_sys(midnight, date::choose::earliest).time_since_epoch().count();
}

std::string dayLabel(LocalDay day) { return date::format("%F", day); }

std::string weekLabel(LocalDay day) { return date::format("%G-W%V", day); }

std::string monthLabel(LocalDay day) { return date::format("%Y-%m", day); }

std::optional<LocalDay> parseDayLabel(std::string_view text) {
  // The length check admits only the bare YYYY-MM-DD form. The parsed instant is floored to days
  // and reused as a local day with no zone shift.
  if (text.size() != 10) return std::nullopt;
  const auto midnight = parseExecutionTime(text);
  if (!midnight) return std::nullopt;
  return LocalDay{date::floor<date::days>(std::chrono::milliseconds{*midnight})};
}

LocalDay mondayOf(LocalDay day) {
  const date::weekday weekday{day};
  // Weekday subtraction counts forward from Monday, 0 to 6 days, so a Sunday goes back six days
  // and a Monday stays where it is.
  return day - (weekday - date::Monday);
}

LocalDay firstOfMonth(LocalDay day) {
  const date::year_month_day ymd{day};
  return LocalDay{ymd.year() / ymd.month() / 1};
}

}  // namespace keldran
