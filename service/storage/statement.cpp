#include "storage/statement.h"

#include <soci/sqlite3/soci-sqlite3.h>

namespace keldran::storage {
namespace {

soci::statement prepared(soci::session& sql, const std::string& query, soci::details::statement_type type) {
  soci::statement statement(sql);
  statement.alloc();
  statement.prepare(query, type);
  return statement;
}

}  // namespace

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
  if (!defined_) {
    statement_->define_and_bind();
    defined_ = true;
  }
  return statement_->execute(fetchFirst);
}

bool Statement::fetch() { return statement_->fetch(); }

}  // namespace keldran::storage
