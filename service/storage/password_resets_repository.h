#pragma once

#include <optional>
#include <string>

#include "domain/instant.h"
#include "storage/database.h"

namespace keldran::storage {

class PasswordResetsRepository {
 public:
  explicit PasswordResetsRepository(Transaction& tx) : tx_(tx) {}

  // Stores a reset of the account `userId`; without one, a reset that no token can
  // use (see forgot-password: the same work whether or not the email has an account).
  void insert(const std::string& tokenHash, const std::optional<std::string>& userId, EpochMillis expiresAt,
              EpochMillis createdAt);

  // Marks the token used and returns its account, or nothing when the token is
  // unknown, already used or expired at `now`. A token works once.
  std::optional<std::string> consume(const std::string& tokenHash, EpochMillis now);

  // True when `consume` would take the token at `now`; changes nothing.
  bool isUsable(const std::string& tokenHash, EpochMillis now);

  // Marks every unused token of the account used, so that none works any more.
  void endAllOf(const std::string& userId, EpochMillis now);

  // Forgets the resets that expired before `now`, used or not.
  void removeExpired(EpochMillis now);

 private:
  Transaction& tx_;
};

}  // namespace keldran::storage
