/*
 * Table tests for the version helpers. isNewerVersion must rank offered against running by
 * semantic-version precedence: it accepts a leading v or V, pads short numeric forms, ignores
 * build metadata, and ranks invalid texts below valid ones. canonicalVersion must strip exactly
 * one leading v or V.
 */
#include <gtest/gtest.h>

#include "manifest/version.h"

namespace keldran::manifest {
namespace {

// One row: the offered text, the running text, and whether offered must rank strictly above
// running.
struct NewerCase {
  const char* offered;
  const char* running;
  bool newer;
};

// gtest finds this PrintTo through argument lookup and uses it to name parameters, so a failing
// row shows both version texts.
void PrintTo(const NewerCase& c, std::ostream* out) { *out << '"' << c.offered << "\" vs \"" << c.running << '"'; }

class IsNewerVersion : public ::testing::TestWithParam<NewerCase> {};

TEST_P(IsNewerVersion, ComparesBySemanticVersionPrecedence) {
  const auto& c = GetParam();
  EXPECT_EQ(isNewerVersion(c.offered, c.running), c.newer) << c.offered << " vs " << c.running;
}

// Worked rows: 1.0.0-alpha.beta beats 1.0.0-alpha.1 because a non-numeric identifier outranks a
// numeric one. "0.5" equals "0.5.0", so neither is newer. Numbers beyond 64 bits still compare by
// value. "anything" beats an empty running text even though invalid texts otherwise tie.
INSTANTIATE_TEST_SUITE_P(
    Table, IsNewerVersion,
    ::testing::Values(
        // the same release, with and without the leading v
        NewerCase{"v0.5.1", "0.5.1", false}, NewerCase{"V0.5.1", "v0.5.1", false}, NewerCase{"0.5.2", "0.5.1", true},
        NewerCase{"v0.6.0", "0.5.1", true}, NewerCase{"0.5.0", "0.5.1", false}, NewerCase{"1.0.0", "0.99.99", true},
        // numbers compare by value, not as text
        NewerCase{"0.5.10", "0.5.9", true}, NewerCase{"10.0.0", "9.0.0", true},
        NewerCase{"100000000000000000000.0.0", "99999999999999999999.0.0", true},
        // short forms
        NewerCase{"0.6", "0.5.1", true}, NewerCase{"1", "0.9.9", true}, NewerCase{"0.5", "0.5.0", false},
        NewerCase{"0.5.0", "0.5", false}, NewerCase{"0.6", "0.6.1", false},
        // short forms take no pre-release or build metadata: invalid
        NewerCase{"0.6-rc.1", "0.5.1", false}, NewerCase{"1+build", "0.5.1", false},
        // pre-releases rank below their release
        NewerCase{"0.5.1-rc.1", "0.5.1", false}, NewerCase{"0.6.0-beta", "0.5.1", true},
        NewerCase{"0.5.1", "0.5.1-rc.1", true}, NewerCase{"1.0.0-alpha.1", "1.0.0-alpha", true},
        NewerCase{"1.0.0-alpha.beta", "1.0.0-alpha.1", true}, NewerCase{"1.0.0-beta.11", "1.0.0-beta.2", true},
        NewerCase{"1.0.0-rc.1", "1.0.0-beta.11", true}, NewerCase{"1.0.0-alpha", "1.0.0-alpha.1", false},
        NewerCase{"1.0.0-a-b", "1.0.0-a", true},
        // build metadata is ignored
        NewerCase{"0.5.1+build.7", "0.5.1", false}, NewerCase{"0.5.1", "0.5.1+build.7", false},
        NewerCase{"0.5.2+007", "0.5.1", true},
        // invalid texts rank below every valid one, and equal each other
        NewerCase{" 0.6.0", "0.5.1", false}, NewerCase{"0.06.0", "0.5.1", false}, NewerCase{"0.6.0 ", "0.5.1", false},
        NewerCase{"0.6.0.1", "0.5.1", false}, NewerCase{"0.6.0-", "0.5.1", false},
        NewerCase{"0.6.0-rc..1", "0.5.1", false}, NewerCase{"0.6.0-01", "0.5.1", false},
        NewerCase{"0.6.0+", "0.5.1", false}, NewerCase{"vv0.6.0", "0.5.1", false}, NewerCase{"0.x.0", "0.5.1", false},
        NewerCase{"0.5.1", "dev", true}, NewerCase{"garbage", "other garbage", false},
        // empty texts
        NewerCase{"", "0.5.1", false}, NewerCase{"v", "0.5.1", false}, NewerCase{"0.0.1", "", true},
        NewerCase{"anything", "", true}, NewerCase{"0.0.1", "v", true}, NewerCase{"", "", false}));

// Only the first character is examined, so a space before the v keeps it, and "vv1" keeps its
// second v.
TEST(CanonicalVersion, RemovesOneLeadingVAndNothingElse) {
  const std::pair<const char*, const char*> cases[] = {
      {"v0.5.1", "0.5.1"},    {"V0.5.1", "0.5.1"},   {"vv1", "v1"}, {"0.5.1", "0.5.1"},
      {" v0.5.1", " v0.5.1"}, {"v0.5.1 ", "0.5.1 "}, {"", ""},      {"v", ""},
  };
  for (const auto& [input, expected] : cases) {
    EXPECT_EQ(canonicalVersion(input), expected) << input;
  }
}

}  // namespace
}  // namespace keldran::manifest
