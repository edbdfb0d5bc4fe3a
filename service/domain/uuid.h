#pragma once

#include <string>
#include <string_view>

#include "domain/instant.h"

namespace keldran {

// A random, time-ordered UUID (version 7) as lower-case text. Ids made later in
// this process sort after earlier ones, even within one millisecond.
std::string newUuidV7();

// A UUID (version 8) made from `name` alone by SHA-256: the same name always gives the
// same id, and different names practically never the same one.
std::string nameBasedUuid(std::string_view name);

}  // namespace keldran
