#include "sha256_text.h"

#include <string>

#include "text.h"

namespace manifest {
namespace {

using shell::update::Error;

int hexValue(char c) {
  if (c >= '0' && c <= '9') {
    return c - '0';
  }
  if (c >= 'a' && c <= 'f') {
    return c - 'a' + 10;
  }
  if (c >= 'A' && c <= 'F') {
    return c - 'A' + 10;
  }
  return -1;
}

}  // namespace

shell::update::Result<std::vector<std::byte>> decodeSHA256(std::string_view text) {
  const auto digits = trimSpace(text);
  if (digits.empty()) {
    return Error("empty digest");
  }
  std::vector<std::byte> bytes;
  for (std::size_t i = 0; i < digits.size(); i += 2) {
    const int high = hexValue(digits[i]);
    if (high < 0) {
      return Error("invalid hexadecimal digit " + std::string(1, digits[i]));
    }
    if (i + 1 == digits.size()) {
      return Error("odd length hexadecimal text");
    }
    const int low = hexValue(digits[i + 1]);
    if (low < 0) {
      return Error("invalid hexadecimal digit " + std::string(1, digits[i + 1]));
    }
    bytes.push_back(static_cast<std::byte>(high * 16 + low));
  }
  return bytes;
}

}  // namespace manifest
