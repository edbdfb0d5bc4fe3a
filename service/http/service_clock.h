#pragma once

#include "domain/instant.h"

namespace keldran::http {

// The time that trades are stamped with and analytics count from. Tests fix it with
// the environment variable KELDRAN_TEST_NOW (an ISO 8601 instant) to check the
// trash's 30 days, its purge and the current week and month without waiting; outside
// tests it is unset and this is the system clock. The first call reads the variable
// and throws std::invalid_argument when it holds no valid time.
EpochMillis serviceNow();

}  // namespace keldran::http
