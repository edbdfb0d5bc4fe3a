#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "domain/instant.h"

namespace keldran {

// How many attempts a key has made in its current window.
struct AttemptCount {
  EpochMillis windowEnds = 0;
  long long attempts = 0;
};

// Where attempt counts are kept. The service keeps them in its database, so that
// every instance on it counts together.
class AttemptStore {
 public:
  using Change = std::function<std::optional<AttemptCount>(std::optional<AttemptCount>)>;
  virtual ~AttemptStore() = default;
  // Gives `change` the key's count (nothing when it has none) and keeps what it
  // returns (nothing forgets the key), as one step no other change can split.
  virtual void update(const std::string& key, const Change& change) = 0;
};

// Counts attempts per key in fixed windows: a window opens with a key's first
// attempt and lasts `window`; once `limit` attempts fall into it, the key is
// refused until the window ends. Checking and counting are one step, so
// concurrent attempts cannot slip past the limit. Safe to share between threads.
class AttemptWindow {
 public:
  // Keys are kept in `store` under "`scope`:key", so windows of several kinds can share one store.
  AttemptWindow(std::size_t limit, std::chrono::seconds window, std::shared_ptr<AttemptStore> store, std::string scope)
      : limit_(limit), window_(window), store_(std::move(store)), scope_(std::move(scope)) {}

  // Counts an attempt of `key` and gives nothing, or, when the key has no
  // attempts left, counts nothing and gives the seconds until it may try again
  // (at least 1).
  std::optional<std::chrono::seconds> tryAttempt(const std::string& key, EpochMillis now);

  // Takes back one counted attempt of `key`, for an attempt that turned out not
  // to count (a login that succeeded).
  void forgive(const std::string& key);

 private:
  std::string storedKey(const std::string& key) const { return scope_ + ":" + key; }

  const std::size_t limit_;
  const std::chrono::seconds window_;
  std::shared_ptr<AttemptStore> store_;
  const std::string scope_;
};

}  // namespace keldran
