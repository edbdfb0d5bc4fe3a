/*
 * Stores and reads account rows in the users table through soci statements on the transaction's
 * session. Both lookups share findOne, which binds the key as :key and fills one UserRecord from
 * the matching row; the updates change one column by id, and allIds streams every id in order.
 */
#include "storage/users_repository.h"

#include <soci/soci.h>

namespace keldran::storage {
namespace {

// ON CONFLICT DO NOTHING with no target skips the row on any unique conflict, so insert sees no
// affected row and returns false instead of the statement failing.
constexpr const char* kInsertUser =
    "INSERT INTO users (id, email, display_name, plan, password_hash, created_at)"
    " VALUES (:id, :email, :display_name, :plan, :password_hash, :created_at)"
    " ON CONFLICT DO NOTHING";
constexpr const char* kSelectUserByEmail =
    "SELECT id, email, display_name, plan, password_hash, created_at FROM users WHERE email = :key";
constexpr const char* kSelectUserById =
    "SELECT id, email, display_name, plan, password_hash, created_at FROM users WHERE id = :key";
constexpr const char* kUpdatePasswordHash = "UPDATE users SET password_hash = :password_hash WHERE id = :id";
constexpr const char* kUpdateDisplayName = "UPDATE users SET display_name = :display_name WHERE id = :id";
constexpr const char* kSelectAllIds = "SELECT id FROM users ORDER BY id";

}  // namespace

bool UsersRepository::insert(const UserRecord& user) {
  soci::statement statement =
      (tx_.sql().prepare << kInsertUser, soci::use(user.id, "id"), soci::use(user.email, "email"),
       soci::use(user.displayName, "display_name"), soci::use(user.plan, "plan"),
       soci::use(user.passwordHash, "password_hash"), soci::use(user.createdAt, "created_at"));
  statement.execute(true);
  // One affected row means the account was created; zero means the conflict clause skipped it.
  return statement.get_affected_rows() == 1;
}

std::optional<UserRecord> UsersRepository::findByEmail(const std::string& email) {
  return findOne(kSelectUserByEmail, email);
}

std::optional<UserRecord> UsersRepository::findById(const std::string& id) { return findOne(kSelectUserById, id); }

std::optional<UserRecord> UsersRepository::findOne(const char* query, const std::string& key) {
  UserRecord user;
  // soci's one-shot form runs the query and fetches at most one row into user; got_data tells
  // whether a row matched.
  tx_.sql() << query, soci::use(key, "key"), soci::into(user.id), soci::into(user.email), soci::into(user.displayName),
      soci::into(user.plan), soci::into(user.passwordHash), soci::into(user.createdAt);
  if (!tx_.sql().got_data()) return std::nullopt;
  return user;
}

void UsersRepository::updatePasswordHash(const std::string& id, const std::string& passwordHash) {
  // An unknown id matches no row and changes nothing, with no error raised.
  tx_.sql() << kUpdatePasswordHash, soci::use(passwordHash, "password_hash"), soci::use(id, "id");
}

void UsersRepository::updateDisplayName(const std::string& id, const std::string& displayName) {
  tx_.sql() << kUpdateDisplayName, soci::use(displayName, "display_name"), soci::use(id, "id");
}

std::vector<std::string> UsersRepository::allIds() {
  std::vector<std::string> ids;
  std::string id;
  // id is overwritten by each fetch and copied into the list.
  soci::statement statement = (tx_.sql().prepare << kSelectAllIds, soci::into(id));
  statement.execute(false);
  while (statement.fetch()) ids.push_back(id);
  return ids;
}

}  // namespace keldran::storage
