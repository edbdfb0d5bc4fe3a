#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace keldran::shell {

// Header fields in arrival order; names keep their spelling, lookups ignore case.
using HttpHeaders = std::vector<std::pair<std::string, std::string>>;

// The value of the first header named `name`, compared without regard to case.
std::optional<std::string> findHeader(const HttpHeaders& headers, std::string_view name);

// A request for the page's own origin as the asset handler sees it. `path` is the
// URL's path as sent (percent-encoding kept), `query` the text after "?" without it.
struct AssetRequest {
  std::string method = "GET";
  std::string path = "/";
  std::string query;
  HttpHeaders headers;
  std::string body;
};

struct AssetResponse {
  int status = 200;
  HttpHeaders headers;
  std::string body;
};

}  // namespace keldran::shell
