/*
 * Uses the storage layer directly against the database of the running test service. A read
 * transaction must see one state across its statements while the server commits. A cache widened
 * inside a SQLite write must be gone after both a commit and a rollback.
 */
#include <soci/soci.h>

#include <stdexcept>

#include "storage/database.h"
#include "support/service_test.h"

namespace keldran::testing {
namespace {

using ReadTransactionTest = ServiceTest;

TEST_F(ReadTransactionTest, AReadSeesOneStateThroughout) {
  registerUser("ann@example.com");
  const auto db = storage::Database::open(database().url(), 1);
  db->read([&](storage::Transaction& tx) {
    long long before = 0, after = 0;
    tx.sql() << "SELECT COUNT(*) FROM users", soci::into(before);
    registerUser("bob@example.com");  // committed by the server in the meantime
    tx.sql() << "SELECT COUNT(*) FROM users", soci::into(after);
    EXPECT_EQ(before, 1);
    EXPECT_EQ(after, before) << "a second statement of the same read saw a later state";
  });
  // Outside the read both users exist, so the unchanged count came from the read's snapshot, not
  // from a failed registration.
  EXPECT_EQ(database().scalar("SELECT COUNT(*) FROM users"), 2);
}

TEST_F(ReadTransactionTest, AWidenedCacheLastsOnlyItsTransaction) {
  const auto db = storage::Database::open(database().url(), 1);
  // Negative: KiB of pages.
  const auto cacheSize = [](storage::Transaction& tx) {
    long long size = 0;
    tx.sql() << "PRAGMA cache_size", soci::into(size);
    return size;
  };
  if (db->backend() != storage::Backend::Sqlite) GTEST_SKIP() << "PostgreSQL's cache is the server's own";
  const long long usual = db->read(cacheSize);
  db->write([&](storage::Transaction& tx) {
    tx.widenCache();
    // A wider cache reads as a more negative number, which is a larger size in KiB.
    EXPECT_LT(cacheSize(tx), usual);
  });
  EXPECT_EQ(db->read(cacheSize), usual) << "after a commit";
  // Throwing after the widening rolls the write back, and the exception still reaches
  // EXPECT_THROW.
  EXPECT_THROW(db->write([&](storage::Transaction& tx) {
    tx.widenCache();
    throw std::runtime_error("the write fails");
  }),
               std::runtime_error);
  EXPECT_EQ(db->write(cacheSize), usual) << "after a rollback";
}

}  // namespace
}  // namespace keldran::testing
