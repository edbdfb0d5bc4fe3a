#pragma once

#include <string>
#include <string_view>

namespace keldran::http {

// Pieces of JSON text appended straight to a reply body, byte for byte as
// Response::json's serialiser writes the same values (so a body may be written
// directly, without building a JSON tree first; objects then list their keys in
// byte order, as that serialiser does).

// A JSON string: quotes, backslashes and control characters escaped, other UTF-8
// as it is; text that is not UTF-8 gets U+FFFD in place of the bad bytes.
void appendJsonString(std::string& out, std::string_view text);
// A JSON number, as the serialiser writes a double.
void appendJsonNumber(std::string& out, double value);
// A stored decimal's text as a JSON number: the double nearest to the decimal.
void appendDecimalAsNumber(std::string& out, std::string_view stored);

}  // namespace keldran::http
