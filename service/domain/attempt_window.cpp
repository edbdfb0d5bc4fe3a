#include "domain/attempt_window.h"

namespace keldran {
namespace {

constexpr std::size_t kSweepEvery = 1024;

EpochMillis epochMillis(AttemptWindow::Clock::time_point time) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(time.time_since_epoch()).count();
}

}  // namespace

void MemoryAttemptStore::update(const std::string& key, const Change& change) {
  std::lock_guard lock(mutex_);
  if (++updatesSinceSweep_ >= kSweepEvery) {
    updatesSinceSweep_ = 0;
    const EpochMillis now = nowEpochMillis();
    std::erase_if(counts_, [&](const auto& item) { return now >= item.second.windowEnds; });
  }
  const auto found = counts_.find(key);
  const auto next = change(found == counts_.end() ? std::nullopt : std::optional(found->second));
  if (next)
    counts_[key] = *next;
  else if (found != counts_.end())
    counts_.erase(found);
}

std::optional<std::chrono::seconds> AttemptWindow::tryAttempt(const std::string& key, Clock::time_point now) {
  const EpochMillis at = epochMillis(now);
  const EpochMillis windowMillis = std::chrono::duration_cast<std::chrono::milliseconds>(window_).count();
  std::optional<std::chrono::seconds> wait;
  store_->update(storedKey(key), [&](std::optional<AttemptCount> count) -> std::optional<AttemptCount> {
    if (!count || count->attempts == 0 || at >= count->windowEnds) count = AttemptCount{at + windowMillis, 0};
    if (count->attempts >= static_cast<long long>(limit_)) {
      const auto remaining = std::chrono::ceil<std::chrono::seconds>(std::chrono::milliseconds(count->windowEnds - at));
      wait = std::max(remaining, std::chrono::seconds(1));
      return count;
    }
    ++count->attempts;
    return count;
  });
  return wait;
}

void AttemptWindow::forgive(const std::string& key) {
  store_->update(storedKey(key), [](std::optional<AttemptCount> count) {
    if (count && count->attempts > 0) --count->attempts;
    return count;
  });
}

}  // namespace keldran
