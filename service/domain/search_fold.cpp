#include "domain/search_fold.h"

#include <unicode/utf8.h>

#include <algorithm>
#include <utility>
#include <vector>

namespace keldran {
namespace {

using Fold = std::pair<UChar32, UChar32>;

void addRange(std::vector<Fold>& folds, UChar32 first, UChar32 last, UChar32 offset, UChar32 step = 1) {
  for (UChar32 c = first; c <= last; c += step) folds.emplace_back(c, c + offset);
}

// Capital to small letter, sorted by capital.
std::vector<Fold> makeFolds() {
  std::vector<Fold> folds;
  addRange(folds, 'A', 'Z', 0x20);
  addRange(folds, 0xC0, 0xD6, 0x20);  // Latin-1 capitals around the multiplication sign
  addRange(folds, 0xD8, 0xDE, 0x20);
  addRange(folds, 0x100, 0x12E, 1, 2);  // Latin Extended-A: capital, then its small letter
  folds.emplace_back(0x130, 'i');       // İ
  folds.emplace_back(0x131, 'i');       // ı
  addRange(folds, 0x132, 0x136, 1, 2);
  addRange(folds, 0x139, 0x147, 1, 2);
  addRange(folds, 0x14A, 0x176, 1, 2);
  folds.emplace_back(0x178, 0xFF);  // Ÿ
  addRange(folds, 0x179, 0x17D, 1, 2);
  folds.emplace_back(0x386, 0x3AC);  // Greek capitals with tonos
  addRange(folds, 0x388, 0x38A, 0x25);
  folds.emplace_back(0x38C, 0x3CC);
  addRange(folds, 0x38E, 0x38F, 0x3F);
  addRange(folds, 0x391, 0x3A1, 0x20);
  addRange(folds, 0x3A3, 0x3AB, 0x20);
  folds.emplace_back(0x3C2, 0x3C3);     // final sigma
  addRange(folds, 0x400, 0x40F, 0x50);  // Cyrillic Ѐ..Џ
  addRange(folds, 0x410, 0x42F, 0x20);
  std::sort(folds.begin(), folds.end());
  return folds;
}

const std::vector<Fold>& folds() {
  static const std::vector<Fold> table = makeFolds();
  return table;
}

UChar32 folded(UChar32 c) {
  const auto& table = folds();
  const auto found = std::lower_bound(table.begin(), table.end(), Fold{c, 0});
  return found != table.end() && found->first == c ? found->second : c;
}

void append(std::string& out, UChar32 c) {
  // Every character here was decoded from UTF-8 or comes from the table: it fits.
  uint8_t bytes[U8_MAX_LENGTH];
  int32_t length = 0;
  U8_APPEND_UNSAFE(bytes, length, c);
  out.append(reinterpret_cast<const char*>(bytes), static_cast<std::size_t>(length));
}

}  // namespace

void appendSearchFolded(std::string& out, std::string_view utf8) {
  out.reserve(out.size() + utf8.size());
  const auto* bytes = reinterpret_cast<const uint8_t*>(utf8.data());
  const auto length = static_cast<int32_t>(utf8.size());
  for (int32_t at = 0; at < length;) {
    // Most of what traders write is ASCII: folded here without the table.
    if (const uint8_t byte = bytes[at]; byte < 0x80) {
      out += static_cast<char>(byte >= 'A' && byte <= 'Z' ? byte + 0x20 : byte);
      ++at;
      continue;
    }
    const int32_t start = at;
    UChar32 c = 0;
    U8_NEXT(bytes, at, length, c);
    // Bytes that are not UTF-8 are kept as they are.
    if (c < 0)
      out.append(utf8.substr(static_cast<std::size_t>(start), static_cast<std::size_t>(at - start)));
    else
      append(out, folded(c));
  }
}

std::string searchFolded(std::string_view utf8) {
  std::string out;
  appendSearchFolded(out, utf8);
  return out;
}

const SearchFoldTable& searchFoldTable() {
  static const SearchFoldTable table = [] {
    SearchFoldTable made;
    for (const auto& [capital, small] : folds()) {
      append(made.from, capital);
      append(made.to, small);
    }
    return made;
  }();
  return table;
}

}  // namespace keldran
