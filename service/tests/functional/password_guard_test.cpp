/*
 * Checks three things over HTTP against the running service. Wrong current passwords sent to the
 * password-change endpoint are counted toward a limit. Right ones are not counted. Slow password
 * checks on some requests do not hold up requests that check no password. Each test registers its
 * user through the fixture and then drives the service with the fixture's client.
 */
#include <atomic>
#include <thread>

#include "support/service_test.h"

namespace keldran::testing {
namespace {

using PasswordGuardTest = ServiceTest;

TEST_F(PasswordGuardTest, WrongCurrentPasswordsAreLimitedLikeLogins) {
  const TestUser ann = registerUser("ann@example.com", "correct horse");
  // Five refused attempts, each a 400 because the current password is wrong, are enough to trip
  // the limit before the sixth request.
  for (int i = 0; i < 5; ++i) {
    const Reply wrong = api().patch(
        "/settings/password", {{"current_password", "guess " + std::to_string(i)}, {"new_password", "new secret 1"}},
        ann.accessToken);
    ASSERT_EQ(wrong.status, 400) << i;
  }
  // The sixth attempt carries the right password and is still refused with 429. So the limit is
  // applied before the password is checked, and Retry-After must name at least one second.
  const Reply limited = api().patch(
      "/settings/password", {{"current_password", "correct horse"}, {"new_password", "new secret 1"}}, ann.accessToken);
  EXPECT_EQ(limited.status, 429);
  EXPECT_GE(std::stoi(limited.header("Retry-After").value_or("0")), 1);
  // The refused change left the password as it was, so a login with the old password succeeds.
  EXPECT_EQ(api().post("/auth/login", {{"email", ann.email}, {"password", "correct horse"}}).status, 200)
      << "the password stays as it was";
}

TEST_F(PasswordGuardTest, ARightCurrentPasswordIsNotCountedAgainstTheAccount) {
  const TestUser ann = registerUser("ann@example.com", "correct horse");
  std::string password = "correct horse";
  // Six changes in a row is one more than the five wrong attempts that trip the limit above. Each
  // change uses the password set by the step before it.
  for (int i = 0; i < 6; ++i) {
    const std::string next = "new secret " + std::to_string(i);
    ASSERT_EQ(
        api()
            .patch("/settings/password", {{"current_password", password}, {"new_password", next}}, ann.accessToken)
            .status,
        204)
        << i;
    password = next;
  }
}

TEST_F(PasswordGuardTest, PasswordHashingLeavesOtherRequestsServed) {
  registerUser("ann@example.com", "correct horse");
  constexpr int kLogins = 24;
  std::atomic<int> finished{0};
  std::vector<std::thread> logins;
  for (int i = 0; i < kLogins; ++i)
    logins.emplace_back([&, i] {
      ApiClient client(port());
      // Unknown emails: each is checked against a stand-in hash and none reaches its own limit.
      client.post("/auth/login", {{"email", "nobody" + std::to_string(i) + "@example.com"}, {"password", "wrong"}});
      ++finished;
    });
  // The pause gives the logins time to reach the server before the health check is sent.
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  ApiClient other(port());
  ASSERT_EQ(other.get("/health").status, 200);
  const int finishedBeforeHealth = finished.load();
  for (auto& login : logins) login.join();
  // The threads are joined before this check. Fewer than 12 of 24 logins finished when health
  // returned, which shows the health check was answered while most password checks were still
  // running.
  EXPECT_LT(finishedBeforeHealth, kLogins / 2) << "a request that hashes nothing waited for the password checks";
}

}  // namespace
}  // namespace keldran::testing
