#pragma once

// The server library's traits as this service uses them, and the member functions
// of the library that it replaces (http/restinio_overrides.cpp). The replacements are
// the library's own code of one version, changed: another version must not build.
#include <restinio/all.hpp>
#include <restinio/version.hpp>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <string>

#include "http/body_spools.h"
#include "http/log.h"
#include "http/pipeline.h"

static_assert(RESTINIO_VERSION == RESTINIO_VERSION_MAKE(0ull, 6ull, 16ull),
              "http/restinio_overrides.cpp replaces code of RESTinio 0.6.16: compare acceptor_t::call_accept_now, "
              "connection_t::consume_data, connection_t::check_timeout_impl and connection_t::~connection_t with the "
              "new version's, then change the version here and in service/CMakeLists.txt");

namespace keldran::http {

// A body is never held beyond kMaxBodyBytes: a larger declared length is answered
// at once, and its bytes (up to kDiscardableBodyBytes) are read and dropped so the
// client can read the reply and keep its connection.
inline constexpr std::uint64_t kDiscardableBodyBytes = 16 * kMaxBodyBytes;
// After a failed accept (out of files, say) the next try waits this long.
inline constexpr std::chrono::milliseconds kAcceptRetryDelay{100};
// A connection with nothing of its next request arrived is closed after this long while
// the connections are near their limit (the library's minute otherwise): clients that
// only hold connections open must not keep out those waiting to send a request.
inline constexpr std::chrono::seconds kIdleLimitWhenCrowded{5};

// Marks a request whose body was refused for its size, because the server holds too
// many bodies at once, or because the file it was to be kept in could not be made or written; a client cannot send a
// field of this name (blanks are not allowed in field names).
inline constexpr const char* kBodyRefusedField = "keldran body refused";
inline constexpr const char* kBodyRefusedClose = "close";
inline constexpr const char* kBodyRefusedBusy = "busy";
inline constexpr const char* kBodyRefusedUnstorable = "unstorable";

// Bytes of request bodies held by all connections while they arrive. Past the bound a
// body that grows further is refused (503, the connection closes), unless it is the only
// one held: 600 clients each sending just under 1 MiB would otherwise hold 600 MiB.
inline constexpr std::int64_t kMaxBufferedBodyBytes = 64 * 1024 * 1024;
inline std::atomic<std::int64_t> bufferedBodyBytes{0};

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
  // Logged once each time the bodies held reach their bound, and once when they fall below.
  void bodiesFull(bool full) noexcept {
    if (bodiesFull_.exchange(full) == full || !log_) return;
    try {
      log_->line(full ? "request bodies held reached " + std::to_string(kMaxBufferedBodyBytes >> 20) +
                            " MiB; refusing bodies that grow further (503)"
                      : "request bodies held are below their bound again");
    } catch (...) {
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
  std::atomic<bool> bodiesFull_{false};
};

// Counts the open connections of one address: for the log, once when they reach the
// limit (new ones then wait in the listen queue) and once when they are back under nine
// tenths of it, so that traffic at the limit does not log every connection; and from
// nine tenths on, idle connections close sooner (kIdleLimitWhenCrowded).
class ConnectionCounter {
 public:
  ConnectionCounter(Logger& log, std::string address, std::size_t limit)
      : log_(log), address_(std::move(address)), limit_(limit) {}

  bool crowded() const noexcept { return open_.load(std::memory_order_relaxed) >= limit_ * 9 / 10; }

  void state_changed(const restinio::connection_state::notice_t& notice) noexcept {
    const auto cause = notice.cause();
    if (restinio::holds_alternative<restinio::connection_state::accepted_t>(cause)) {
      if (++open_ >= limit_ && !atLimit_.exchange(true))
        say("connection limit reached on " + address_ + " (" + std::to_string(limit_) +
            " open); new connections wait until one closes, idle ones close after " +
            std::to_string(kIdleLimitWhenCrowded.count()) + " s");
    } else if (restinio::holds_alternative<restinio::connection_state::closed_t>(cause)) {
      if (--open_ <= limit_ * 9 / 10 && atLimit_.exchange(false))
        say("connections on " + address_ + " are below the limit again");
    }
  }

 private:
  void say(const std::string& line) noexcept {
    try {
      log_.line(line);
    } catch (...) {
    }
  }

  Logger& log_;
  const std::string address_;
  const std::size_t limit_;
  std::atomic<std::size_t> open_{0};
  std::atomic<bool> atLimit_{false};
};

// Names the file a spooled body was kept in (http/body_spools.h).
inline constexpr const char* kBodyFileField = "keldran body file";

struct ServerTraits : restinio::traits_t<restinio::asio_timer_manager_t, ServerLogger> {
  static constexpr bool use_connection_count_limiter = true;
  using connection_state_listener_t = ConnectionCounter;
};

}  // namespace keldran::http

// Declared before any use of the server, so that none makes the library's own.
template <>
void restinio::impl::acceptor_t<keldran::http::ServerTraits>::call_accept_now(std::size_t index) noexcept;
template <>
void restinio::impl::connection_t<keldran::http::ServerTraits>::consume_data(const char* data, std::size_t length);
template <>
void restinio::impl::connection_t<keldran::http::ServerTraits>::check_timeout_impl();
template <>
restinio::impl::connection_t<keldran::http::ServerTraits>::~connection_t();
