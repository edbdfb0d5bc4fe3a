#pragma once

#include <string>
#include <string_view>

namespace keldran::manifest {

// The media type of a release file, by the extension of its name (case ignored).
std::string filetypeOf(std::string_view fileName);

}  // namespace keldran::manifest
