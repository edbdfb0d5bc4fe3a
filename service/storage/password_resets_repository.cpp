/*
 * Stores password reset tokens by hash and lets each be used once. consume and isUsable share one
 * condition: the hash is known, an account is set, the token is unused and it expires after `now`.
 * Resets stored without an account never meet that condition. endAllOf and removeExpired end or
 * delete tokens in bulk.
 */
#include "storage/password_resets_repository.h"

#include <soci/soci.h>

namespace keldran::storage {
namespace {

constexpr const char* kInsertReset =
    "INSERT INTO password_resets (token_hash, user_id, expires_at, used_at, created_at)"
    " VALUES (:token_hash, :user_id, :expires_at, NULL, :created_at)";
constexpr const char* kMarkResetUsed =
    "UPDATE password_resets SET used_at = :now"
    " WHERE token_hash = :token_hash AND user_id IS NOT NULL AND used_at IS NULL AND expires_at > :now";
constexpr const char* kCountUsable =
    "SELECT COUNT(*) FROM password_resets"
    " WHERE token_hash = :token_hash AND user_id IS NOT NULL AND used_at IS NULL AND expires_at > :now";
constexpr const char* kEndResetsOfUser =
    "UPDATE password_resets SET used_at = :now WHERE user_id = :user_id AND used_at IS NULL";
constexpr const char* kRemoveExpired = "DELETE FROM password_resets WHERE expires_at < :now";
constexpr const char* kSelectResetUser = "SELECT user_id FROM password_resets WHERE token_hash = :token_hash";

}  // namespace

void PasswordResetsRepository::insert(const std::string& tokenHash, const std::optional<std::string>& userId,
                                      EpochMillis expiresAt, EpochMillis createdAt) {
  // With no account the row gets NULL; the empty string is only a placeholder value that the
  // indicator overrides.
  const std::string account = userId.value_or("");
  soci::indicator accountIndicator = userId ? soci::i_ok : soci::i_null;
  tx_.sql() << kInsertReset, soci::use(tokenHash, "token_hash"), soci::use(account, accountIndicator, "user_id"),
      soci::use(expiresAt, "expires_at"), soci::use(createdAt, "created_at");
}

std::optional<std::string> PasswordResetsRepository::consume(const std::string& tokenHash, EpochMillis now) {
  soci::statement mark =
      (tx_.sql().prepare << kMarkResetUsed, soci::use(now, "now"), soci::use(tokenHash, "token_hash"));
  mark.execute(true);
  // Zero rows are affected when the hash is unknown, has no account, is already used or has
  // expired.
  if (mark.get_affected_rows() != 1) return std::nullopt;
  std::string userId;
  // The token is now marked used, so this second query looks it up by hash alone.
  tx_.sql() << kSelectResetUser, soci::use(tokenHash, "token_hash"), soci::into(userId);
  return userId;
}

bool PasswordResetsRepository::isUsable(const std::string& tokenHash, EpochMillis now) {
  long long usable = 0;
  tx_.sql() << kCountUsable, soci::use(tokenHash, "token_hash"), soci::use(now, "now"), soci::into(usable);
  // Only a count of exactly one counts as usable.
  return usable == 1;
}

void PasswordResetsRepository::endAllOf(const std::string& userId, EpochMillis now) {
  tx_.sql() << kEndResetsOfUser, soci::use(now, "now"), soci::use(userId, "user_id");
}

// Uses a strict '<': a reset expiring exactly at `now` is kept here, although consume, which needs
// expires_at > now, already refuses it.
void PasswordResetsRepository::removeExpired(EpochMillis now) { tx_.sql() << kRemoveExpired, soci::use(now, "now"); }

}  // namespace keldran::storage
