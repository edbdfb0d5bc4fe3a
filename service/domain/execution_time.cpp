/*
 * Parses execution-time text into milliseconds since the Unix epoch. A Scanner walks the text
 * once, and readDate, readClock and readOffset consume its parts in that order. parseExecutionTime
 * refuses anything left over. The local clock time is moved to UTC by subtracting the offset, and
 * the result must still fall in a four-digit year.
 */
#include "domain/execution_time.h"

#include <date/date.h>

#include <cctype>
#include <chrono>

namespace keldran {
namespace {

// A left-to-right reader over the text of one time.
class Scanner {
 public:
  explicit Scanner(std::string_view text) : text_(text) {}

  bool atEnd() const { return pos_ == text_.size(); }
  char peek() const { return atEnd() ? '\0' : text_[pos_]; }
  bool take(char c) {
    if (peek() != c) return false;
    ++pos_;
    return true;
  }
  bool takeAnyOf(std::string_view chars) {
    if (atEnd() || chars.find(peek()) == std::string_view::npos) return false;
    ++pos_;
    return true;
  }
  // Exactly `count` digits as a number, or nothing.
  std::optional<int> digits(int count) {
    int value = 0;
    for (int i = 0; i < count; ++i) {
      // Each of the `count` characters must be a digit. A short or non-digit run gives nothing and
      // leaves the position part way through.
      if (!std::isdigit(static_cast<unsigned char>(peek()))) return std::nullopt;
      value = value * 10 + (text_[pos_++] - '0');
    }
    return value;
  }
  // Milliseconds of the digits after a decimal point; at least one digit.
  std::optional<int> fractionMillis() {
    int millis = 0;
    int count = 0;
    while (std::isdigit(static_cast<unsigned char>(peek()))) {
      // Only the first three digits count; the rest are read and dropped, so ".5" gives 500 and
      // ".1239" gives 123.
      if (count < 3) millis = millis * 10 + (peek() - '0');
      ++count;
      ++pos_;
    }
    if (count == 0) return std::nullopt;
    for (; count < 3; ++count) millis *= 10;
    return millis;
  }

 private:
  std::string_view text_;
  std::size_t pos_ = 0;
};

std::optional<date::sys_days> readDate(Scanner& in) {
  const auto year = in.digits(4);
  if (!year || !in.take('-')) return std::nullopt;
  const auto month = in.digits(2);
  if (!month || !in.take('-')) return std::nullopt;
  const auto day = in.digits(2);
  if (!day) return std::nullopt;
  // ok() refuses impossible days such as 2026-02-30 and months outside 1 to 12.
  const date::year_month_day ymd{date::year{*year}, date::month(*month), date::day(*day)};
  if (!ymd.ok()) return std::nullopt;
  return date::sys_days{ymd};
}

std::optional<std::chrono::milliseconds> readClock(Scanner& in) {
  const auto hour = in.digits(2);
  if (!hour || *hour > 23 || !in.take(':')) return std::nullopt;
  const auto minute = in.digits(2);
  if (!minute || *minute > 59) return std::nullopt;
  int second = 0;
  int millis = 0;
  // Seconds are optional, and a fraction after "." or "," is read only after them.
  if (in.take(':')) {
    const auto s = in.digits(2);
    if (!s || *s > 59) return std::nullopt;
    second = *s;
    if (in.takeAnyOf(".,")) {
      const auto fraction = in.fractionMillis();
      if (!fraction) return std::nullopt;
      millis = *fraction;
    }
  }
  return std::chrono::hours{*hour} + std::chrono::minutes{*minute} + std::chrono::seconds{second} +
         std::chrono::milliseconds{millis};
}

// The offset east of UTC; no offset at all means UTC.
std::optional<std::chrono::minutes> readOffset(Scanner& in) {
  if (in.atEnd() || in.takeAnyOf("Zz")) return std::chrono::minutes{0};
  const char sign = in.peek();
  if (!in.takeAnyOf("+-")) return std::nullopt;
  const auto hours = in.digits(2);
  if (!hours || *hours > 23) return std::nullopt;
  // The colon is optional: "+0530" and "+05:30" both give 330 minutes.
  in.take(':');
  const auto minutes = in.digits(2);
  if (!minutes || *minutes > 59) return std::nullopt;
  const std::chrono::minutes offset{*hours * 60 + *minutes};
  return sign == '-' ? -offset : offset;
}

// Negative for times before 1970.
EpochMillis millisOf(std::chrono::sys_time<std::chrono::milliseconds> time) { return time.time_since_epoch().count(); }

// Replies write times with a four-digit year; an offset may push a time just past one.
bool hasFourDigitYear(std::chrono::sys_time<std::chrono::milliseconds> time) {
  const date::year year = date::year_month_day{date::floor<date::days>(time)}.year();
  return year >= date::year{0} && year <= date::year{9999};
}

}  // namespace

std::optional<EpochMillis> parseExecutionTime(std::string_view text) {
  Scanner in(text);
  const auto day = readDate(in);
  if (!day) return std::nullopt;
  const std::chrono::sys_time<std::chrono::milliseconds> midnight{*day};
  // A bare date means midnight UTC; no offset may follow it.
  if (in.atEnd()) return millisOf(midnight);
  // The date and the clock are separated by T, t or a single space.
  if (!in.takeAnyOf("Tt ")) return std::nullopt;
  const auto clock = readClock(in);
  if (!clock) return std::nullopt;
  const auto offset = readOffset(in);
  if (!offset || !in.atEnd()) return std::nullopt;
  // The offset is subtracted from the local time: "2026-01-01T01:00+02:00" gives
  // 2025-12-31T23:00Z.
  const auto utc = midnight + *clock - *offset;
  // "0000-01-01T00:30+01:00" falls in year -1 and is refused.
  if (!hasFourDigitYear(utc)) return std::nullopt;
  return millisOf(utc);
}

}  // namespace keldran
