#pragma once

#include <string>
#include <string_view>

namespace keldran::manifest {

// The version text with one leading "v" or "V" removed; nothing else changes.
std::string canonicalVersion(std::string_view version);

// Whether `offered` is a higher semantic version than `running` (both with or without
// one leading "v"). MAJOR and MAJOR.MINOR stand for MAJOR.0.0 and MAJOR.MINOR.0; build
// metadata is ignored; an invalid text ranks below every valid one. An empty offer is
// never newer; anything offered is newer than an empty running version.
bool isNewerVersion(std::string_view offered, std::string_view running);

}  // namespace keldran::manifest
