/*
 * Checks storage::Database::write on a real database, both directly and through the service.
 * Writes that queue behind one under way commit together on SQLite. Yet a write that throws, or
 * that hits a duplicate key, takes back only its own rows, and the others commit. Each write
 * returns only after its rows are visible to another connection. The first test holds one write
 * open with two promises until the others have queued, so they form a single group. The last test
 * sends trade creations over HTTP at once and also checks the totals row.
 */
#include <soci/soci.h>

#include <atomic>
#include <chrono>
#include <future>
#include <stdexcept>
#include <thread>
#include <vector>

#include "storage/database.h"
#include "support/demo_trade.h"
#include "support/service_test.h"

namespace keldran::testing {
namespace {

// Writes to a scratch table of a real database, through the same Database the
// service uses; the checks read through a connection of their own, which sees
// only what was committed.
class GroupedWritesTest : public ::testing::Test {
 protected:
  // Skips when TestDatabase gives a reason. The probe table is created through a committed write
  // before any test writes to it.
  void SetUp() override {
    if (database_.skipReason()) GTEST_SKIP() << *database_.skipReason();
    db_ = storage::Database::open(database_.url(), 4);
    db_->write([](storage::Transaction& tx) { tx.sql() << "CREATE TABLE probe (id INTEGER PRIMARY KEY)"; });
  }

  // The id is bound as a parameter. A second insert of the same id fails on the primary key, which
  // is how the DuplicateKey case fails.
  static void insert(storage::Transaction& tx, int id) {
    tx.sql() << "INSERT INTO probe (id) VALUES (:id)", soci::use(id);
  }

  // Waits until `count` writes wait behind the group being written (SQLite groups
  // them; PostgreSQL writes each on its own connection, so there is nothing to wait for).
  void waitForWaitingWrites(std::size_t count) {
    if (database_.isPostgresql()) return;
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (db_->waitingWrites() < count && std::chrono::steady_clock::now() < giveUp)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    // An ASSERT here ends only this helper, and the calling test goes on to its later checks.
    ASSERT_EQ(db_->waitingWrites(), count) << "the writes never queued up";
  }

