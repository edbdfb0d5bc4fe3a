#pragma once

#include <soci/soci.h>

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>

#include "storage/database.h"

namespace sqlite_api {
struct sqlite3;
struct sqlite3_stmt;
}  // namespace sqlite_api

namespace keldran::storage {

// Finalises a SQLite statement with its owner.
struct SqliteStatementDeleter {
  void operator()(sqlite_api::sqlite3_stmt* statement) const;
};
using SqliteStatementPtr = std::unique_ptr<sqlite_api::sqlite3_stmt, SqliteStatementDeleter>;

// Prepares `query` on `connection`; throws soci::soci_error with SQLite's message.
SqliteStatementPtr prepareSqlite(sqlite_api::sqlite3* connection, std::string_view query);

// The statements prepared on one connection, by their SQL text. They belong to that
// connection: when it is replaced, its cache is cleared first.
class StatementCache {
 public:
  struct Entry {
    // SOCI statements are shared handles: copying one shares the prepared statement.
    explicit Entry(const soci::statement& prepared) : statement(prepared) {}
    soci::statement statement;
    bool inUse = false;
  };

  // A statement read through SQLite's own calls (storage/sqlite_query.h).
  struct SqliteEntry {
    explicit SqliteEntry(SqliteStatementPtr prepared) : statement(std::move(prepared)) {}
    SqliteStatementPtr statement;
    bool inUse = false;
  };

  // The entry of `query` on `sql`, prepared on first use and marked in use; nothing
  // while it is already in use (the same query nested in its own fetch loop).
  Entry* take(soci::session& sql, const std::string& query);
  void give(Entry& entry) { entry.inUse = false; }
  // Forgets an entry whose state is not known to be clean.
  void discard(Entry& entry);
  // The same for SQLite's own statements of the connection `sql`.
  SqliteEntry* takeSqlite(soci::session& sql, std::string_view query);
  void give(SqliteEntry& entry) { entry.inUse = false; }
  void clear() {
    entries_.clear();
    sqliteEntries_.clear();
  }

 private:
  // Looked up by a view of the query's text, without a copy of it.
  struct TextHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view text) const { return std::hash<std::string_view>{}(text); }
  };

  std::unordered_map<std::string, std::unique_ptr<Entry>> entries_;
  std::unordered_map<std::string, std::unique_ptr<SqliteEntry>, TextHash, std::equal_to<>> sqliteEntries_;
};

// One use of a statement of the transaction's connection: prepared (parsed and planned)
// on the connection's first use of the query and kept for later transactions on it.
// Variables bound here stay bound for this object's life only.
//   Statement(tx, kSelectName).bind(soci::use(id, "id"), soci::into(name)).execute(true)
class Statement {
 public:
  Statement(Transaction& tx, const std::string& query);
  ~Statement();
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;

  template <class... Exchanges>
  Statement& bind(Exchanges&&... exchanges) {
    (statement_->exchange(std::forward<Exchanges>(exchanges)), ...);
    return *this;
  }

  // Runs the statement; with `fetchFirst` the first row, if any, is in the into
  // variables. True when a row was fetched.
  bool execute(bool fetchFirst);
  // The next row into the into variables; false after the last.
  bool fetch();

 private:
  Transaction& tx_;
  StatementCache::Entry* entry_ = nullptr;
  std::optional<soci::statement> once_;
  soci::statement* statement_ = nullptr;
  bool defined_ = false;
};

// Runs a statement that returns no rows. On SQLite it is prepared once per connection:
// every transaction begins and commits, and a group of changes takes a savepoint per change.
void runStatement(soci::session& sql, StatementCache& cache, Backend backend, std::string_view statement);

}  // namespace keldran::storage
