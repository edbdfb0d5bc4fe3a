#pragma once

#include <chrono>
#include <optional>
#include <string>

namespace keldran::testing {

// A plain TCP connection to 127.0.0.1, for what an HTTP client library will not
// send: a declared length without its body, a chunked body cut short, idle sockets.
class RawConnection {
 public:
  explicit RawConnection(unsigned short port);
  ~RawConnection();
  RawConnection(const RawConnection&) = delete;
  RawConnection& operator=(const RawConnection&) = delete;
  RawConnection(RawConnection&& other) noexcept;

  // Sends everything; false when the peer closed or reset the connection.
  bool send(const std::string& bytes);
  // Reads until one whole HTTP reply (head and Content-Length body) is in, the
  // peer closes, or the time limit passes; gives what arrived.
  std::string readReply(std::chrono::milliseconds limit = std::chrono::seconds(5));

 private:
  int fd_ = -1;
  std::string pending_;
};

// The status code of a raw HTTP reply ("HTTP/1.1 413 ..." gives 413), 0 for none.
int statusOf(const std::string& reply);

}  // namespace keldran::testing
