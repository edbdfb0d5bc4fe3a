#include <soci/soci.h>

#include "domain/instant.h"
#include "storage/database.h"
#include "storage/migrations.h"

namespace keldran::storage {
namespace {

// Held by the one instance migrating; others starting at once wait for it (any
// number that is this program's own will do).
constexpr long long kMigrationLock = 0x6b656c6472616e;

constexpr const char* kCreateSchemaTable =
    "CREATE TABLE IF NOT EXISTS schema_migrations ("
    " version BIGINT PRIMARY KEY, name TEXT NOT NULL, applied_at BIGINT NOT NULL)";
constexpr const char* kSelectSchemaVersion = "SELECT COALESCE(MAX(version), 0) FROM schema_migrations";
constexpr const char* kCountVersion = "SELECT COUNT(*) FROM schema_migrations WHERE version = :version";
constexpr const char* kInsertVersion =
    "INSERT INTO schema_migrations (version, name, applied_at) VALUES (:version, :name, :applied_at)";
constexpr const char* kLockSchemaTable = "LOCK TABLE schema_migrations IN EXCLUSIVE MODE";

}  // namespace

void Database::migrate() {
  const std::vector<Migration> migrations = migrationsFor(backend_, embeddedMigrationFiles());
  const long long known = migrations.empty() ? 0 : migrations.back().version;
  soci::session& sql = *sessions_.front();
  // Instances starting together on a fresh database would race to create the
  // same tables (and fail on PostgreSQL's catalog): one migrates at a time, the
  // others then find the work done.
  struct MigrationLock {
    soci::session* held = nullptr;
    ~MigrationLock() {
      try {
        if (held) *held << "SELECT pg_advisory_unlock(" + std::to_string(kMigrationLock) + ")";
      } catch (const std::exception&) {
      }
    }
  } lock;
  if (backend_ == Backend::Postgresql) {
    sql << "SELECT pg_advisory_lock(" + std::to_string(kMigrationLock) + ")";
    lock.held = &sql;
  }
  sql << kCreateSchemaTable;
  sql << kSelectSchemaVersion, soci::into(schemaVersion_);
  if (schemaVersion_ > known)
    throw DatabaseError("the database has schema version " + std::to_string(schemaVersion_) +
                        ", newer than this keldran-server knows (" + std::to_string(known) +
                        "); run a newer keldran-server");
  for (const Migration& migration : migrations) {
    if (migration.version <= schemaVersion_) continue;
    Transaction tx = beginWrite();
    if (backend_ == Backend::Postgresql) tx.sql() << kLockSchemaTable;
    long long applied = 0;
    tx.sql() << kCountVersion, soci::use(migration.version, "version"), soci::into(applied);
    if (applied == 0) {
      for (const std::string& statement : migration.statements) tx.sql() << statement;
      const EpochMillis now = nowEpochMillis();
      tx.sql() << kInsertVersion, soci::use(migration.version, "version"), soci::use(migration.name, "name"),
          soci::use(now, "applied_at");
    }
    tx.commit();
    schemaVersion_ = migration.version;
  }
}

}  // namespace keldran::storage
