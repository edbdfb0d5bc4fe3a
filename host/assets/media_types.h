#pragma once

#include <string>
#include <string_view>

namespace keldran::assets {

// The Content-Type for a file name, from the extension of its last path element
// (from its last "."), "application/octet-stream" when the extension is unknown.
std::string mediaTypeFor(std::string_view name);

}  // namespace keldran::assets
