#include <soci/soci.h>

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
  EXPECT_EQ(database().scalar("SELECT COUNT(*) FROM users"), 2);
}

}  // namespace
}  // namespace keldran::testing
