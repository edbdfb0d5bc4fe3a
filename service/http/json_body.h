#pragma once

#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "http/message.h"

namespace keldran::http {

// The request body as a JSON object; raises 400 for malformed JSON (invalid
// UTF-8 too), a body that is not an object, or text holding U+0000.
nlohmann::json parseJsonObject(const Request& request);

// The text under `key`: nothing when absent; raises 400 when it has another JSON type.
std::optional<std::string> optionalString(const nlohmann::json& body, const char* key);

// As optionalString, but JSON null is allowed: absent gives nothing, null gives
// an empty inner value.
std::optional<std::optional<std::string>> optionalNullableString(const nlohmann::json& body, const char* key);

}  // namespace keldran::http
