/*
 * Tests searchFolded, which turns capitals of the Latin, Greek and Cyrillic alphabets into small
 * letters. Every form of I (İ, ı, I) becomes plain i, and the final sigma becomes σ. Anything
 * without a capital is left alone. It also checks searchFoldTable, a pair of equally long
 * character lists from and to, so each character maps to the one at the same position.
 */
#include "domain/search_fold.h"

#include <gtest/gtest.h>

#include "domain/text.h"

namespace keldran {
namespace {

TEST(SearchFoldTest, CapitalsOfEachAlphabetReadAsSmallLettersAndEveryIAsI) {
  const struct {
    const char* text;
    const char* folded;
  } cases[] = {
      {"BTC/USDT Breakout", "btc/usdt breakout"},
      {"İSTANBUL ıspARTA Işık", "istanbul isparta işik"},
      {"ŞİŞE ÇAĞ ÖLÇÜ ĞÜŞ", "şişe çağ ölçü ğüş"},
      {"ÀÉÎÕÜ ÆØÞ Ÿ ŁŃŐŽ", "àéîõü æøþ ÿ łńőž"},
      {"ΑΘΉΝΑ ΟΔΌΣ ς", "αθήνα οδόσ σ"},
      {"МОСКВА ЁЖ Ђ", "москва ёж ђ"},
      {"× ß 50% _ 🙂 漢字", "× ß 50% _ 🙂 漢字"},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(searchFolded(c.text), c.folded) << c.text;
}

TEST(SearchFoldTest, TheTableForTranslateHoldsOneSmallLetterPerCapital) {
  const SearchFoldTable& table = searchFoldTable();
  // Equal character counts, not byte counts, are what let a position-by-position translation pair
  // each capital with its small letter.
  ASSERT_EQ(characterCount(table.from), characterCount(table.to));
  EXPECT_EQ(searchFolded(table.from), table.to);
  // Folding the small letters again changes nothing.
  EXPECT_EQ(searchFolded(table.to), table.to);
}

}  // namespace
}  // namespace keldran
