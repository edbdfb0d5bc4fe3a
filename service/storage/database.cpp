#include "storage/database.h"

#include <soci/postgresql/soci-postgresql.h>
#include <soci/soci.h>
#include <soci/sqlite3/soci-sqlite3.h>

#include <fcntl.h>
#include <libpq-fe.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <filesystem>

#include "domain/instant.h"
#include "storage/connection_url.h"
#include "storage/migrations.h"
#include "storage/sqlite_decimal_sum.h"
#include "storage/sqlite_query.h"
#include "storage/sqlite_search_fold.h"
#include "storage/statement.h"

namespace keldran::storage {
namespace {

constexpr std::string_view kSqlitePrefix = "sqlite:";
constexpr int kSqliteBusyTimeoutMs = 10000;
constexpr long long kSqliteMapBytes = 1LL << 30;
constexpr long long kSqliteBulkCacheKiB = 128LL * 1024;

bool startsWith(std::string_view text, std::string_view prefix) { return text.substr(0, prefix.size()) == prefix; }

std::string sqliteConnectString(const std::string& path) {
  std::string quoted;
  for (char c : path) quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
  return "db=\"" + quoted + "\" timeout=" + std::to_string(kSqliteBusyTimeoutMs / 1000);
}

void configureSqlite(soci::session& sql) {
  std::string journalMode;
  sql << "PRAGMA journal_mode=WAL", soci::into(journalMode);
  if (journalMode != "wal") throw DatabaseError("SQLite could not switch to WAL mode (got " + journalMode + ")");
  sql << "PRAGMA synchronous=FULL";
  sql << "PRAGMA foreign_keys=ON";
  // A grouped change's savepoint journal only ever rolls back within its transaction (a crash
  // is recovered from the WAL), so it lives in memory instead of a temporary file per group.
  sql << "PRAGMA temp_store=MEMORY";
  sql << "PRAGMA busy_timeout=" + std::to_string(kSqliteBusyTimeoutMs);
  // Reads of a large journal (a filtered page walks hundreds of trades) come straight
  // from the mapped file instead of a copy per page into a small cache that each
  // write elsewhere empties.
  sql << "PRAGMA mmap_size=" + std::to_string(kSqliteMapBytes);
  auto* connection = static_cast<soci::sqlite3_session_backend*>(sql.get_backend())->conn_;
  addSqliteDecimalSum(connection);
  addSqliteDecimalAdd(connection);
  addSqliteSearchMatch(connection);
}

// libpq prints notices ("relation ... already exists, skipping") straight to
// standard error; they go to the service log as one line each instead.
void forwardNotice(void* sink, const char* message) {
  std::string line(message);
  while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
  for (char& c : line)
    if (c == '\n' || c == '\r') c = ' ';
  const auto& notices = *static_cast<Database::NoticeSink*>(sink);
  if (notices) notices("database: " + line);
}

// The pool hands each connection to one thread at a time, so SQLite need not lock a
// connection on every call (a tenth of the work of reading a page of trades). Takes
// effect only before SQLite's first use in the process.
void leaveSqliteLockingToThePool() {
  [[maybe_unused]] static const int configured = sqlite_api::sqlite3_config(SQLITE_CONFIG_MULTITHREAD);
}

std::unique_ptr<soci::session> connect(Backend backend, const std::string& connectString,
                                       Database::NoticeSink* notices) {
  if (backend == Backend::Sqlite) leaveSqliteLockingToThePool();
  auto session = backend == Backend::Sqlite ? std::make_unique<soci::session>(soci::sqlite3, connectString)
                                            : std::make_unique<soci::session>(soci::postgresql, connectString);
  if (backend == Backend::Sqlite) configureSqlite(*session);
  if (backend == Backend::Postgresql) {
    auto* postgresql = static_cast<soci::postgresql_session_backend*>(session->get_backend());
    PQsetNoticeProcessor(postgresql->conn_, forwardNotice, notices);
  }
  return session;
}

// A journal is private: folders made for it and the file itself are the owner's
// alone (SQLite gives its WAL and shared-memory files the file's permissions).
void createPrivately(const std::filesystem::path& file) {
  std::filesystem::path folder;
  for (const auto& part : file.parent_path()) {
    folder /= part;
    if (std::filesystem::exists(folder)) continue;
    std::filesystem::create_directory(folder);
    std::filesystem::permissions(folder, std::filesystem::perms::owner_all, std::filesystem::perm_options::replace);
  }
  const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd >= 0) ::close(fd);
}

// A journal made before it was kept private, or copied in with the default
// permissions, is made the owner's alone: the file and its WAL and shared-memory
// files (SQLite gives new ones the journal's permissions).
void tightenPrivately(const std::filesystem::path& file, const Database::NoticeSink& notices) {
  for (const std::string suffix : {"", "-wal", "-shm"}) {
    const std::string path = file.string() + suffix;
    struct stat status {};
    if (::stat(path.c_str(), &status) != 0 || !S_ISREG(status.st_mode) || (status.st_mode & 077) == 0) continue;
    if (::chmod(path.c_str(), (status.st_mode & 0700) | 0600) != 0) continue;
    if (notices) {
      char mode[8];
      std::snprintf(mode, sizeof mode, "%04o", static_cast<unsigned>(status.st_mode & 07777));
      notices("the journal file " + path + " was open to other users (" + mode + "); now only its owner's (0600)");
    }
  }
}

}  // namespace

