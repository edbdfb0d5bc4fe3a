#pragma once

namespace sqlite_api {
struct sqlite3;
}  // namespace sqlite_api

namespace keldran::storage {

inline constexpr const char* kSqliteDecimalSum = "decimal_sum";
inline constexpr const char* kSqliteDecimalAdd = "decimal_add";

// Adds the aggregate decimal_sum(column) to a SQLite connection: the exact sum of the
// decimal texts as stored (at most Decimal::kMaxDecimals places), as decimal text.
// Like SUM it leaves NULLs out and gives NULL for no value at all; text that is not a
// decimal fails the statement. Throws DatabaseError when SQLite refuses the function.
void addSqliteDecimalSum(sqlite_api::sqlite3* connection);

// Adds decimal_add(a, b) to a SQLite connection: the exact sum of two decimal texts, as
// decimal text, so that a total can be added to in one statement. NULL when either is
// NULL, like +; text that is not a decimal fails the statement. Throws DatabaseError
// when SQLite refuses the function.
void addSqliteDecimalAdd(sqlite_api::sqlite3* connection);

}  // namespace keldran::storage
