/*
 * Counts and refuses attempts per scoped key inside one store update, so checking and counting
 * cannot be split between instances. Forgiving takes back one counted attempt and leaves the
 * window's end as it is.
 */
#include "domain/attempt_window.h"

namespace keldran {

std::optional<std::chrono::seconds> AttemptWindow::tryAttempt(const std::string& key, EpochMillis now) {
  const EpochMillis windowMillis = std::chrono::duration_cast<std::chrono::milliseconds>(window_).count();
  std::optional<std::chrono::seconds> wait;
  store_->update(storedKey(key), [&](std::optional<AttemptCount> count) -> std::optional<AttemptCount> {
    // A key with no count, a zero count or an ended window starts a fresh window at now; e.g. a 60
    // s window at now 1000 ends at 61000.
    if (!count || count->attempts == 0 || now >= count->windowEnds) count = AttemptCount{now + windowMillis, 0};
    if (count->attempts >= static_cast<long long>(limit_)) {
      const auto remaining =
          std::chrono::ceil<std::chrono::seconds>(std::chrono::milliseconds(count->windowEnds - now));
      // Rounded up and at least 1 second, so the wait given is never zero even when the window
      // ends within the current second.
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
