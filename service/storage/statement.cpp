/*
 * Prepares statements once per connection and lends them out. StatementCache keeps SOCI statements
 * and raw SQLite statements keyed by their SQL text, and marks each one in use while a Statement
 * or SqliteQuery holds it. When the entry it wants is taken, the borrower prepares a one-time
 * statement of its own instead. Statement's destructor unbinds the borrowed statement and, on
 * SQLite, resets it before giving it back; if that cleanup throws, the entry is discarded.
 * runStatement sends row-less commands through the cache on SQLite and directly through the
 * session on other backends.
 */
#include "storage/statement.h"

#include <soci/sqlite3/soci-sqlite3.h>

#include "storage/sqlite_query.h"

namespace keldran::storage {
namespace {

soci::statement prepared(soci::session& sql, const std::string& query, soci::details::statement_type type) {
  soci::statement statement(sql);
  statement.alloc();
  statement.prepare(query, type);
  return statement;
}

}  // namespace

void SqliteStatementDeleter::operator()(sqlite_api::sqlite3_stmt* statement) const {
  sqlite_api::sqlite3_finalize(statement);
}

SqliteStatementPtr prepareSqlite(sqlite_api::sqlite3* connection, std::string_view query) {
  sqlite_api::sqlite3_stmt* statement = nullptr;
  // SQLITE_PREPARE_PERSISTENT tells SQLite the statement will be kept and reused, which matches
  // the cache holding it for the connection's life.
  const int status = sqlite_api::sqlite3_prepare_v3(connection, query.data(), static_cast<int>(query.size()),
                                                    SQLITE_PREPARE_PERSISTENT, &statement, nullptr);
  // Ownership is taken before the status check, so any statement SQLite returned alongside an
  // error is still finalised.
  SqliteStatementPtr owned(statement);
  if (status != SQLITE_OK) throw soci::soci_error(std::string("sqlite: ") + sqlite_api::sqlite3_errmsg(connection));
  return owned;
}

StatementCache::SqliteEntry* StatementCache::takeSqlite(soci::session& sql, std::string_view query) {
  auto found = sqliteEntries_.find(query);
  if (found == sqliteEntries_.end()) {
    auto* connection = static_cast<soci::sqlite3_session_backend*>(sql.get_backend())->conn_;
    auto entry = std::make_unique<SqliteEntry>(prepareSqlite(connection, query));
    found = sqliteEntries_.emplace(std::string(query), std::move(entry)).first;
  }
  SqliteEntry& entry = *found->second;
  // While the entry is taken, for example by the same query nested in its own fetch loop, the
  // caller gets null and prepares a one-off statement.
  if (entry.inUse) return nullptr;
  entry.inUse = true;
  return &entry;
}

StatementCache::Entry* StatementCache::take(soci::session& sql, const std::string& query) {
  auto found = entries_.find(query);
  if (found == entries_.end()) {
    auto entry = std::make_unique<Entry>(prepared(sql, query, soci::details::st_repeatable_query));
    found = entries_.emplace(query, std::move(entry)).first;
  }
  Entry& entry = *found->second;
  if (entry.inUse) return nullptr;
  entry.inUse = true;
  return &entry;
}

// The map is keyed by SQL text, so the entry is found by address with a linear scan; erasing it
// destroys the statement.
void StatementCache::discard(Entry& entry) {
  for (auto it = entries_.begin(); it != entries_.end(); ++it) {
    if (it->second.get() == &entry) {
      entries_.erase(it);
      return;
    }
  }
}

Statement::Statement(Transaction& tx, const std::string& query) : tx_(tx) {
  entry_ = tx.statements().take(tx.sql(), query);
  if (entry_) {
    statement_ = &entry_->statement;
  } else {
    once_.emplace(prepared(tx.sql(), query, soci::details::st_one_time_query));
    statement_ = &*once_;
  }
}

Statement::~Statement() {
  if (!entry_) return;
  try {
    // Any throw during cleanup leaves the statement's state unknown, so the catch below drops it
    // from the cache instead of giving it back.
    statement_->bind_clean_up();
    // A SQLite statement stopped before its last row would hold its read snapshot
    // past the end of the transaction.
    if (tx_.backend() == Backend::Sqlite)
      sqlite_api::sqlite3_reset(static_cast<soci::sqlite3_statement_backend*>(statement_->get_backend())->stmt_);
    tx_.statements().give(*entry_);
  } catch (...) {
    tx_.statements().discard(*entry_);
  }
}

bool Statement::execute(bool fetchFirst) {
  // Bindings queued by bind() are applied once per Statement, on its first execute.
  if (!defined_) {
    statement_->define_and_bind();
    defined_ = true;
  }
  return statement_->execute(fetchFirst);
}

bool Statement::fetch() { return statement_->fetch(); }

void runStatement(soci::session& sql, StatementCache& cache, Backend backend, std::string_view statement) {
  // The SqliteQuery is a temporary: next() steps it once, and its destructor resets the statement
  // and returns it to the cache.
  if (backend == Backend::Sqlite)
    SqliteQuery(sql, cache, statement).next();
  else
    sql << std::string(statement);
}

}  // namespace keldran::storage
