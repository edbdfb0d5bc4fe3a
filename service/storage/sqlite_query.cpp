#include "storage/sqlite_query.h"

#include <soci/sqlite3/soci-sqlite3.h>

#include <stdexcept>

namespace keldran::storage {
namespace {

sqlite_api::sqlite3* connectionOf(soci::session& sql) {
  return static_cast<soci::sqlite3_session_backend*>(sql.get_backend())->conn_;
}

std::string_view textOf(sqlite_api::sqlite3_value* value) {
  // The text first, then its length: the order SQLite asks for when a value is converted.
  const auto* data = reinterpret_cast<const char*>(sqlite_api::sqlite3_value_text(value));
  const int size = sqlite_api::sqlite3_value_bytes(value);
  return data ? std::string_view(data, static_cast<std::size_t>(size)) : std::string_view();
}

bool isNullValue(sqlite_api::sqlite3_value* value) { return sqlite_api::sqlite3_value_type(value) == SQLITE_NULL; }

}  // namespace

SqliteQuery::SqliteQuery(Transaction& tx, std::string_view query) : SqliteQuery(tx.sql(), tx.statements(), query) {}

SqliteQuery::SqliteQuery(soci::session& sql, StatementCache& statements, std::string_view query)
    : sql_(sql), statements_(statements) {
  entry_ = statements.takeSqlite(sql, query);
  if (entry_) {
    statement_ = entry_->statement.get();
  } else {
    once_ = prepareSqlite(connectionOf(sql), query);
    statement_ = once_.get();
  }
}

SqliteQuery::~SqliteQuery() {
  // A statement stopped before its last row would hold its read snapshot past the end
  // of the transaction; bound texts are the caller's and go with this object.
  sqlite_api::sqlite3_reset(statement_);
  sqlite_api::sqlite3_clear_bindings(statement_);
  if (entry_) statements_.give(*entry_);
}

int SqliteQuery::parameter(const char* name) const {
  const int index = sqlite_api::sqlite3_bind_parameter_index(statement_, name);
  if (index == 0) throw std::logic_error(std::string("the query has no parameter ") + name);
  return index;
}

void SqliteQuery::fail() const {
  throw soci::soci_error(std::string("sqlite: ") + sqlite_api::sqlite3_errmsg(connectionOf(sql_)));
}

void SqliteQuery::bind(const char* name, std::string_view text) {
  if (sqlite_api::sqlite3_bind_text(statement_, parameter(name), text.data(), static_cast<int>(text.size()),
                                    SQLITE_STATIC) != SQLITE_OK)
    fail();
}

void SqliteQuery::bind(const char* name, long long value) {
  if (sqlite_api::sqlite3_bind_int64(statement_, parameter(name), value) != SQLITE_OK) fail();
}

bool SqliteQuery::next() {
  const int status = sqlite_api::sqlite3_step(statement_);
  if (status == SQLITE_ROW) return true;
  if (status == SQLITE_DONE) return false;
  fail();
}

void SqliteQuery::reset() { sqlite_api::sqlite3_reset(statement_); }

// Each column is looked up once through the connection (which takes its lock) and then
// read from the value it gives. SQLite calls such a value unprotected: safe only while
// no other thread uses the connection, which a transaction's connection never is.
sqlite_api::sqlite3_value* SqliteQuery::value(int column) const {
  return sqlite_api::sqlite3_column_value(statement_, column);
}

bool SqliteQuery::isNull(int column) const { return isNullValue(value(column)); }

std::string_view SqliteQuery::text(int column) const { return textOf(value(column)); }

std::optional<std::string_view> SqliteQuery::optionalText(int column) const {
  sqlite_api::sqlite3_value* cell = value(column);
  if (isNullValue(cell)) return std::nullopt;
  return textOf(cell);
}

long long SqliteQuery::integer(int column) const { return sqlite_api::sqlite3_column_int64(statement_, column); }

std::optional<long long> SqliteQuery::optionalInteger(int column) const {
  sqlite_api::sqlite3_value* cell = value(column);
  if (isNullValue(cell)) return std::nullopt;
  return sqlite_api::sqlite3_value_int64(cell);
}

}  // namespace keldran::storage
