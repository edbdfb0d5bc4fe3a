#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "domain/instant.h"

namespace keldran {

// Where a version 7 id sits in time: its millisecond and a counter within it.
struct UuidV7Stamp {
  EpochMillis millis = 0;
  std::uint16_t counter = 0;
};

// Hands out stamps in increasing order, so that ids sort in the order they were made: the
// clock's millisecond, or, while the clock has not moved past the last stamp (or went
// back), that stamp with its 12-bit counter one up; a full counter moves on to the next
// millisecond. One caller at a time.
class UuidV7Sequence {
 public:
  UuidV7Stamp next(EpochMillis now);

 private:
  UuidV7Stamp last_;
};

constexpr std::size_t kUuidV7RandomBytes = 8;

// The lower-case text of the version 7 UUID of `stamp`, its last 62 bits taken from `random`.
std::string uuidV7Text(UuidV7Stamp stamp, std::span<const unsigned char, kUuidV7RandomBytes> random);

// A UUID (version 8) made from `name` alone by SHA-256: the same name always gives the
// same id, and different names practically never the same one.
std::string nameBasedUuid(std::string_view name);

}  // namespace keldran
