/*
 * Checks normaliseSettingsChange, which rewrites a SettingsChange in place and returns its
 * FieldErrors, and isKnownTimeZone. An empty FieldErrors means every given field was accepted.
 * When a row gives both a bad capital and a bad goal, the capital error comes first.
 */
#include "domain/settings_rules.h"

#include <gtest/gtest.h>

#include "domain/time_zone.h"

namespace keldran {
namespace {

using Amount = std::optional<std::optional<std::string>>;

TEST(SettingsRulesTest, AmountsAreNormalisedOrCleared) {
  const struct {
    std::optional<std::string> given;
    std::optional<std::string> stored;
  } cases[] = {
      {" 1000.50 ", "1000.5"},
      {"0", "0"},
      {"0.00", "0"},
      {"007", "7"},
      {"1000", "1000"},
      {"", std::nullopt},
      {"  ", std::nullopt},
      {std::nullopt, std::nullopt},
      {"0.00000001", "0.00000001"},
  };
  for (const auto& c : cases) {
    SettingsChange change;
    change.startingCapital = c.given;
    // value_or prints null for the cleared row, so each failing row can be told apart.
    EXPECT_TRUE(normaliseSettingsChange(change).empty()) << c.given.value_or("null");
    EXPECT_EQ(*change.startingCapital, c.stored) << c.given.value_or("null");
  }
}

TEST(SettingsRulesTest, RefusedAmounts) {
  const struct {
    std::string capital;
    std::string goal;
  } cases[] = {
      {"-0.01", "1000.00000001"},
      {"1e3", "-1"},
      {"abc", "5%"},
      {"1,5", "5 5"},
      {"0.000000001", "0.000000001"},
      {std::string(41, '1'), std::string(100000, '9')},
  };
  for (const auto& c : cases) {
    SettingsChange change;
    change.startingCapital = std::optional(c.capital);
    change.monthlyGoalPercent = std::optional(c.goal);
    const FieldErrors errors = normaliseSettingsChange(change);
    ASSERT_EQ(errors.size(), 2u) << c.capital << " " << c.goal;
    EXPECT_EQ(errors[0].field, "starting_capital");
    EXPECT_EQ(errors[1].field, "monthly_goal_percent");
  }
  // Thirty-one nines, a point and eight digits make 40 characters. That passes once the blanks are
  // trimmed, while the 41 ones above are refused.
  SettingsChange longest;
  longest.startingCapital = std::optional("  " + std::string(31, '9') + ".12345678  ");
  EXPECT_TRUE(normaliseSettingsChange(longest).empty()) << "blanks around do not count";
  SettingsChange limit;
  // The goal allows at most 1000: 1000.0 passes and is stored as 1000, while 1000.00000001 is
  // refused above.
  limit.monthlyGoalPercent = std::optional<std::string>("1000.0");
  EXPECT_TRUE(normaliseSettingsChange(limit).empty());
  EXPECT_EQ(**limit.monthlyGoalPercent, "1000");
}

TEST(SettingsRulesTest, TimeZonesComeFromTheIanaDatabase) {
  for (const char* zone : {"UTC", "Europe/Istanbul", "America/Argentina/Buenos_Aires", "Asia/Kolkata"})
    EXPECT_TRUE(isKnownTimeZone(zone)) << zone;
  for (const char* zone : {"", "Europe/Atlantis", "europe/istanbul", "../UTC", "/etc/localtime", "UTC ", "localtime"})
    EXPECT_FALSE(isKnownTimeZone(zone)) << zone;
  SettingsChange change;
  // normaliseSettingsChange trims the zone before checking it, though isKnownTimeZone on its own
  // refuses a trailing blank.
  change.timezone = " Europe/Istanbul ";
  EXPECT_TRUE(normaliseSettingsChange(change).empty());
  EXPECT_EQ(*change.timezone, "Europe/Istanbul");
}

}  // namespace
}  // namespace keldran
