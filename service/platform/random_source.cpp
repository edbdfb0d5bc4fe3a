/*
 * Initialises libsodium once per process and fills buffers from its generator.
 */
#include "platform/random_source.h"

#include <sodium.h>

#include <stdexcept>

namespace keldran::platform {

void readySodium() {
  // The function-local static runs sodium_init only once. A failed status is kept, so every later
  // call throws again.
  static const int status = sodium_init();
  if (status < 0) throw std::runtime_error("libsodium could not be initialised");
}

void fillRandom(std::span<unsigned char> bytes) {
  readySodium();
  randombytes_buf(bytes.data(), bytes.size());
}

}  // namespace keldran::platform
