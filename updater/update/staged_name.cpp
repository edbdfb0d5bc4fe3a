/*
 * Chooses the file name a download is staged under.
 */
#include "update/staged_name.h"

#include "common/text.h"

namespace keldran::update {

std::string stagedFileName(std::string_view artifactName) {
  const auto name = common::lastPathElement(artifactName, "/", common::TrailingSeparators::Ignored);
  // The two-character view puts the NUL in the search set, since the literal alone would end at
  // it.
  const bool unusable = name.empty() || name == "." || name == ".." ||
                        name.find_first_of(std::string_view("\\\0", 2)) != std::string_view::npos;
  return unusable ? std::string(kFallbackFileName) : std::string(name);
}

}  // namespace keldran::update
