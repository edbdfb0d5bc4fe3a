// Version comparison: up to three versions, one a line.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "check.h"
#include "manifest/version.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  std::array<std::string_view, 3> versions;
  // Splits the input at newlines into at most three versions; when lines run out, the remaining
  // versions are empty.
  for (auto& version : versions) {
    const auto end = text.find('\n');
    version = text.substr(0, end);
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
  }
  const auto newer = [](std::string_view a, std::string_view b) { return keldran::manifest::isNewerVersion(a, b); };
  const auto [a, b, c] = versions;
  // Together these checks are the rules of a strict order: nothing is newer than itself, no pair
  // is newer both ways, and "newer than" is transitive.
  FUZZ_CHECK(!newer(a, a));
  FUZZ_CHECK(!(newer(a, b) && newer(b, a)));
  if (newer(a, b) && newer(b, c)) FUZZ_CHECK(newer(a, c));
  keldran::manifest::canonicalVersion(a);
  return 0;
}
