#include "domain/attempt_window.h"

namespace keldran {
namespace {

constexpr std::size_t kSweepEvery = 1024;

}  // namespace

std::optional<std::chrono::seconds> AttemptWindow::retryAfter(const std::string& key, Clock::time_point now) {
  std::lock_guard lock(mutex_);
  const auto found = entries_.find(key);
  if (found == entries_.end()) return std::nullopt;
  const Clock::time_point closes = found->second.opened + window_;
  if (now >= closes || found->second.count < limit_) return std::nullopt;
  const auto remaining = std::chrono::ceil<std::chrono::seconds>(closes - now);
  return std::max(remaining, std::chrono::seconds(1));
}

void AttemptWindow::record(const std::string& key, Clock::time_point now) {
  std::lock_guard lock(mutex_);
  if (++recordsSinceSweep_ >= kSweepEvery) forgetExpired(now);
  Entry& entry = entries_[key];
  if (entry.count == 0 || now >= entry.opened + window_) entry = Entry{now, 0};
  ++entry.count;
}

void AttemptWindow::forgetExpired(Clock::time_point now) {
  recordsSinceSweep_ = 0;
  std::erase_if(entries_, [&](const auto& item) { return now >= item.second.opened + window_; });
}

}  // namespace keldran
