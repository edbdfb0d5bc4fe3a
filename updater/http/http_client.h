#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "common/result.h"
#include "update/context.h"

namespace keldran::http {

using common::Status;
using update::Context;

struct ResponseHead {
  long status = 0;
  std::string statusLine;           // code and reason, as in "404 Not Found"
  std::int64_t contentLength = -1;  // -1 when the reply declares none
};

// Receives one reply. An error from either call ends the transfer and is what the
// request returns, unchanged.
class ResponseReader {
 public:
  virtual ~ResponseReader() = default;
  // Called once, before any body bytes, also for a reply without a body.
  virtual Status onHead(const ResponseHead& head) = 0;
  // Called with consecutive pieces of the body, each at most Client::kChunkSize bytes.
  virtual Status onBody(std::span<const std::byte> bytes) = 0;
};

struct ClientOptions {
  // Limit on a whole exchange, reading the body included.
  std::chrono::milliseconds timeout = std::chrono::seconds(30);
};

// An HTTP(S) client over libcurl. It holds only its settings, so one client may serve
// concurrent requests. Redirects are followed; only http and https are spoken.
class Client {
 public:
  static constexpr std::size_t kChunkSize = std::size_t{32} * 1024;

  explicit Client(ClientOptions options = {});

  // GET without a body or headers of the caller's own. Transport failures, the time
  // limit and cancellation through the context come back as errors starting "http: ".
  Status get(const Context& context, const std::string& url, ResponseReader& reader) const;

 private:
  ClientOptions options_;
};

}  // namespace keldran::http
