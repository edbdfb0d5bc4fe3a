#include "shell/http_message.h"

#include <algorithm>
#include <cctype>

namespace shell {

bool headerNameEquals(std::string_view a, std::string_view b) {
  return std::ranges::equal(a, b, [](unsigned char x, unsigned char y) { return std::tolower(x) == std::tolower(y); });
}

std::optional<std::string> findHeader(const HttpHeaders& headers, std::string_view name) {
  for (const auto& [key, value] : headers) {
    if (headerNameEquals(key, name)) return value;
  }
  return std::nullopt;
}

}  // namespace shell
