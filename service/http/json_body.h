#pragma once

#include <nlohmann/json.hpp>

#include "http/message.h"

namespace keldran::http {

// The request body as a JSON object, for a JsonReader to read (see readStrictJson);
// raises 400 for malformed JSON (invalid UTF-8 and bytes after the value too), a key
// given twice in one object, a body that is not an object, or text holding U+0000.
nlohmann::json parseJsonObject(const Request& request);

}  // namespace keldran::http
