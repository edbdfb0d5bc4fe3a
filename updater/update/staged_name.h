#pragma once

#include <string>
#include <string_view>

namespace keldran::update {

// The name a downloaded file is staged under when its artifact name cannot be used.
inline constexpr std::string_view kFallbackFileName = "update-download";

// The last slash-separated element of the artifact's file name (trailing slashes
// ignored); an element that would not name a plain file inside the staging folder
// (empty, ".", "..", containing a backslash or a NUL) gives kFallbackFileName.
std::string stagedFileName(std::string_view artifactName);

}  // namespace keldran::update
