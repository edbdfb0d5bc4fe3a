#pragma once

namespace sqlite_api {
struct sqlite3;
}  // namespace sqlite_api

namespace keldran::storage {

inline constexpr const char* kSqliteDecimalSum = "decimal_sum";

// Adds the aggregate decimal_sum(column) to a SQLite connection: the exact sum of the
// decimal texts as stored (at most Decimal::kMaxDecimals places), as decimal text.
// Like SUM it leaves NULLs out and gives NULL for no value at all; text that is not a
// decimal fails the statement. Throws DatabaseError when SQLite refuses the function.
void addSqliteDecimalSum(sqlite_api::sqlite3* connection);

}  // namespace keldran::storage
