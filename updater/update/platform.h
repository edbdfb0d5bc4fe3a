#pragma once

#include <string>

namespace keldran::update {

// The operating system and processor architecture this program runs on, in the short
// names used by release platform keys ("linux", "darwin", "windows"; "amd64", "arm64").
std::string runningOperatingSystem();
std::string runningArchitecture();

}  // namespace keldran::update
