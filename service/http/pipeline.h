#pragma once

#include <string>
#include <vector>

#include "http/log.h"
#include "http/message.h"
#include "http/router.h"

namespace keldran::http {

inline constexpr std::size_t kMaxBodyBytes = 1024 * 1024;

// What every request goes through around its handler: the body limit, CORS
// (pre-flight included) for the allowed origins under /api/, open CORS for the
// distribution files, and the one turn of raised errors into problem replies.
class Pipeline {
 public:
  Pipeline(const Router& router, std::vector<std::string> allowedOrigins, Logger& log)
      : router_(router), allowedOrigins_(std::move(allowedOrigins)), log_(log) {}

  // Never throws: every failure becomes a reply.
  Response handle(const Request& request) const;

 private:
  Response dispatch(const Request& request) const;
  Response preflight(const Request& request, bool isApi) const;
  bool isAllowedOrigin(const std::optional<std::string>& origin) const;

  const Router& router_;
  const std::vector<std::string> allowedOrigins_;
  Logger& log_;
};

}  // namespace keldran::http
