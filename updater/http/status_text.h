#pragma once

#include <string>

namespace keldran::http {

// The standard reason phrase of an HTTP status code, empty for codes without one.
std::string statusText(long code);

}  // namespace keldran::http
