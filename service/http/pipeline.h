#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "http/log.h"
#include "http/message.h"
#include "http/router.h"

namespace keldran::http {

// Requests beyond these limits are refused with a problem reply.
inline constexpr std::size_t kMaxBodyBytes = std::size_t{1024} * 1024;
// The restore of a backup alone takes larger bodies, kept in a file while they arrive.
inline constexpr std::uint64_t kMaxSpooledBodyBytes = 256ull * 1024 * 1024;
inline constexpr std::size_t kMaxUrlBytes = std::size_t{32} * 1024;     // path and query
inline constexpr std::size_t kMaxHeaderBytes = std::size_t{32} * 1024;  // one header, name and value
inline constexpr std::size_t kMaxHeaderCount = 100;

// True for the one call whose body is kept in a file while it arrives, up to
// kMaxSpooledBodyBytes (the restore of a backup); `path` is without its query.
bool spoolsBody(std::string_view method, std::string_view path);
// The largest body a call takes.
std::uint64_t bodyLimit(std::string_view method, std::string_view path);

// True for the calls that hash or check a password (Argon2: much memory and CPU
// time each); the server runs them on a few threads of their own, so that a
// crowd of them never holds up the other requests.
bool hashesPassword(std::string_view path);

// What every request goes through around its handler: the size limits, CORS
// (pre-flight included) for the allowed origins under /api/, open CORS for the
// distribution files, and the one turn of raised errors into problem replies.
class Pipeline {
 public:
  Pipeline(const Router& router, std::vector<std::string> allowedOrigins, Logger& log)
      : router_(router), allowedOrigins_(std::move(allowedOrigins)), log_(log) {}

  // Never throws: every failure becomes a reply.
  Response handle(const Request& request) const;

  // From now on only requests whose Host header is one of `hosts` ("localhost:8080")
  // are served; others get 421. Where the service hands out secrets to whoever
  // asks on a loopback address, this keeps pages of other sites that rebind their
  // name to that address out. Call before serving.
  void acceptOnlyHosts(std::vector<std::string> hosts) { allowedHosts_ = std::move(hosts); }

 private:
  Response dispatch(const Request& request) const;
  Response preflight(const Request& request, bool isApi) const;
  bool isAllowedOrigin(const std::optional<std::string>& origin) const;

  const Router& router_;
  const std::vector<std::string> allowedOrigins_;
  std::optional<std::vector<std::string>> allowedHosts_;
  Logger& log_;
};

}  // namespace keldran::http
