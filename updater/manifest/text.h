#pragma once

#include <string_view>

namespace manifest {

// The text without white space at either end.
std::string_view trimSpace(std::string_view text);

}  // namespace manifest
