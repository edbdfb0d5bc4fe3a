#pragma once

#include <optional>
#include <string>
#include <vector>

#include "domain/instant.h"
#include "storage/database.h"

namespace keldran::storage {

struct UserRecord {
  std::string id;
  std::string email;  // normalised
  std::string displayName;
  std::string plan;
  std::string passwordHash;
  EpochMillis createdAt = 0;
};

class UsersRepository {
 public:
  explicit UsersRepository(Transaction& tx) : tx_(tx) {}

  // False, and nothing stored, when the email belongs to another account.
  bool insert(const UserRecord& user);
  std::optional<UserRecord> findByEmail(const std::string& email);
  std::optional<UserRecord> findById(const std::string& id);
  void updatePasswordHash(const std::string& id, const std::string& passwordHash);
  void updateDisplayName(const std::string& id, const std::string& displayName);
  // The ids of every account.
  std::vector<std::string> allIds();

 private:
  std::optional<UserRecord> findOne(const char* query, const std::string& key);
  Transaction& tx_;
};

}  // namespace keldran::storage
