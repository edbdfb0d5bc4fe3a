#pragma once

#include <string>
#include <string_view>

namespace keldran {

// Text folded for finding words in any letter case, the same on every database: the
// capitals of the Latin (Turkish included), Greek and Cyrillic alphabets become small
// letters, final sigma becomes sigma, and the Turkish dotted and dotless i's (İ, I, ı)
// all become i, so "ISPARTA", "ıspARTA" and "İsparta" read alike. Every other
// character stays as it is, one character for one.
std::string searchFolded(std::string_view utf8);
// The same, appended to `out`: a caller folding text after text reuses one buffer.
void appendSearchFolded(std::string& out, std::string_view utf8);

// The same table as two lists of characters, the n-th of the first becoming the n-th of
// the second: what SQL's translate(text, from, to) takes.
struct SearchFoldTable {
  std::string from;
  std::string to;
};
const SearchFoldTable& searchFoldTable();

}  // namespace keldran
