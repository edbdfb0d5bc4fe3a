#pragma once

#include <optional>
#include <string>

#include "domain/instant.h"
#include "storage/database.h"

namespace keldran::storage {

// A signed-in session: the digests of its current token pair and their expiry.
struct SessionRecord {
  std::string id;
  std::string userId;
  std::string accessTokenHash;
  std::string refreshTokenHash;
  EpochMillis accessExpiresAt = 0;
  EpochMillis refreshExpiresAt = 0;
  EpochMillis createdAt = 0;
};

class SessionsRepository {
 public:
  explicit SessionsRepository(Transaction& tx) : tx_(tx) {}

  void insert(const SessionRecord& session);
  std::optional<SessionRecord> findByAccessHash(const std::string& accessTokenHash);
  std::optional<SessionRecord> findByRefreshHash(const std::string& refreshTokenHash);
  // Replaces the token pair of a session (refresh rotation).
  void replaceTokens(const SessionRecord& session);
  void remove(const std::string& sessionId);
  void removeAllOf(const std::string& userId);
  void removeAllOfExcept(const std::string& userId, const std::string& keptSessionId);

 private:
  std::optional<SessionRecord> findOne(const char* query, const std::string& key);
  Transaction& tx_;
};

}  // namespace keldran::storage
