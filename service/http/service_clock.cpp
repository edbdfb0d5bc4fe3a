/*
 * Returns the service time: the instant in KELDRAN_TEST_NOW when that is set, otherwise the system
 * clock.
 */
#include "http/service_clock.h"

#include <cstdlib>
#include <optional>
#include <stdexcept>
#include <string>

#include "domain/execution_time.h"

namespace keldran::http {
namespace {

std::optional<EpochMillis> fixedNowFromEnvironment() {
  const char* text = std::getenv("KELDRAN_TEST_NOW");
  if (!text) return std::nullopt;
  const auto parsed = parseExecutionTime(text);
  if (!parsed) throw std::invalid_argument(std::string("KELDRAN_TEST_NOW is not an ISO 8601 time: ") + text);
  return parsed;
}

}  // namespace

EpochMillis serviceNow() {
  // Initialised on the first call; if parsing throws, the static stays unset and the next call
  // tries again.
  static const std::optional<EpochMillis> fixedNow = fixedNowFromEnvironment();
  return fixedNow ? *fixedNow : nowEpochMillis();
}

}  // namespace keldran::http
