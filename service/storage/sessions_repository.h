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
  // Gives the session its new token pair in place of the pair whose refresh digest is
  // `oldRefreshTokenHash`, and keeps that digest as spent. False, changing nothing, when
  // the session no longer holds that refresh token (a concurrent rotation took it).
  bool rotateTokens(const SessionRecord& session, const std::string& oldRefreshTokenHash,
                    EpochMillis oldRefreshExpiresAt);
  // The session a spent refresh token was exchanged in, while that session lasts.
  std::optional<std::string> sessionOfSpentToken(const std::string& refreshTokenHash);
  // Forgets spent tokens that would have expired before `now` anyway.
  void removeExpiredSpentTokens(EpochMillis now);
  void remove(const std::string& sessionId);
  void removeAllOf(const std::string& userId);
  void removeAllOfExcept(const std::string& userId, const std::string& keptSessionId);

 private:
  std::optional<SessionRecord> findOne(const char* query, const std::string& key);
  Transaction& tx_;
};

}  // namespace keldran::storage
