#pragma once

#include <string_view>

#include "shell/asset_handler.h"

namespace keldran::assets {

inline constexpr std::string_view kDevServerAddress = "http://localhost:5173";

// A reverse proxy to the front-end development server: method, path, query, headers
// and body go through, hop-by-hop headers do not. 502 when the server cannot be
// reached; every request answers 500 "invalid dev server URL" when `address` is not
// an http(s) address.
shell::AssetHandler devServerProxy(std::string_view address = kDevServerAddress);

}  // namespace keldran::assets
