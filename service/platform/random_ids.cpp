/*
 * Makes UUIDv7 ids and secret tokens. The time-ordered part of an id comes from one sequence
 * shared by the whole process, and the random bytes come from libsodium.
 */
#include "platform/random_ids.h"

#include <sodium.h>

#include <array>
#include <mutex>

#include "domain/instant.h"
#include "domain/secret_token.h"
#include "domain/uuid.h"
#include "platform/random_source.h"

namespace keldran::platform {

std::string newUuidV7() {
  static std::mutex mutex;
  static UuidV7Sequence sequence;
  UuidV7Stamp stamp;
  {
    std::lock_guard lock(mutex);
    // Only the stamp is taken under the lock; the random bytes are filled after it is released.
    stamp = sequence.next(nowEpochMillis());
  }
  std::array<unsigned char, kUuidV7RandomBytes> random{};
  fillRandom(random);
  return uuidV7Text(stamp, random);
}

std::string newSecretToken() {
  std::array<unsigned char, kSecretTokenBytes> bytes{};
  fillRandom(bytes);
  std::string token = secretTokenText(bytes);
  // The raw bytes are cleared once they are encoded, so only the returned text holds the secret.
  sodium_memzero(bytes.data(), bytes.size());
  return token;
}

}  // namespace keldran::platform
