#include "domain/uuid.h"

#include <sodium.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <mutex>

namespace keldran {
namespace {

// The 12-bit field after the version carries a counter within one millisecond
// so that ids of one process stay in creation order.
struct Sequence {
  std::mutex mutex;
  EpochMillis lastMillis = 0;
  std::uint16_t counter = 0;
};

std::pair<EpochMillis, std::uint16_t> nextStamp() {
  static Sequence sequence;
  std::lock_guard lock(sequence.mutex);
  EpochMillis now = nowEpochMillis();
  if (now <= sequence.lastMillis) {
    now = sequence.lastMillis;
    if (++sequence.counter > 0x0FFF) {
      ++now;
      sequence.counter = 0;
    }
  } else {
    sequence.counter = 0;
  }
  sequence.lastMillis = now;
  return {now, sequence.counter};
}

std::string uuidText(const std::array<unsigned char, 16>& bytes) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string text;
  text.reserve(36);
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (i == 4 || i == 6 || i == 8 || i == 10) text += '-';
    text += kHex[bytes[i] >> 4];
    text += kHex[bytes[i] & 0x0F];
  }
  return text;
}

}  // namespace

std::string nameBasedUuid(std::string_view name) {
  std::array<unsigned char, crypto_hash_sha256_BYTES> digest{};
  crypto_hash_sha256(digest.data(), reinterpret_cast<const unsigned char*>(name.data()), name.size());
  std::array<unsigned char, 16> bytes{};
  std::copy_n(digest.begin(), bytes.size(), bytes.begin());
  bytes[6] = static_cast<unsigned char>(0x80 | (bytes[6] & 0x0F));
  bytes[8] = static_cast<unsigned char>(0x80 | (bytes[8] & 0x3F));
  return uuidText(bytes);
}

std::string newUuidV7() {
  if (sodium_init() < 0) return {};
  const auto [millis, counter] = nextStamp();
  std::array<unsigned char, 16> bytes{};
  randombytes_buf(bytes.data() + 8, 8);
  for (int i = 0; i < 6; ++i) bytes[i] = static_cast<unsigned char>(static_cast<std::uint64_t>(millis) >> (40 - 8 * i));
  bytes[6] = static_cast<unsigned char>(0x70 | (counter >> 8));
  bytes[7] = static_cast<unsigned char>(counter & 0xFF);
  bytes[8] = static_cast<unsigned char>(0x80 | (bytes[8] & 0x3F));
  return uuidText(bytes);
}

}  // namespace keldran
