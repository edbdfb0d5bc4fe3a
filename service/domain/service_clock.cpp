/*
 * Keeps one atomic fixed instant: serviceNow returns it once fixServiceClock has set it, and the
 * system clock until then.
 */
#include "domain/service_clock.h"

#include <atomic>
#include <limits>

namespace keldran {
namespace {

// The smallest instant marks a running clock, so fixing the clock at this very value leaves it
// running.
constexpr EpochMillis kRunning = std::numeric_limits<EpochMillis>::min();

std::atomic<EpochMillis> fixedAt{kRunning};

}  // namespace

EpochMillis serviceNow() {
  const EpochMillis fixed = fixedAt.load(std::memory_order_relaxed);
  return fixed == kRunning ? nowEpochMillis() : fixed;
}

void fixServiceClock(EpochMillis instant) { fixedAt.store(instant, std::memory_order_relaxed); }

}  // namespace keldran
