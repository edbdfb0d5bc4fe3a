#pragma once

#include <string_view>

#include "http/message.h"

namespace keldran::http {

// The whole number under `key` in the query, `fallback` when absent; raises 422
// naming the key for anything but a whole number from `min` to `max`.
int boundedIntegerQuery(const Request& request, std::string_view key, int min, int max, int fallback);

}  // namespace keldran::http
