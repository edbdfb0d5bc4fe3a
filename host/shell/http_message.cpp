/*
 * Searches from the front, so when a header repeats, the first one's value is returned.
 */
#include "shell/http_message.h"

#include "common/text.h"

namespace keldran::shell {

std::optional<std::string> findHeader(const HttpHeaders& headers, std::string_view name) {
  for (const auto& [key, value] : headers) {
    if (common::equalsIgnoringCase(key, name)) return value;
  }
  return std::nullopt;
}

}  // namespace keldran::shell
