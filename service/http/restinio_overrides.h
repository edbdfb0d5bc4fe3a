#pragma once

// The server library's traits as this service uses them, and the two member functions
// of the library that it replaces (http/restinio_overrides.cpp). The replacements are
// the library's own code of one version, changed: another version must not build.
#include <restinio/all.hpp>
#include <restinio/version.hpp>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <string>

#include "http/log.h"
#include "http/pipeline.h"

static_assert(RESTINIO_VERSION == RESTINIO_VERSION_MAKE(0ull, 6ull, 16ull),
              "http/restinio_overrides.cpp replaces code of RESTinio 0.6.16: compare acceptor_t::call_accept_now "
              "and connection_t::consume_data with the new version's, then change the version here and in "
              "service/CMakeLists.txt");

namespace keldran::http {

// A body is never held beyond kMaxBodyBytes: a larger declared length is answered
// at once, and its bytes (up to kDiscardableBodyBytes) are read and dropped so the
// client can read the reply and keep its connection.
inline constexpr std::uint64_t kDiscardableBodyBytes = 16 * kMaxBodyBytes;
// After a failed accept (out of files, say) the next try waits this long.
inline constexpr std::chrono::milliseconds kAcceptRetryDelay{100};

// Marks a request whose body was refused for its size; a client cannot send a
// field of this name (blanks are not allowed in field names).
inline constexpr const char* kBodyRefusedField = "keldran body refused";
inline constexpr const char* kBodyRefusedClose = "close";

// Receives the server library's reports; only the acceptor's failures and
// recoveries reach the service log, once per episode.
class ServerLogger {
 public:
  ServerLogger() = default;
  explicit ServerLogger(Logger* log) : log_(log) {}

  template <class Builder>
  void trace(Builder&&) const noexcept {}
  template <class Builder>
  void info(Builder&&) const noexcept {}
  template <class Builder>
  void warn(Builder&&) const noexcept {}
  template <class Builder>
  void error(Builder&&) const noexcept {}

  void acceptFailed(const std::string& reason) noexcept {
    if (!failing_.exchange(true) && log_) {
      try {
        log_->line("cannot accept connections: " + reason + "; retrying until it works again");
      } catch (...) {
      }
    }
  }
  void acceptWorks() noexcept {
    if (failing_.load(std::memory_order_relaxed) && failing_.exchange(false) && log_) {
      try {
        log_->line("accepting connections again");
      } catch (...) {
      }
    }
  }

 private:
  Logger* log_ = nullptr;
  std::atomic<bool> failing_{false};
};

struct ServerTraits : restinio::traits_t<restinio::asio_timer_manager_t, ServerLogger> {
  static constexpr bool use_connection_count_limiter = true;
};

}  // namespace keldran::http

// Declared before any use of the server, so that none makes the library's own.
template <>
void restinio::impl::acceptor_t<keldran::http::ServerTraits>::call_accept_now(std::size_t index) noexcept;
template <>
void restinio::impl::connection_t<keldran::http::ServerTraits>::consume_data(const char* data, std::size_t length);
