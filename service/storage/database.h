#pragma once

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <vector>

#include "storage/backend.h"

namespace soci {
class session;
}

namespace keldran::storage {

class StatementCache;

// A database that cannot be used: unreachable, unreadable, or of a newer schema
// than this program knows. The message is meant for the operator and holds no password.
class DatabaseError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class Database;

// One transaction on one pooled connection, covering all the reads and writes of
// one request. Nothing is kept unless commit() is called: leaving the scope by an
// exception rolls everything back. Repositories are built on it:
//   db.write([&](Transaction& tx) { UsersRepository users(tx); ... });
class Transaction {
 public:
  Transaction(Transaction&& other) noexcept;
  Transaction(const Transaction&) = delete;
  Transaction& operator=(const Transaction&) = delete;
  Transaction& operator=(Transaction&&) = delete;
  ~Transaction();

  soci::session& sql() { return *session_; }
  // The prepared statements of this transaction's connection (storage/statement.h).
  StatementCache& statements() { return *statements_; }
  Backend backend() const { return backend_; }
  void commit();
  // For a write of very many rows (a restore): on SQLite the connection keeps up to
  // 128 MiB of pages until the transaction ends, instead of writing pages it will change
  // again out to the log each time its small cache is full; then its usual size is back.
  void widenCache();

 private:
  friend class Database;
  Transaction(Database& database, std::size_t slot, std::unique_lock<std::mutex> writeLock);

  Database* database_;
  std::size_t slot_;
  soci::session* session_;
  StatementCache* statements_;
  Backend backend_;
  std::unique_lock<std::mutex> writeLock_;
  bool open_ = true;
  // An SQLite connection that reads without its map for this transaction (Database::scan).
  bool unmapped_ = false;
  // The connection's own cache size while widenCache() holds a larger one.
  std::optional<long long> usualCacheSize_;
};

// The store: SQLite (WAL, synchronous=FULL, foreign keys, one writer at a time)
// or PostgreSQL (a small pool), with the schema migrated on open. A thread holds
// one transaction at a time: opening another inside `work` can exhaust the pool.
class Database {
 public:
  // Receives the database server's notices and warnings, one line each.
  using NoticeSink = std::function<void(const std::string&)>;

  // `url` is "sqlite:PATH" (the file and missing folders are created for the owner
  // only) or "postgresql://user:pw@host:port/db". Applies pending migrations, each
  // in its own transaction. Throws DatabaseError.
  static std::unique_ptr<Database> open(const std::string& url, std::size_t connections, NoticeSink notices = {});

  ~Database();
  Database(const Database&) = delete;
  Database& operator=(const Database&) = delete;

  Backend backend() const { return backend_; }
  long long schemaVersion() const { return schemaVersion_; }
  std::size_t poolSize() const { return sessions_.size(); }

  // Runs `work` in a write transaction and returns once what it wrote is committed;
  // an exception from `work` leaves nothing of it stored and reaches the caller.
  // On SQLite, writes arriving while one commits wait and then commit together: each
  // in a savepoint of one transaction, so a failing write takes back only its own
  // changes, and every write returns only after the commit that holds it (one sync
  // of the journal for the whole group instead of one per write).
  template <class Work>
  auto write(Work&& work) -> std::invoke_result_t<Work, Transaction&> {
    using Result = std::invoke_result_t<Work, Transaction&>;
    if (backend_ != Backend::Sqlite) return run(beginWrite(), std::forward<Work>(work));
    if constexpr (std::is_void_v<Result>) {
      writeInGroup([&](Transaction& tx) { work(tx); });
    } else {
      std::optional<Result> result;
      writeInGroup([&](Transaction& tx) { result.emplace(work(tx)); });
      return std::move(*result);
    }
  }

  // Writes waiting for the group being written now to commit (SQLite).
  std::size_t waitingWrites();

  // Runs `work` in a transaction that sees one consistent state; for reads only.
  template <class Work>
  auto read(Work&& work) -> std::invoke_result_t<Work, Transaction&> {
    return run(beginRead(), std::forward<Work>(work));
  }
  // A read that walks much of the journal once (a backup). SQLite reads it through the
  // connection's small page cache instead of the mapped file: mapped, every page walked
  // would stay resident in the service's memory, the whole file's size of it.
  template <class Work>
  auto scan(Work&& work) -> std::invoke_result_t<Work, Transaction&> {
    return run(begin(false, true), std::forward<Work>(work));
  }

  Transaction beginWrite();
  Transaction beginRead();

 private:
  friend class Transaction;
  Database(Backend backend, std::string connectString, std::size_t connections, NoticeSink notices);
  std::unique_ptr<soci::session> connectOne();

  template <class Work>
  static auto run(Transaction tx, Work&& work) -> std::invoke_result_t<Work, Transaction&> {
    if constexpr (std::is_void_v<std::invoke_result_t<Work, Transaction&>>) {
      work(tx);
      tx.commit();
    } else {
      auto result = work(tx);
      tx.commit();
      return result;
    }
  }

  struct GroupedWrite;
  void writeInGroup(const std::function<void(Transaction&)>& work);
  void commitGroup(const std::vector<std::shared_ptr<GroupedWrite>>& group);

  void migrate();
  Transaction begin(bool forWrite, bool unmapped = false);
  void startOn(std::size_t slot, const char* beginStatement);
  std::size_t acquire();
  void release(std::size_t slot, bool broken);

  Backend backend_;
  std::string connectString_;
  // Held by pointer: each PostgreSQL connection keeps its address for notices.
  std::unique_ptr<NoticeSink> notices_;
  long long schemaVersion_ = 0;
  std::vector<std::unique_ptr<soci::session>> sessions_;
  // One per session, declared after them so that statements go before their sessions.
  std::vector<std::unique_ptr<StatementCache>> statementCaches_;
  std::vector<std::size_t> free_;
  // SQLite's connection for writes, kept out of the free list (writes are serialised).
  std::optional<std::size_t> writerSlot_;
  std::mutex poolMutex_;
  std::condition_variable poolAvailable_;
  std::mutex writeMutex_;
  // SQLite's group commit: writes waiting for their turn, and whether one thread is
  // writing a group now (it leads, and hands the lead to the first write left waiting).
  std::mutex groupMutex_;
  std::vector<std::shared_ptr<GroupedWrite>> waiting_;
  bool leading_ = false;
};

}  // namespace keldran::storage
