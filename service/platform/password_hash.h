#pragma once

#include <string>
#include <string_view>

namespace keldran::platform {

// Argon2id with libsodium's interactive limits (about 170 ms here): call it on
// a worker thread, never on the network threads. The result holds its own salt
// and parameters.
std::string hashPassword(std::string_view password);

// Constant-time check of a password against a stored hash; false for a hash that
// is not one of ours.
bool verifyPassword(std::string_view password, const std::string& storedHash);

}  // namespace keldran::platform
