#pragma once

#include <optional>
#include <string>

#include "domain/instant.h"
#include "storage/database.h"

namespace keldran::storage {

class PasswordResetsRepository {
 public:
  explicit PasswordResetsRepository(Transaction& tx) : tx_(tx) {}

  void insert(const std::string& tokenHash, const std::string& userId, EpochMillis expiresAt, EpochMillis createdAt);

  // Marks the token used and returns its account, or nothing when the token is
  // unknown, already used or expired at `now`. A token works once.
  std::optional<std::string> consume(const std::string& tokenHash, EpochMillis now);

 private:
  Transaction& tx_;
};

}  // namespace keldran::storage