Transaction::Transaction(Database& database, std::size_t slot, std::unique_lock<std::mutex> writeLock)
    : database_(&database),
      slot_(slot),
      session_(database.sessions_[slot].get()),
      statements_(database.statementCaches_[slot].get()),
      backend_(database.backend_),
      writeLock_(std::move(writeLock)) {}

Transaction::Transaction(Transaction&& other) noexcept
    : database_(other.database_),
      slot_(other.slot_),
      session_(other.session_),
      statements_(other.statements_),
      backend_(other.backend_),
      writeLock_(std::move(other.writeLock_)),
      open_(other.open_),
      unmapped_(other.unmapped_),
      usualCacheSize_(other.usualCacheSize_) {
  other.database_ = nullptr;
}

Transaction::~Transaction() {
  if (!database_) return;
  bool broken = false;
  if (open_) {
    try {
      *session_ << "ROLLBACK";
    } catch (const std::exception&) {
      broken = true;
    }
  }
  if (unmapped_ && !broken) {
    try {
      *session_ << "PRAGMA mmap_size=" + std::to_string(kSqliteMapBytes);
    } catch (const std::exception&) {
      broken = true;
    }
  }
  if (usualCacheSize_ && !broken) {
    try {
      *session_ << "PRAGMA cache_size=" + std::to_string(*usualCacheSize_);
    } catch (const std::exception&) {
      broken = true;
    }
  }
  database_->release(slot_, broken);
}

void Transaction::widenCache() {
  if (backend_ != Backend::Sqlite || usualCacheSize_) return;
  long long usual = 0;
  *session_ << "PRAGMA cache_size", soci::into(usual);
  *session_ << "PRAGMA cache_size=-" + std::to_string(kSqliteBulkCacheKiB);
  usualCacheSize_ = usual;
}

void Transaction::commit() {
  runStatement(*session_, *statements_, backend_, "COMMIT");
  open_ = false;
}

Database::Database(Backend backend, std::string connectString, std::size_t connections, NoticeSink notices)
    : backend_(backend),
      connectString_(std::move(connectString)),
      notices_(std::make_unique<NoticeSink>(std::move(notices))) {
  for (std::size_t i = 0; i < connections; ++i) {
    sessions_.push_back(connectOne());
    statementCaches_.push_back(std::make_unique<StatementCache>());
    free_.push_back(i);
  }
  // SQLite empties a connection's page cache whenever another connection has written
  // since its last transaction. Writes are one at a time anyway: giving them a
  // connection of their own keeps its cache warm instead of cold for every group.
  if (backend_ == Backend::Sqlite && connections >= 2) {
    writerSlot_ = free_.front();
    free_.erase(free_.begin());
  }
}

std::unique_ptr<soci::session> Database::connectOne() { return connect(backend_, connectString_, notices_.get()); }

Database::~Database() = default;

