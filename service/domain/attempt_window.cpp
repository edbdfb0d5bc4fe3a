#include "domain/attempt_window.h"

namespace keldran {
namespace {

constexpr std::size_t kSweepEvery = 1024;

}  // namespace

std::optional<std::chrono::seconds> AttemptWindow::tryAttempt(const std::string& key, Clock::time_point now) {
  std::lock_guard lock(mutex_);
  if (++recordsSinceSweep_ >= kSweepEvery) forgetExpired(now);
  Entry& entry = entries_[key];
  if (entry.count == 0 || now >= entry.opened + window_) entry = Entry{now, 0};
  if (entry.count >= limit_) {
    const auto remaining = std::chrono::ceil<std::chrono::seconds>(entry.opened + window_ - now);
    return std::max(remaining, std::chrono::seconds(1));
  }
  ++entry.count;
  return std::nullopt;
}

void AttemptWindow::forgive(const std::string& key) {
  std::lock_guard lock(mutex_);
  const auto found = entries_.find(key);
  if (found != entries_.end() && found->second.count > 0) --found->second.count;
}

void AttemptWindow::forgetExpired(Clock::time_point now) {
  recordsSinceSweep_ = 0;
  std::erase_if(entries_, [&](const auto& item) { return now >= item.second.opened + window_; });
}

}  // namespace keldran
