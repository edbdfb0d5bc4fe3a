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
  long long rest = (time - day).count();  // milliseconds into the day
  char text[] = "YYYY-MM-DDTHH:MM:SS.mmmZ";
  const auto put = [&text](int at, long long value, int width) {
    for (int i = width - 1; i >= 0; --i, value /= 10) text[at + i] = static_cast<char>('0' + value % 10);
  };
  put(0, year, 4);
  put(5, static_cast<unsigned>(ymd.month()), 2);
  put(8, static_cast<unsigned>(ymd.day()), 2);
  put(11, rest / 3600000, 2);
  rest %= 3600000;
  put(14, rest / 60000, 2);
  rest %= 60000;
  put(17, rest / 1000, 2);
  put(20, rest % 1000, 3);
  out.append(text, sizeof text - 1);
}

}  // namespace keldran
