#pragma once

#include <string_view>

namespace keldran::http {

// The service's OpenAPI document as JSON: api/openapi.yaml, converted and embedded at build time.
std::string_view openApiDocument();

}  // namespace keldran::http
