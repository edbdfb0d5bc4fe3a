#pragma once

#include <string>

#include "domain/instant.h"

namespace keldran {

// A random, time-ordered UUID (version 7) as lower-case text. Ids made later in
// this process sort after earlier ones, even within one millisecond.
std::string newUuidV7();

}  // namespace keldran
