#pragma once

#include <span>

namespace keldran::platform {

// Makes libsodium ready, once for the process; throws when it cannot be.
void readySodium();

// Fills `bytes` from the operating system's secure generator.
void fillRandom(std::span<unsigned char> bytes);

}  // namespace keldran::platform
