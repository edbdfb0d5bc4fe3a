/*
 * Builds the per-test database. By default it is a SQLite file in the object's own TempDir. When
 * KELDRAN_TEST_BACKEND is postgresql, it is a new database created through the admin URL in
 * KELDRAN_TEST_PG_URL. url() is what the server is given, while connect() and scalar() open
 * separate sessions on that same database so tests can read back what the server stored.
 */
#include "support/test_database.h"

#include <soci/postgresql/soci-postgresql.h>
#include <soci/soci.h>
#include <soci/sqlite3/soci-sqlite3.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <random>

#include "storage/connection_url.h"

namespace keldran::testing {
namespace {

std::string environmentValue(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}

std::string uniqueDatabaseName() {
  std::random_device random;
  // The process id plus a random number below 1000000000 keeps concurrently running test processes
  // from choosing the same name.
  return "keldran_test_" + std::to_string(::getpid()) + "_" + std::to_string(random() % 1000000000);
}

// The admin URL with its database name replaced.
std::string withDatabase(const std::string& url, const std::string& database) {
  const auto slash = url.rfind('/');
  return url.substr(0, slash + 1) + database;
}

}  // namespace

TestDatabase::TestDatabase() {
  postgresql_ = environmentValue("KELDRAN_TEST_BACKEND") == "postgresql";
  if (!postgresql_) {
    // folder_ already exists here, because members are initialised before the constructor body
    // runs.
    url_ = "sqlite:" + folder_.path() + "/journal.db";
    return;
  }
  adminUrl_ = environmentValue("KELDRAN_TEST_PG_URL");
  if (adminUrl_.empty()) {
    skipReason_ = "KELDRAN_TEST_PG_URL is not set (scripts/test.sh starts a PostgreSQL server); skipping";
    return;
  }
  name_ = uniqueDatabaseName();
  soci::session admin(soci::postgresql, *storage::postgresqlConnectString(adminUrl_));
  admin << "CREATE DATABASE " + name_;
  url_ = withDatabase(adminUrl_, name_);
}

TestDatabase::~TestDatabase() {
  // Only the PostgreSQL path sets name_, so SQLite and skipped runs drop nothing. Failures are
  // swallowed so the destructor never throws.
  if (name_.empty()) return;
  try {
    soci::session admin(soci::postgresql, *storage::postgresqlConnectString(adminUrl_));
    admin << "DROP DATABASE IF EXISTS " + name_ + " WITH (FORCE)";
  } catch (const std::exception&) {
  }
}

std::unique_ptr<soci::session> TestDatabase::connect() const {
  if (postgresql_) return std::make_unique<soci::session>(soci::postgresql, *storage::postgresqlConnectString(url_));
  // substr(7) removes the seven characters of "sqlite:" to leave the file path. timeout=10 gives
  // SQLite a busy timeout, so a read waits while the server holds a lock.
  auto session = std::make_unique<soci::session>(soci::sqlite3, "db=\"" + url_.substr(7) + "\" timeout=10");
  return session;
}

long long TestDatabase::scalar(const std::string& query) const {
  auto session = connect();
  // If the query returns no row, soci leaves value at this 0.
  long long value = 0;
  *session << query, soci::into(value);
  return value;
}

}  // namespace keldran::testing
