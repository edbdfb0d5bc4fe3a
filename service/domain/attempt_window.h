#pragma once

#include <chrono>
#include <cstddef>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>

namespace keldran {

// Counts attempts per key in fixed windows: a window opens with a key's first
// attempt and lasts `window`; once `limit` attempts fall into it, the key is
// refused until the window ends. Checking and counting are one step, so
// concurrent attempts cannot slip past the limit. Safe to share between threads.
class AttemptWindow {
 public:
  using Clock = std::chrono::steady_clock;

  AttemptWindow(std::size_t limit, std::chrono::seconds window) : limit_(limit), window_(window) {}

  // Counts an attempt of `key` and gives nothing, or, when the key has no
  // attempts left, counts nothing and gives the seconds until it may try again
  // (at least 1).
  std::optional<std::chrono::seconds> tryAttempt(const std::string& key, Clock::time_point now);

  // Takes back one counted attempt of `key`, for an attempt that turned out not
  // to count (a login that succeeded).
  void forgive(const std::string& key);

 private:
  struct Entry {
    Clock::time_point opened;
    std::size_t count = 0;
  };

  void forgetExpired(Clock::time_point now);

  const std::size_t limit_;
  const std::chrono::seconds window_;
  std::mutex mutex_;
  std::unordered_map<std::string, Entry> entries_;
  std::size_t recordsSinceSweep_ = 0;
};

}  // namespace keldran
