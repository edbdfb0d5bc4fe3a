#pragma once

#include <string>
#include <string_view>

#include "common/result.h"

namespace keldran::update {

// An archive member's name as a relative path inside the unpack folder: "." elements and
// repeated slashes dropped. Refused: empty names, absolute names and any ".." element,
// since each could place the member outside the folder.
common::Result<std::string> safeEntryPath(std::string_view name);

// Whether a symbolic link stored at `entryPath` (as returned by safeEntryPath) with the
// given target stays inside the unpack folder when read lexically.
bool linkTargetStaysInside(std::string_view entryPath, std::string_view target);

}  // namespace keldran::update
