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
// refused until the window ends. Safe to share between threads.
class AttemptWindow {
 public:
  using Clock = std::chrono::steady_clock;

  AttemptWindow(std::size_t limit, std::chrono::seconds window) : limit_(limit), window_(window) {}

  // Seconds until `key` may try again (at least 1), or nothing when it may now.
  std::optional<std::chrono::seconds> retryAfter(const std::string& key, Clock::time_point now);

  void record(const std::string& key, Clock::time_point now);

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
