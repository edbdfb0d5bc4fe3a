#pragma once

namespace sqlite_api {
struct sqlite3;
}  // namespace sqlite_api

namespace keldran::storage {

inline constexpr const char* kSqliteSearchFold = "search_fold";

// Adds search_fold(text) to a SQLite connection: the text folded as searchFolded does
// (domain/search_fold.h), NULL for NULL. Throws DatabaseError when SQLite refuses it.
void addSqliteSearchFold(sqlite_api::sqlite3* connection);

}  // namespace keldran::storage
