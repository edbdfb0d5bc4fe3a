/*
 * Hashes and checks passwords with libsodium's crypto_pwhash string functions. readySodium runs
 * before each call, so neither function depends on initialisation done elsewhere.
 */
#include "platform/password_hash.h"

#include <sodium.h>

#include <stdexcept>

#include "platform/random_source.h"

namespace keldran::platform {

std::string hashPassword(std::string_view password) {
  readySodium();
  char hash[crypto_pwhash_STRBYTES];
  if (crypto_pwhash_str(hash, password.data(), password.size(), crypto_pwhash_OPSLIMIT_INTERACTIVE,
                        crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0)
    throw std::runtime_error("password hashing ran out of memory");
  // The encoded hash is NUL-terminated within the crypto_pwhash_STRBYTES buffer, and the
  // std::string is built from it up to that NUL.
  return hash;
}

bool verifyPassword(std::string_view password, const std::string& storedHash) {
  readySodium();
  return crypto_pwhash_str_verify(storedHash.c_str(), password.data(), password.size()) == 0;
}

}  // namespace keldran::platform
