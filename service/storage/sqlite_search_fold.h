#pragma once

namespace sqlite_api {
struct sqlite3;
}  // namespace sqlite_api

namespace keldran::storage {

inline constexpr const char* kSqliteSearchMatch = "search_match";

// Adds search_match(word, text...) to a SQLite connection: 1 when `word`, already
// folded as searchFolded does (domain/search_fold.h), occurs in one of the texts so
// folded, else 0; NULL texts hold nothing. Throws DatabaseError when SQLite refuses it.
void addSqliteSearchMatch(sqlite_api::sqlite3* connection);

}  // namespace keldran::storage
