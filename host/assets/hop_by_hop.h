#pragma once

#include "shell/http_message.h"

namespace keldran::assets {

// The headers with every hop-by-hop field removed: the standard ones and any that the
// Connection header names.
shell::HttpHeaders withoutHopByHop(const shell::HttpHeaders& headers);

}  // namespace keldran::assets
