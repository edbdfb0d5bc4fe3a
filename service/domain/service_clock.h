#pragma once

#include "domain/instant.h"

namespace keldran {

// The one time the journal runs on: what trades, accounts and catalog entries are
// stamped with, what analytics count from, and what sessions, reset links, attempt
// windows and the trash expire by. It is the system clock unless fixed at start
// (tests stand it still at any instant to check 30-day and 15-minute rules without
// waiting). Log stamps and ids keep the system clock: they record when something
// really happened.
EpochMillis serviceNow();

// Stands serviceNow() still at `instant` for the rest of the process. Called once at
// start, before any thread that reads the clock begins.
void fixServiceClock(EpochMillis instant);

}  // namespace keldran
