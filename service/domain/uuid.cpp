/*
 * Builds id text in two ways. Time-ordered version 7 UUIDs come from a stamp handed out by
 * UuidV7Sequence plus eight random bytes from the caller. Version 8 UUIDs come from the first 16
 * bytes of a name's SHA-256 digest. Both write the version nibble and the variant bits over their
 * source bytes and share one formatter.
 */
#include "domain/uuid.h"

#include <sodium.h>

#include <algorithm>
#include <array>

namespace keldran {
namespace {

std::string uuidText(const std::array<unsigned char, 16>& bytes) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string text;
  text.reserve(36);
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    // Dashes before bytes 4, 6, 8 and 10 give the 8-4-4-4-12 layout of 36 characters.
    if (i == 4 || i == 6 || i == 8 || i == 10) text += '-';
    text += kHex[bytes[i] >> 4];
    text += kHex[bytes[i] & 0x0F];
  }
  return text;
}

}  // namespace

UuidV7Stamp UuidV7Sequence::next(EpochMillis now) {
  if (now <= last_.millis) {
    now = last_.millis;
    // Example: the last stamp is 100 with counter 4095 and now is 99. The counter becomes 4096,
    // which no longer fits 12 bits, so the stamp moves to 101 with counter 0.
    if (++last_.counter > 0x0FFF) {
      ++now;
      last_.counter = 0;
    }
  } else {
    last_.counter = 0;
  }
  last_.millis = now;
  return last_;
}

std::string uuidV7Text(UuidV7Stamp stamp, std::span<const unsigned char, kUuidV7RandomBytes> random) {
  std::array<unsigned char, 16> bytes{};
  for (int i = 0; i < 6; ++i)
    bytes[i] = static_cast<unsigned char>(static_cast<std::uint64_t>(stamp.millis) >> (40 - 8 * i));
  bytes[6] = static_cast<unsigned char>(0x70 | (stamp.counter >> 8));
  bytes[7] = static_cast<unsigned char>(stamp.counter & 0xFF);
  std::copy(random.begin(), random.end(), bytes.begin() + 8);
  // The top two bits of byte 8 become 10, leaving 62 random bits.
  bytes[8] = static_cast<unsigned char>(0x80 | (bytes[8] & 0x3F));
  return uuidText(bytes);
}

std::string nameBasedUuid(std::string_view name) {
  std::array<unsigned char, crypto_hash_sha256_BYTES> digest{};
  crypto_hash_sha256(digest.data(), reinterpret_cast<const unsigned char*>(name.data()), name.size());
  std::array<unsigned char, 16> bytes{};
  std::copy_n(digest.begin(), bytes.size(), bytes.begin());
  bytes[6] = static_cast<unsigned char>(0x80 | (bytes[6] & 0x0F));
  bytes[8] = static_cast<unsigned char>(0x80 | (bytes[8] & 0x3F));
  return uuidText(bytes);
}

}  // namespace keldran
