// The update manifest as the distribution host (or whoever stands in for it) sends it.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "manifest/manifest_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  keldran::manifest::decodeManifest(text);
  keldran::manifest::parseReleaseDate(text);
  return 0;
}
