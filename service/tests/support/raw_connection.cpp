/*
 * Speaks HTTP over a bare loopback socket, so tests can send bytes exactly as written and read
 * replies back one at a time. readReply keeps bytes that arrive after a reply in pending_, so a
 * later call returns the next reply without waiting. statusOf then reads the code from the reply
 * text.
 */
#include "support/raw_connection.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <strings.h>

#include <utility>

namespace keldran::testing {
namespace {

// The length of the first whole reply in `text`, or nothing while it is incomplete.
std::optional<std::size_t> wholeReplyLength(const std::string& text) {
  // Only Content-Length is counted: a reply is whole once its head and that many body bytes are
  // in. For example, a head ending at index 100 with length 5 needs 109 bytes.
  const auto headEnd = text.find("\r\n\r\n");
  if (headEnd == std::string::npos) return std::nullopt;
  std::size_t bodyLength = 0;
  const std::string head = text.substr(0, headEnd);
  // The search starts at the first line break, so the status line is never taken for a header.
  for (std::size_t at = head.find("\r\n"); at != std::string::npos; at = head.find("\r\n", at + 2)) {
    const std::string name = "content-length:";
    if (strncasecmp(head.c_str() + at + 2, name.c_str(), name.size()) == 0)
      bodyLength = std::stoul(head.substr(at + 2 + name.size()));
  }
  const std::size_t total = headEnd + 4 + bodyLength;
  if (text.size() < total) return std::nullopt;
  return total;
}

}  // namespace

RawConnection::RawConnection(unsigned short port) {
  fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  // When the socket or connect fails, fd_ stays -1 and every later send or read fails.
  if (fd_ < 0) return;
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(port);
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::connect(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    ::close(fd_);
    fd_ = -1;
  }
}

RawConnection::~RawConnection() {
  if (fd_ >= 0) ::close(fd_);
}

RawConnection::RawConnection(RawConnection&& other) noexcept : fd_(other.fd_), pending_(std::move(other.pending_)) {
  // The moved-from object gets -1 so only one of the two closes the socket.
  other.fd_ = -1;
}

bool RawConnection::send(const std::string& bytes) {
  std::size_t sent = 0;
  while (sent < bytes.size()) {
    // MSG_NOSIGNAL makes a closed peer return an error here instead of raising SIGPIPE.
    const ssize_t n = ::send(fd_, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
    if (n <= 0) return false;
    sent += static_cast<std::size_t>(n);
  }
  return true;
}

std::string RawConnection::readReply(std::chrono::milliseconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (true) {
    // Buffered bytes are checked before waiting, so a reply left over from an earlier read is
    // returned at once.
    if (auto length = wholeReplyLength(pending_)) {
      std::string reply = pending_.substr(0, *length);
      pending_.erase(0, *length);
      return reply;
    }
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) break;
    pollfd wait{fd_, POLLIN, 0};
    if (::poll(&wait, 1, static_cast<int>(left.count())) <= 0) break;
    char buffer[16 * 1024];
    const ssize_t n = ::recv(fd_, buffer, sizeof buffer, 0);
    if (n <= 0) break;
    pending_.append(buffer, static_cast<std::size_t>(n));
  }
  // On timeout, close or error, whatever arrived is returned, possibly a partial reply or nothing,
  // and the buffer is cleared.
  return std::exchange(pending_, std::string());
}

int statusOf(const std::string& reply) {
  // Only HTTP/1.1 replies of at least 12 characters are read; "HTTP/1.1 404 Not Found" gives 404
  // from characters 9 to 11.
  if (reply.rfind("HTTP/1.1 ", 0) != 0 || reply.size() < 12) return 0;
  return std::stoi(reply.substr(9, 3));
}

}  // namespace keldran::testing
