#pragma once

#include <string>
#include <string_view>

namespace keldran {

// A new opaque secret: 32 random bytes from the system's secure generator,
// base64url without padding (43 characters).
std::string newSecretToken();

// The form a secret is stored and looked up in: the lower-case hexadecimal
// SHA-256 of its text. The secret itself is never stored.
std::string tokenDigest(std::string_view token);

}  // namespace keldran
