#pragma once

#include <chrono>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "common/result.h"

namespace keldran::manifest {

// One platform's entry of the update manifest.
struct platformArtifact {
  std::string url;
  std::string sha256;
  std::int64_t size = 0;  // 0: not given
};

// The update manifest; absent keys read as empty values, unknown keys are ignored.
struct manifestFile {
  std::string version;
  std::string releaseDate;
  std::string notes;
  bool mandatory = false;
  std::map<std::string, platformArtifact> platforms;
};

// Decodes the first JSON value of `body` (anything after it is ignored) as a manifest.
// Errors describe what is wrong with the document.
common::Result<manifestFile> decodeManifest(std::string_view body);

// Midnight UTC of a date written as year-month-day with four, two and two digits;
// nothing for any other text or an impossible date.
std::optional<std::chrono::sys_seconds> parseReleaseDate(std::string_view text);

}  // namespace keldran::manifest
