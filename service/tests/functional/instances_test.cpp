/*
 * Runs two service processes on one database and checks that the state kept there is shared.
 * Failed logins count toward one limit. A session made on one instance works on the other, and a
 * refresh on either ends the old pair on both. Concurrent refreshes of one token grant exactly one
 * pair. Pairs of servers started on fresh PostgreSQL databases must both come up with one row per
 * migration. Per-address limits follow X-Forwarded-For only behind a trusted proxy.
 * runOnceAcrossInstances must run a task once per interval across two Database handles.
 */
#include <atomic>
#include <thread>

#include "storage/database.h"
#include "storage/maintenance_runs.h"
#include "support/service_test.h"

namespace keldran::testing {
namespace {

// A second keldran-server on the fixture's database, as behind a load balancer.
class InstancesTest : public ServiceTest {
 protected:
  // No second server is started when the base SetUp skips. baseArguments points the second server
  // at the fixture's database.
  void SetUp() override {
    ServiceTest::SetUp();
    if (IsSkipped()) return;
    second_ = std::make_unique<ServerProcess>(baseArguments());
    const auto listening = second_->waitUntilListening();
    ASSERT_TRUE(listening) << second_->log();
    secondPort_ = *listening;
    secondApi_ = std::make_unique<ApiClient>(*listening);
  }

  ApiClient& secondApi() { return *secondApi_; }
  unsigned short secondPort_ = 0;

