#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "storage/statement.h"

namespace sqlite_api {
struct sqlite3_value;
}  // namespace sqlite_api

namespace keldran::storage {

// A query of a SQLite transaction through SQLite's own calls, for reads of many rows:
// a column's text is viewed where SQLite keeps it, valid until the next row, instead
// of being copied into a variable first. Prepared once per connection, like Statement;
// parameters bound here must outlive the reading of the rows.
//   SqliteQuery rows(tx, kSelectNames);
//   rows.bind(":user_id", userId);
//   while (rows.next()) use(rows.text(0));
class SqliteQuery {
 public:
  SqliteQuery(Transaction& tx, std::string_view query);
  // The same on a connection outside a transaction object (to begin or end one).
  SqliteQuery(soci::session& sql, StatementCache& statements, std::string_view query);
  ~SqliteQuery();
  SqliteQuery(const SqliteQuery&) = delete;
  SqliteQuery& operator=(const SqliteQuery&) = delete;

  // Binds the named parameter (":name"); a name the query lacks is a programming error.
  void bind(const char* name, std::string_view text);
  void bind(const char* name, long long value);

  // Steps to the next row; false after the last. Throws soci::soci_error with SQLite's message.
  bool next();
  // Rewinds to run again, with its parameters bound anew before the next step.
  void reset();

  bool isNull(int column) const;
  std::string_view text(int column) const;
  std::optional<std::string_view> optionalText(int column) const;
  long long integer(int column) const;
  std::optional<long long> optionalInteger(int column) const;

 private:
  int parameter(const char* name) const;
  sqlite_api::sqlite3_value* value(int column) const;
  [[noreturn]] void fail() const;

  soci::session& sql_;
  StatementCache& statements_;
  StatementCache::SqliteEntry* entry_ = nullptr;
  SqliteStatementPtr once_;
  sqlite_api::sqlite3_stmt* statement_ = nullptr;
};

}  // namespace keldran::storage
