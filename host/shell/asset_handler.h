#pragma once

#include <functional>

#include "shell/http_message.h"

namespace keldran::shell {

// Called once per request of the page's origin, on one of the shell's request threads
// (never on the main thread); any number of calls may run at once.
using AssetHandler = std::function<AssetResponse(const AssetRequest&)>;

}  // namespace keldran::shell
