#pragma once

#include <string>
#include <vector>

#include "http/log.h"
#include "http/message.h"
#include "http/router.h"

namespace keldran::http {

// Requests beyond these limits are refused with a problem reply.
inline constexpr std::size_t kMaxBodyBytes = 1024 * 1024;
inline constexpr std::size_t kMaxUrlBytes = 32 * 1024;     // path and query
inline constexpr std::size_t kMaxHeaderBytes = 32 * 1024;  // one header, name and value
inline constexpr std::size_t kMaxHeaderCount = 100;

// What every request goes through around its handler: the size limits, CORS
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
