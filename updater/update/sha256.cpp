/*
 * Wraps an OpenSSL EVP digest context for SHA-256 that is fed in pieces and finished once; any
 * failing OpenSSL call becomes a runtime_error exception, and hexText prints any digest as
 * lower-case hex.
 */
#include "update/sha256.h"

#include <stdexcept>

namespace keldran::update {

Sha256::Sha256() : context_(EVP_MD_CTX_new()) {
  if (!context_ || EVP_DigestInit_ex(context_.get(), EVP_sha256(), nullptr) != 1) {
    throw std::runtime_error("sha256: cannot start a digest");
  }
}

void Sha256::update(std::span<const std::byte> bytes) {
  if (EVP_DigestUpdate(context_.get(), bytes.data(), bytes.size()) != 1) {
    throw std::runtime_error("sha256: digest update failed");
  }
}

std::vector<std::byte> Sha256::finish() {
  // Sized to the largest digest OpenSSL can emit, then trimmed to the length it reports.
  std::vector<std::byte> digest(EVP_MAX_MD_SIZE);
  unsigned int length = 0;
  if (EVP_DigestFinal_ex(context_.get(), reinterpret_cast<unsigned char*>(digest.data()), &length) != 1) {
    throw std::runtime_error("sha256: digest final failed");
  }
  digest.resize(length);
  return digest;
}

std::string hexText(const std::vector<std::byte>& bytes) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string text;
  text.reserve(bytes.size() * 2);
  for (const auto byte : bytes) {
    // High nibble first: byte 0x3c gives "3c".
    text += kDigits[std::to_integer<unsigned>(byte) >> 4];
    text += kDigits[std::to_integer<unsigned>(byte) & 0xf];
  }
  return text;
}

}  // namespace keldran::update