 private:
  std::unique_ptr<ServerProcess> second_;
  std::unique_ptr<ApiClient> secondApi_;
};

TEST_F(InstancesTest, WrongLoginsCountTogetherAcrossInstances) {
  registerUser("ann@example.com", "correct horse");
  const nlohmann::json wrong = {{"email", "ann@example.com"}, {"password", "wrong horse"}};
  // Five wrong passwords alternate between the instances, three on the first and two on the
  // second. The sixth attempt gets 429 even with the right password, so both instances added to
  // one count.
  for (int i = 0; i < 5; ++i) {
    ApiClient& instance = i % 2 == 0 ? api() : secondApi();
    ASSERT_EQ(instance.post("/auth/login", wrong).status, 401) << i;
  }
  const Reply sixth = secondApi().post("/auth/login", {{"email", "ann@example.com"}, {"password", "correct horse"}});
  EXPECT_EQ(sixth.status, 429);
  EXPECT_TRUE(sixth.header("Retry-After"));
  EXPECT_EQ(api().post("/auth/login", wrong).status, 429);
}

TEST_F(InstancesTest, ASessionFromOneInstanceWorksOnTheOther) {
  const TestUser ann = registerUser("ann@example.com");
  EXPECT_EQ(secondApi().get("/auth/me", ann.accessToken).status, 200);
  const Reply refreshed = secondApi().post("/auth/refresh", {{"refresh_token", ann.refreshToken}});
  ASSERT_EQ(refreshed.status, 200);
  const std::string access = refreshed.json()["tokens"]["access_token"];
  EXPECT_EQ(api().get("/settings", access).status, 200);
  // The refresh replaced the pair, so the first access token is refused on the instance that did
  // not do the refresh.
  EXPECT_EQ(api().get("/settings", ann.accessToken).status, 401) << "the refresh on one ended the old pair on both";
  EXPECT_EQ(api().post("/auth/logout", nlohmann::json::object(), access).status, 204);
  EXPECT_EQ(secondApi().get("/settings", access).status, 401);
}

TEST_F(InstancesTest, ConcurrentRefreshesOnBothInstancesGiveOnePair) {
  const TestUser ann = registerUser("ann@example.com");
  const unsigned short ports[] = {port(), secondPort_};
  constexpr int kClients = 16;
  std::atomic<int> granted{0};
  std::atomic<int> refused{0};
  std::vector<std::thread> clients;
  for (int i = 0; i < kClients; ++i)
    clients.emplace_back([&, i] {
      // Even-numbered clients go to the first instance and odd-numbered ones to the second, all
      // with the same refresh token.
      ApiClient client(ports[i % 2]);
      const int status = client.post("/auth/refresh", {{"refresh_token", ann.refreshToken}}).status;
      ++(status == 200 ? granted : refused);
    });
  for (auto& client : clients) client.join();
  EXPECT_EQ(granted.load(), 1);
  EXPECT_EQ(refused.load(), kClients - 1);
  // No session row is left afterwards, so the refused uses also ended the pair that was granted.
  EXPECT_EQ(database().scalar("SELECT COUNT(*) FROM sessions"), 0) << "every other use was a replay";
}

TEST_F(InstancesTest, EveryDoubleStartOnAFreshDatabaseComesUp) {
  if (!database().isPostgresql()) GTEST_SKIP() << "several instances share a PostgreSQL database";
  for (int round = 0; round < 5; ++round) {
    TestDatabase fresh;
    // Each round gets a new database, so both processes start on it at once. Port 0 lets the
    // system pick a free port for each process.
    std::vector<std::string> arguments = {"--listen", "127.0.0.1:0", "--database", fresh.url(), "--threads", "2"};
    ServerProcess first(arguments);
    ServerProcess second(arguments);
    const auto firstPort = first.waitUntilListening();
    const auto secondPort = second.waitUntilListening();
    ASSERT_TRUE(firstPort) << "round " << round << ":\n" << first.log();
    ASSERT_TRUE(secondPort) << "round " << round << ":\n" << second.log();
    EXPECT_EQ(ApiClient(*firstPort).get("/health").status, 200);
    EXPECT_EQ(ApiClient(*secondPort).get("/health").status, 200);
    // With migrations numbered from 1, versions 1 to 12 recorded once each give 12 rows and a
    // maximum of 12. A double or skipped migration would usually break that equality.
    EXPECT_EQ(fresh.scalar("SELECT COUNT(*) FROM schema_migrations"),
              fresh.scalar("SELECT MAX(version) FROM schema_migrations"));
  }
}

class TrustedProxyTest : public ServiceTest {
 protected:
  std::vector<std::string> extraArguments() const override { return {"--trusted-proxy", "127.0.0.0/8"}; }
};

// 30 calls a minute per client address: a trusted proxy's clients each have their own 30.
TEST_F(TrustedProxyTest, ClientsBehindATrustedProxyAreCountedApart) {
  const auto forgot = [&](const std::string& client) {
    return api().send("POST", "/api/v1/auth/forgot-password", R"({"email":"nobody@example.com"})",
                      {{"X-Forwarded-For", client + ", 127.0.0.9"}});
  };
  for (int i = 0; i < 30; ++i) ASSERT_EQ(forgot("203.0.113.1").status, 200) << i;
  EXPECT_EQ(forgot("203.0.113.1").status, 429);
  EXPECT_EQ(forgot("203.0.113.2").status, 200);
}

using UntrustedProxyTest = ServiceTest;

TEST_F(UntrustedProxyTest, ForwardedAddressesAreIgnoredWithoutTrustedProxies) {
  // Thirty calls, each claiming a different forwarded address, all fill the real connection's
  // single quota. The thirty-first is refused whatever address it claims.
  for (int i = 0; i < 30; ++i) {
    const Reply reply = api().send("POST", "/api/v1/auth/forgot-password", R"({"email":"nobody@example.com"})",
                                   {{"X-Forwarded-For", "203.0.113." + std::to_string(i)}});
    ASSERT_EQ(reply.status, 200) << i;
  }
  EXPECT_EQ(api()
                .send("POST", "/api/v1/auth/forgot-password", R"({"email":"nobody@example.com"})",
                      {{"X-Forwarded-For", "198.51.100.1"}})
                .status,
            429);
}

TEST(MaintenanceRunsTest, RunsOnceAcrossInstancesAndAgainWhenDue) {
  TestDatabase db;
  if (db.skipReason()) GTEST_SKIP() << *db.skipReason();
  auto first = storage::Database::open(db.url(), 2);
  auto second = storage::Database::open(db.url(), 2);
  // An hour in milliseconds, and a fixed clock instead of the real one.
  constexpr EpochMillis kHour = 3'600'000;
  const EpochMillis now = 1'800'000'000'000;
  std::atomic<int> runs{0};
  const auto slowWork = [&](storage::Transaction&) {
    ++runs;
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
  };
  // Both handles run the same task name at once. The 300 ms sleep keeps one run under way while
  // the other tries.
  std::thread other([&] { storage::runOnceAcrossInstances(*second, "test-task", now, kHour, slowWork); });
  storage::runOnceAcrossInstances(*first, "test-task", now, kHour, slowWork);
  other.join();
  EXPECT_EQ(runs.load(), 1) << "two instances at once run it once";

  const auto count = [&](storage::Database& instance, EpochMillis at) {
    return storage::runOnceAcrossInstances(instance, "test-task", at, kHour, [&](storage::Transaction&) { ++runs; });
  };
  // The run recorded at now holds the task for one hour. At now + kHour - 1 it is refused, and at
  // exactly now + kHour it runs again. That run then refuses now + kHour + 1. A clock five hours
  // behind still runs, so runs ends at 1 + 1 + 1 = 3.
  EXPECT_FALSE(count(*second, now + kHour - 1)) << "another instance ran it within the hour";
  EXPECT_TRUE(count(*second, now + kHour));
  EXPECT_FALSE(count(*first, now + kHour + 1));
  EXPECT_TRUE(count(*first, now - 5 * kHour)) << "a run recorded ahead of this clock does not hold it back";
  EXPECT_EQ(runs.load(), 3);
}

}  // namespace
}  // namespace keldran::testing
