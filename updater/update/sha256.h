#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <vector>

#include <openssl/evp.h>

#include "common/unique_handle.h"

namespace keldran::update {

using EvpMdCtxPtr = common::UniqueHandle<EVP_MD_CTX, EVP_MD_CTX_free>;

// A SHA-256 digest computed over bytes fed in pieces.
class Sha256 {
 public:
  Sha256();

  void update(std::span<const std::byte> bytes);
  // The digest of everything fed so far; the object is spent afterwards.
  std::vector<std::byte> finish();

 private:
  EvpMdCtxPtr context_;
};

// Lower-case hexadecimal text of bytes, as digests are written.
std::string hexText(const std::vector<std::byte>& bytes);

}  // namespace keldran::update
