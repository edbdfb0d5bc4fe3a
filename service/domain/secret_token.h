#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <string_view>

namespace keldran {

constexpr std::size_t kSecretTokenBytes = 32;

// The text of a secret made of `bytes`: base64url without padding (43 characters).
std::string secretTokenText(std::span<const unsigned char, kSecretTokenBytes> bytes);

// The form a secret is stored and looked up in: the lower-case hexadecimal
// SHA-256 of its text. The secret itself is never stored.
std::string tokenDigest(std::string_view token);

}  // namespace keldran
