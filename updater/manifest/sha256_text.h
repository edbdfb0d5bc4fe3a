#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

#include "common/result.h"

namespace keldran::manifest {

// The bytes of a hexadecimal digest text (surrounding white space ignored, either
// case). The length is not checked here; a wrong length fails the digest comparison.
common::Result<std::vector<std::byte>> decodeSHA256(std::string_view text);

}  // namespace keldran::manifest
