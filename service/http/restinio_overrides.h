#pragma once

// The server library's traits as this service uses them, the two member functions
// of the library that it replaces (http/restinio_overrides.cpp), and the files that
// the restore's large bodies are kept in while they arrive. The replacements are
// the library's own code of one version, changed: another version must not build.
#include <restinio/all.hpp>
#include <restinio/version.hpp>

#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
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

// Names the file a spooled body was kept in (see BodySpools).
inline constexpr const char* kBodyFileField = "keldran body file";

// The files that spooled bodies are being written to, by the parser state of their
// connection. A connection that drops mid-body leaves its file until the next request
// parsed at that place, or the end of the server.
class BodySpools {
 public:
  void useFolder(std::filesystem::path folder) { folder_ = std::move(folder); }
  const std::filesystem::path& folder() const { return folder_; }

  // False when no file could be made.
  bool start(const void* owner) {
    drop(owner);
    if (folder_.empty()) return false;
    std::string name = (folder_ / "body-XXXXXX").string();
    const int fd = ::mkstemp(name.data());
    if (fd < 0) return false;
    std::lock_guard lock(mutex_);
    files_[owner] = Spool{fd, name, 0};
    return true;
  }
  bool active(const void* owner) {
    std::lock_guard lock(mutex_);
    return files_.count(owner) != 0;
  }
  // False when the write failed or the body grew past the limit.
  bool append(const void* owner, const char* data, std::size_t length) {
    std::lock_guard lock(mutex_);
    Spool& spool = files_.at(owner);
    spool.size += length;
    if (spool.size > kMaxSpooledBodyBytes) return false;
    while (length > 0) {
      const ssize_t written = ::write(spool.fd, data, length);
      if (written < 0 && errno == EINTR) continue;
      if (written <= 0) return false;
      data += written;
      length -= static_cast<std::size_t>(written);
    }
    return true;
  }
  // The file of a complete body, closed; it is the caller's to remove.
  std::optional<std::string> finish(const void* owner) {
    std::lock_guard lock(mutex_);
    const auto found = files_.find(owner);
    if (found == files_.end()) return std::nullopt;
    ::close(found->second.fd);
    std::string path = found->second.path;
    files_.erase(found);
    return path;
  }
  void drop(const void* owner) {
    if (auto path = finish(owner)) ::unlink(path->c_str());
  }

 private:
  struct Spool {
    int fd;
    std::string path;
    std::uint64_t size;
  };
  std::filesystem::path folder_;
  std::mutex mutex_;
  std::map<const void*, Spool> files_;
};

inline BodySpools& bodySpools() {
  static BodySpools spools;
  return spools;
}

struct ServerTraits : restinio::traits_t<restinio::asio_timer_manager_t, ServerLogger> {
  static constexpr bool use_connection_count_limiter = true;
};

}  // namespace keldran::http

// Declared before any use of the server, so that none makes the library's own.
template <>
void restinio::impl::acceptor_t<keldran::http::ServerTraits>::call_accept_now(std::size_t index) noexcept;
template <>
void restinio::impl::connection_t<keldran::http::ServerTraits>::consume_data(const char* data, std::size_t length);
