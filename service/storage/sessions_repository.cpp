/*
 * Stores sessions and their token digests through the transaction's connection, and keeps a record
 * of refresh digests that have already been exchanged. Both lookups go through findOne, which
 * binds one key and reads a single row into a SessionRecord using a cached Statement. Writes run
 * as one-off SOCI statements on tx_.sql(). rotateTokens swaps the token pair only while the
 * session still holds the old refresh digest, and only then records that digest as spent;
 * removeExpiredSpentTokens later trims that record. Every call runs inside the transaction given
 * to the constructor, so nothing here commits.
 */
#include "storage/sessions_repository.h"

#include <soci/soci.h>

#include "storage/statement.h"

namespace keldran::storage {
namespace {

constexpr const char* kInsertSession =
    "INSERT INTO sessions (id, user_id, access_token_hash, refresh_token_hash, access_expires_at,"
    " refresh_expires_at, created_at) VALUES (:id, :user_id, :access_token_hash, :refresh_token_hash,"
    " :access_expires_at, :refresh_expires_at, :created_at)";
constexpr const char* kSelectByAccessHash =
    "SELECT id, user_id, access_token_hash, refresh_token_hash, access_expires_at, refresh_expires_at, created_at"
    " FROM sessions WHERE access_token_hash = :key";
constexpr const char* kSelectByRefreshHash =
    "SELECT id, user_id, access_token_hash, refresh_token_hash, access_expires_at, refresh_expires_at, created_at"
    " FROM sessions WHERE refresh_token_hash = :key";
// The old refresh digest in the WHERE clause makes the update conditional: once one rotation has
// replaced the digest, a second rotation presenting the same old token matches no row.
constexpr const char* kReplaceTokens =
    "UPDATE sessions SET access_token_hash = :access_token_hash, refresh_token_hash = :refresh_token_hash,"
    " access_expires_at = :access_expires_at, refresh_expires_at = :refresh_expires_at"
    " WHERE id = :id AND refresh_token_hash = :old_refresh_token_hash";
// A spent digest keeps the session id it was exchanged in, so sessionOfSpentToken can find that
// session when the digest is presented again.
constexpr const char* kInsertSpentToken =
    "INSERT INTO spent_refresh_tokens (token_hash, session_id, expires_at) VALUES (:token_hash, :session_id,"
    " :expires_at)";
constexpr const char* kSelectSessionOfSpentToken =
    "SELECT session_id FROM spent_refresh_tokens WHERE token_hash = :token_hash";
constexpr const char* kDeleteExpiredSpentTokens = "DELETE FROM spent_refresh_tokens WHERE expires_at < :now";
constexpr const char* kDeleteSession = "DELETE FROM sessions WHERE id = :id";
constexpr const char* kDeleteSessionsOfUser = "DELETE FROM sessions WHERE user_id = :user_id";
// Deletes every session of the user except the one whose id is given; a kept id that belongs to
// another user removes all of this user's sessions.
constexpr const char* kDeleteOtherSessionsOfUser = "DELETE FROM sessions WHERE user_id = :user_id AND id <> :id";

}  // namespace

void SessionsRepository::insert(const SessionRecord& session) {
  tx_.sql() << kInsertSession, soci::use(session.id, "id"), soci::use(session.userId, "user_id"),
      soci::use(session.accessTokenHash, "access_token_hash"),
      soci::use(session.refreshTokenHash, "refresh_token_hash"),
      soci::use(session.accessExpiresAt, "access_expires_at"),
      soci::use(session.refreshExpiresAt, "refresh_expires_at"), soci::use(session.createdAt, "created_at");
}

std::optional<SessionRecord> SessionsRepository::findByAccessHash(const std::string& accessTokenHash) {
  return findOne(kSelectByAccessHash, accessTokenHash);
}

std::optional<SessionRecord> SessionsRepository::findByRefreshHash(const std::string& refreshTokenHash) {
  return findOne(kSelectByRefreshHash, refreshTokenHash);
}

// Shared by both lookups: the query must select the seven columns in SessionRecord's field order
// and name its single parameter :key. execute(true) fetches just one row into the bound fields.
std::optional<SessionRecord> SessionsRepository::findOne(const char* query, const std::string& key) {
  SessionRecord session;
  Statement statement(tx_, query);
  statement.bind(soci::use(key, "key"), soci::into(session.id), soci::into(session.userId),
                 soci::into(session.accessTokenHash), soci::into(session.refreshTokenHash),
                 soci::into(session.accessExpiresAt), soci::into(session.refreshExpiresAt),
                 soci::into(session.createdAt));
  // With no matching row the partly bound record is dropped and the result is nullopt.
  if (!statement.execute(true)) return std::nullopt;
  return session;
}

bool SessionsRepository::rotateTokens(const SessionRecord& session, const std::string& oldRefreshTokenHash,
                                      EpochMillis oldRefreshExpiresAt) {
  // Prepared as a soci::statement rather than the stream form, so that get_affected_rows can be
  // read after it runs.
  soci::statement update =
      (tx_.sql().prepare << kReplaceTokens, soci::use(session.accessTokenHash, "access_token_hash"),
       soci::use(session.refreshTokenHash, "refresh_token_hash"),
       soci::use(session.accessExpiresAt, "access_expires_at"),
       soci::use(session.refreshExpiresAt, "refresh_expires_at"), soci::use(session.id, "id"),
       soci::use(oldRefreshTokenHash, "old_refresh_token_hash"));
  update.execute(true);
  // Zero rows means the session no longer holds that refresh digest or is gone. The spent-token
  // insert is then skipped, so the call changes nothing.
  if (update.get_affected_rows() != 1) return false;
  // The spent digest keeps the old token's expiry, so removeExpiredSpentTokens drops it only once
  // the token would have stopped working anyway.
  tx_.sql() << kInsertSpentToken, soci::use(oldRefreshTokenHash, "token_hash"), soci::use(session.id, "session_id"),
      soci::use(oldRefreshExpiresAt, "expires_at");
  return true;
}

std::optional<std::string> SessionsRepository::sessionOfSpentToken(const std::string& refreshTokenHash) {
  std::string sessionId;
  Statement statement(tx_, kSelectSessionOfSpentToken);
  statement.bind(soci::use(refreshTokenHash, "token_hash"), soci::into(sessionId));
  // No row: the digest was never recorded as spent, or its record has since been removed.
  if (!statement.execute(true)) return std::nullopt;
  return sessionId;
}

void SessionsRepository::removeExpiredSpentTokens(EpochMillis now) {
  // The comparison is strict, so a token expiring exactly at now is kept until a later call.
  tx_.sql() << kDeleteExpiredSpentTokens, soci::use(now, "now");
}

void SessionsRepository::remove(const std::string& sessionId) {
  tx_.sql() << kDeleteSession, soci::use(sessionId, "id");
}

void SessionsRepository::removeAllOf(const std::string& userId) {
  tx_.sql() << kDeleteSessionsOfUser, soci::use(userId, "user_id");
}

void SessionsRepository::removeAllOfExcept(const std::string& userId, const std::string& keptSessionId) {
  tx_.sql() << kDeleteOtherSessionsOfUser, soci::use(userId, "user_id"), soci::use(keptSessionId, "id");
}

}  // namespace keldran::storage