std::unique_ptr<Database> Database::open(const std::string& url, std::size_t connections, NoticeSink notices) {
  connections = std::max<std::size_t>(connections, 1);
  std::unique_ptr<Database> database;
  try {
    if (startsWith(url, kSqlitePrefix)) {
      const std::filesystem::path path(url.substr(kSqlitePrefix.size()));
      if (path.empty()) throw DatabaseError("the SQLite URL names no file (sqlite:PATH)");
      createPrivately(path);
      tightenPrivately(path, notices);
      database.reset(
          new Database(Backend::Sqlite, sqliteConnectString(path.string()), connections, std::move(notices)));
    } else if (startsWith(url, "postgresql://") || startsWith(url, "postgres://")) {
      const auto connectString = postgresqlConnectString(url);
      if (!connectString) throw DatabaseError("cannot read the PostgreSQL URL " + withoutPassword(url));
      database.reset(new Database(Backend::Postgresql, *connectString, connections, std::move(notices)));
    } else {
      throw DatabaseError("unsupported database URL (use sqlite:PATH or postgresql://...): " + withoutPassword(url));
    }
    database->migrate();
  } catch (const DatabaseError&) {
    throw;
  } catch (const std::exception& error) {
    throw DatabaseError("cannot use the database " + withoutPassword(url) + ": " + error.what());
  }
  return database;
}

Transaction Database::beginWrite() { return begin(true); }
Transaction Database::beginRead() { return begin(false); }

Transaction Database::begin(bool forWrite, bool unmapped) {
  // SQLite allows one writer: writers queue here instead of spinning on SQLITE_BUSY.
  std::unique_lock<std::mutex> writeLock;
  if (forWrite && backend_ == Backend::Sqlite) writeLock = std::unique_lock(writeMutex_);
  // PostgreSQL's default level takes a fresh snapshot per statement; a read of
  // several statements needs one snapshot for all of them (SQLite's readers have that).
  const char* beginStatement = forWrite && backend_ == Backend::Sqlite        ? "BEGIN IMMEDIATE"
                               : !forWrite && backend_ == Backend::Postgresql ? "BEGIN ISOLATION LEVEL REPEATABLE READ"
                                                                              : "BEGIN";
  const std::size_t slot = forWrite && writerSlot_ ? *writerSlot_ : acquire();
  unmapped = unmapped && backend_ == Backend::Sqlite;
  try {
    // Outside a transaction: SQLite leaves the map as it is while pages of it are in use.
    if (unmapped) *sessions_[slot] << "PRAGMA mmap_size=0";
    startOn(slot, beginStatement);
  } catch (...) {
    // Unmapped, the connection is replaced by a fresh one (which maps).
    release(slot, unmapped);
    throw;
  }
  Transaction tx(*this, slot, std::move(writeLock));
  tx.unmapped_ = unmapped;
  return tx;
}

void Database::startOn(std::size_t slot, const char* beginStatement) {
  try {
    runStatement(*sessions_[slot], *statementCaches_[slot], backend_, beginStatement);
  } catch (const std::exception&) {
    // A PostgreSQL connection that died while idle (a server restart) fails on
    // its first statement; nothing has happened yet, so one fresh try is safe.
    if (backend_ != Backend::Postgresql) throw;
    statementCaches_[slot]->clear();
    sessions_[slot] = connectOne();
    *sessions_[slot] << beginStatement;
  }
}

std::size_t Database::acquire() {
  std::unique_lock lock(poolMutex_);
  poolAvailable_.wait(lock, [&] { return !free_.empty(); });
  const std::size_t slot = free_.back();
  free_.pop_back();
  return slot;
}

void Database::release(std::size_t slot, bool broken) {
  if (broken) {
    // A PostgreSQL connection lost mid-request: open a fresh one for the next user.
    // If that fails too, the old one stays and the next user retries.
    try {
      statementCaches_[slot]->clear();
      sessions_[slot] = connectOne();
    } catch (const std::exception&) {
    }
  }
  if (slot == writerSlot_) return;
  {
    std::lock_guard lock(poolMutex_);
    free_.push_back(slot);
  }
  poolAvailable_.notify_one();
}

}  // namespace keldran::storage