  TestDatabase database_;
  std::unique_ptr<storage::Database> db_;
};

enum class Outcome { Stored, Refused, DuplicateKey };

TEST_F(GroupedWritesTest, ARefusedWriteInAGroupTakesBackOnlyItsOwnChanges) {
  struct Case {
    int id;
    Outcome outcome;
  };
  // Ids 2 to 6 wait together while 1 is being written, so they commit as one group.
  const std::vector<Case> cases = {{2, Outcome::Stored},
                                   {3, Outcome::Refused},
                                   {4, Outcome::Stored},
                                   {1, Outcome::DuplicateKey},
                                   {6, Outcome::Stored}};
  // firstRunning tells the test that write 1 has inserted its row and is holding the write.
  // othersWaiting keeps that write open until all five others have queued behind it.
  std::promise<void> firstRunning;
  std::promise<void> othersWaiting;
  auto first = std::async(std::launch::async, [&] {
    db_->write([&](storage::Transaction& tx) {
      insert(tx, 1);
      firstRunning.set_value();
      othersWaiting.get_future().wait();
    });
  });
  firstRunning.get_future().wait();

  std::vector<std::future<std::string>> others;
  for (const Case& c : cases) {
    // c is copied into each task because the loop variable changes before the tasks run. db_ and
    // the members are captured by reference.
    others.push_back(std::async(std::launch::async, [&, c]() -> std::string {
      try {
        db_->write([&](storage::Transaction& tx) {
          insert(tx, c.id == 1 ? 5 : c.id);  // the duplicate first stores 5, which must go with it
          if (c.outcome == Outcome::Refused) throw std::runtime_error("refused " + std::to_string(c.id));
          // Id 1 is already in this group, inserted by write 1, so this second insert fails inside
          // the shared commit.
          if (c.outcome == Outcome::DuplicateKey) insert(tx, 1);
        });
        return "stored";
      } catch (const soci::soci_error&) {
        return "database error";
      } catch (const std::exception& error) {
        return error.what();
      }
    }));
  }
  // Write 1 is released only once every other write has queued. Otherwise some could run alone,
  // and no group would form.
  waitForWaitingWrites(cases.size());
  othersWaiting.set_value();
  first.get();

  // A separate connection, so only committed rows are counted.
  const auto probe = database_.connect();
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const Case& c = cases[i];
    const std::string outcome = others[i].get();
    const int stored = c.id == 1 ? 5 : c.id;
    int rows = 0;
    *probe << "SELECT COUNT(*) FROM probe WHERE id = :id", soci::use(stored), soci::into(rows);
    switch (c.outcome) {
      case Outcome::Stored:
        EXPECT_EQ(outcome, "stored") << c.id;
        EXPECT_EQ(rows, 1) << c.id;
        break;
      case Outcome::Refused:
        EXPECT_EQ(outcome, "refused " + std::to_string(c.id)) << "another write's failure reached this one";
        EXPECT_EQ(rows, 0) << c.id;
        break;
      case Outcome::DuplicateKey:
        EXPECT_EQ(outcome, "database error");
        EXPECT_EQ(rows, 0) << "the refused write's first row stayed";
        break;
    }
  }
  int total = 0;
  *probe << "SELECT COUNT(*) FROM probe", soci::into(total);
  EXPECT_EQ(total, 4);  // 1, 2, 4 and 6
}

TEST_F(GroupedWritesTest, EveryWriteIsCommittedBeforeItReturns) {
  constexpr int kWriters = 8;
  constexpr int kWritesEach = 40;
  std::atomic<int> unseen{0}, leaked{0}, wrongOutcome{0};
  std::vector<std::thread> writers;
  for (int w = 0; w < kWriters; ++w) {
    writers.emplace_back([&, w] {
      const auto probe = database_.connect();
      for (int i = 0; i < kWritesEach; ++i) {
        const int id = w * kWritesEach + i + 1;
        // Ids run from 1 to 320 without overlap between writers; for example, writer 2's tenth
        // write is 2·40+9+1 = 90. Every fifth id is refused: 5, 10 and so on up to 320.
        const bool refused = id % 5 == 0;
        bool threw = false;
        try {
          db_->write([&](storage::Transaction& tx) {
            insert(tx, id);
            if (refused) throw std::runtime_error("refused");
          });
        } catch (const std::runtime_error&) {
          threw = true;
        }
        if (threw != refused) ++wrongOutcome;
        int rows = 0;
        *probe << "SELECT COUNT(*) FROM probe WHERE id = :id", soci::use(id), soci::into(rows);
        if (!refused && rows != 1) ++unseen;
        if (refused && rows != 0) ++leaked;
      }
    });
  }
  for (std::thread& writer : writers) writer.join();
  EXPECT_EQ(wrongOutcome, 0);
  EXPECT_EQ(unseen, 0) << "a write returned before the commit that holds it";
  EXPECT_EQ(leaked, 0) << "a refused write was stored";
}

// The same through the service: creations sent at once, some of them invalid.
using ConcurrentCreationTest = ServiceTest;

TEST_F(ConcurrentCreationTest, EachCreatedTradeIsStoredWhenItsReplyArrivesAndRefusedOnesAreNot) {
  const TestUser ann = registerUser("ann@example.com");
  constexpr int kClients = 8;
  constexpr int kEach = 10;
  std::atomic<int> unexpected{0}, unseen{0};
  std::vector<std::thread> clients;
  for (int c = 0; c < kClients; ++c) {
    clients.emplace_back([&, c] {
      ApiClient client(port());
      const auto probe = database().connect();
      for (int i = 0; i < kEach; ++i) {
        nlohmann::json body = demoTradeBody();
        // A pair whose c + i is a multiple of 3 sends a negative price and expects 422. For
        // example, client 1 sends trades 2, 5 and 8 invalid.
        const bool invalid = (c + i) % 3 == 0;
        body["title"] = "client " + std::to_string(c) + " trade " + std::to_string(i);
        if (invalid) body["legs"][0]["price"] = "-1";
        const Reply reply = client.post("/trades", body, ann.accessToken);
        // A wrong status is counted and skips the row check. Only created trades are looked up, by
        // the id from the reply.
        if (reply.status != (invalid ? 422 : 201)) {
          ++unexpected;
          continue;
        }
        if (invalid) continue;
        const std::string id = reply.json()["id"];
        int rows = 0;
        *probe << "SELECT COUNT(*) FROM trades WHERE id = :id", soci::use(id), soci::into(rows);
        if (rows != 1) ++unseen;
      }
    });
  }
  for (std::thread& client : clients) client.join();
  EXPECT_EQ(unexpected, 0);
  EXPECT_EQ(unseen, 0) << "a creation was answered before it was committed";
  // Recomputes the valid count with the same rule: 27 of the 80 creations are invalid, which
  // leaves 53.
  int valid = 0;
  for (int c = 0; c < kClients; ++c)
    for (int i = 0; i < kEach; ++i) valid += (c + i) % 3 != 0;
  EXPECT_EQ(database().scalar("SELECT COUNT(*) FROM trades"), valid);
  // The totals row must match the trade count, so each stored creation raised it once and no
  // refused one raised it.
  EXPECT_EQ(database().scalar("SELECT live_trades FROM trade_account_totals"), valid);
}

}  // namespace
}  // namespace keldran::testing
