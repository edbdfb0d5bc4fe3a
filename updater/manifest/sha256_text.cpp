/*
 * Turns hexadecimal digest text into bytes, two digits per byte, after trimming surrounding white
 * space. The first bad digit or a dangling last digit ends decoding with an error.
 */
#include "sha256_text.h"

#include <string>

#include "common/text.h"

namespace keldran::manifest {
namespace {

using common::Error;
using common::hexDigitValue;

}  // namespace

common::Result<std::vector<std::byte>> decodeSHA256(std::string_view text) {
  const auto digits = common::trimSpace(text);
  if (digits.empty()) {
    return Error("empty digest");
  }
  std::vector<std::byte> bytes;
  // "0aF3" gives 0*16+10 = 10 and 15*16+3 = 243. Each high digit is checked before the length, so
  // "x1" reports the bad digit and "abc" reports odd length.
  for (std::size_t i = 0; i < digits.size(); i += 2) {
    const int high = hexDigitValue(digits[i]);
    if (high < 0) {
      return Error("invalid hexadecimal digit " + std::string(1, digits[i]));
    }
    if (i + 1 == digits.size()) {
      return Error("odd length hexadecimal text");
    }
    const int low = hexDigitValue(digits[i + 1]);
    if (low < 0) {
      return Error("invalid hexadecimal digit " + std::string(1, digits[i + 1]));
    }
    bytes.push_back(static_cast<std::byte>(high * 16 + low));
  }
  return bytes;
}

}  // namespace keldran::manifest
