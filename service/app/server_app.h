#pragma once

#include "app/options.h"

namespace keldran::app {

inline constexpr int kExitCannotStart = 2;

// Opens the database (applying migrations), serves until SIGINT or SIGTERM and
// returns the exit status: 0 after a clean stop, 2 when it cannot start.
int runServer(const Options& options);

}  // namespace keldran::app
