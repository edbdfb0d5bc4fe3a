#include "domain/instant.h"

#include <date/date.h>

namespace keldran {

EpochMillis toEpochMillis(std::chrono::system_clock::time_point time) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(time.time_since_epoch()).count();
}

EpochMillis nowEpochMillis() { return toEpochMillis(std::chrono::system_clock::now()); }

std::string formatInstant(EpochMillis instant) {
  std::string text;
  appendInstant(text, instant);
  return text;
}

// Every reply and log line writes several instants: the common years are written
// digit by digit instead of through a formatting stream.
void appendInstant(std::string& out, EpochMillis instant) {
  using namespace std::chrono;
  const date::sys_time<milliseconds> time{milliseconds(instant)};
  const auto day = date::floor<date::days>(time);
  const date::year_month_day ymd(day);
  const int year = static_cast<int>(ymd.year());
  if (year < 0 || year > 9999) {
    out += date::format("%FT%TZ", time);
    return;
  }
  auto rest = static_cast<unsigned>((time - day).count());  // milliseconds into the day
  char text[] = "YYYY-MM-DDTHH:MM:SS.mmmZ";
  // Two digits at a time, by constant divisions the compiler turns into multiplications.
  const auto two = [&text](int at, unsigned value) {
    text[at] = static_cast<char>('0' + value / 10);
    text[at + 1] = static_cast<char>('0' + value % 10);
  };
  two(0, static_cast<unsigned>(year) / 100);
  two(2, static_cast<unsigned>(year) % 100);
  two(5, static_cast<unsigned>(ymd.month()));
  two(8, static_cast<unsigned>(ymd.day()));
  two(11, rest / 3600000);
  rest %= 3600000;
  two(14, rest / 60000);
  rest %= 60000;
  two(17, rest / 1000);
  rest %= 1000;
  text[20] = static_cast<char>('0' + rest / 100);
  two(21, rest % 100);
  out.append(text, sizeof text - 1);
}

}  // namespace keldran
