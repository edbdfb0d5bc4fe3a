/*
 * Tests parseExecutionTime, which reads ISO 8601 text into an instant, and formatInstant, which
 * writes the instant as UTC with milliseconds. Missing seconds or a missing time default to zero,
 * and a missing zone means UTC. Offsets are subtracted, even across midnight. Fractions beyond
 * milliseconds are cut, and any result whose UTC year needs more or fewer than four digits is
 * refused.
 */
#include "domain/execution_time.h"

#include <gtest/gtest.h>

namespace keldran {
namespace {

TEST(ExecutionTimeTest, ReadsTheAcceptedFormsAsUtcInstants) {
  // An offset is subtracted to reach UTC: 13:00 at +03:00 is 10:00, and 05:30 at -0430 gains four
  // and a half hours to reach 10:00. Seven fractional digits keep only the first three, not
  // rounded.
  const struct {
    std::string_view text;
    std::string_view utc;
  } cases[] = {
      {"2026-06-28T10:00:00.000Z", "2026-06-28T10:00:00.000Z"},
      {"2026-06-28T10:00:00Z", "2026-06-28T10:00:00.000Z"},
      {"2026-06-28T10:00:00", "2026-06-28T10:00:00.000Z"},
      {"2026-06-28T10:00", "2026-06-28T10:00:00.000Z"},
      {"2026-06-28T13:00:00+03:00", "2026-06-28T10:00:00.000Z"},
      {"2026-06-28T05:30:00-0430", "2026-06-28T10:00:00.000Z"},
      {"2026-06-28T01:00:00+03:00", "2026-06-27T22:00:00.000Z"},
      {"2026-06-28 10:00", "2026-06-28T10:00:00.000Z"},
      {"2026-06-28 10:00:59", "2026-06-28T10:00:59.000Z"},
      {"2026-06-28", "2026-06-28T00:00:00.000Z"},
      {"2026-06-28T10:00:00.1234567Z", "2026-06-28T10:00:00.123Z"},
      {"2026-06-28T10:00:00.5Z", "2026-06-28T10:00:00.500Z"},
      {"2024-02-29T23:59:59.999Z", "2024-02-29T23:59:59.999Z"},
      {"2024-02-29T10:00:00+14:00", "2024-02-28T20:00:00.000Z"},
      {"9999-12-31T23:59:59.999Z", "9999-12-31T23:59:59.999Z"},
      {"0000-01-01T00:00:00Z", "0000-01-01T00:00:00.000Z"},
  };
  for (const auto& c : cases) {
    const auto parsed = parseExecutionTime(c.text);
    ASSERT_TRUE(parsed) << c.text;
    EXPECT_EQ(formatInstant(*parsed), c.utc) << c.text;
  }
}

// Beyond impossible calendar values, the parser also refuses hour 24, a leap second, a point
// without digits, trailing text and a bare millisecond count.
TEST(ExecutionTimeTest, RefusesOtherTextAndImpossibleDates) {
  for (std::string_view text :
       {"", "yesterday", "2026-02-30", "2023-02-29", "2026-13-01", "2026-06-28T24:00", "2026-06-28T10:60",
        "2026-06-28T10:00:00+25:00", "2026-06-28T10:00:00.Z", "28.06.2026", "2026-6-28", "2026-06-28T10",
        "2026-06-28T10:00:00Zjunk", "1719568800000", "2026-06-28T23:59:60Z",
        // UTC years that a reply could not write with four digits
        "9999-12-31T23:59:59-00:01", "0000-01-01T00:00:00+00:01"}) {
    EXPECT_FALSE(parseExecutionTime(text)) << text;
  }
}

}  // namespace
}  // namespace keldran
