#pragma once

#include <string>

namespace keldran::platform {

// A random, time-ordered UUID (version 7) as lower-case text. Ids made later in
// this process sort after earlier ones, even within one millisecond.
std::string newUuidV7();

// A new opaque secret: 32 random bytes from the system's secure generator,
// base64url without padding (43 characters).
std::string newSecretToken();

}  // namespace keldran::platform
