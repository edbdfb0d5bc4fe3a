#include "support/trade_test.h"

namespace keldran::testing {
namespace {

// Accounts live by the same clock as trades: a server whose clock is fixed must
// expire sessions, reset links and attempt windows by it, not by the wall clock.
using ServiceClockTest = TradeTest;
using nlohmann::json;

TEST_F(ServiceClockTest, SessionsStartAndEndByTheServiceClock) {
  restartAt("2026-01-01T00:00:00Z");
  const TestUser ann = signUp("ann@example.com");
  const Reply me = client().get("/auth/me", ann.accessToken);
  ASSERT_EQ(me.status, 200) << me.body;
  EXPECT_EQ(me.json()["created_at"], "2026-01-01T00:00:00.000Z");

  restartAt("2026-01-30T23:59:59.999Z");
  EXPECT_EQ(client().get("/auth/me", ann.accessToken).status, 200) << "an access token lasts 30 days";

  restartAt("2026-01-31T00:00:00Z");
  EXPECT_EQ(client().get("/auth/me", ann.accessToken).status, 401);
  const Reply refreshed = client().post("/auth/refresh", {{"refresh_token", ann.refreshToken}});
  ASSERT_EQ(refreshed.status, 200) << "a refresh token lasts 180 days: " << refreshed.body;
  const json tokens = refreshed.json()["tokens"];
  EXPECT_EQ(client().get("/auth/me", tokens["access_token"]).status, 200);

  // The renewed refresh token counts its 180 days from the refresh.
  restartAt("2026-07-30T00:00:00Z");
  const Reply ended = client().post("/auth/refresh", {{"refresh_token", tokens["refresh_token"]}});
  EXPECT_EQ(ended.status, 401);
  EXPECT_EQ(ended.json()["detail"], "This session has ended; sign in again");
}

TEST_F(ServiceClockTest, ResetLinksExpireByTheServiceClock) {
  restartAt("2026-05-01T09:00:00Z");
  const TestUser ann = signUp("ann@example.com");
  const auto resetToken = [&] {
    const Reply forgot = client().post("/auth/forgot-password", {{"email", ann.email}});
    EXPECT_EQ(forgot.status, 200) << forgot.body;
    return forgot.json().value("reset_token", std::string());
  };
  const std::string early = resetToken();

  restartAt("2026-05-01T09:30:00Z");
  const Reply expired = client().post("/auth/reset-password", {{"token", early}, {"new_password", "a new secret"}});
  EXPECT_EQ(expired.status, 400) << "a reset link lasts 30 minutes";
  EXPECT_EQ(expired.json()["detail"], "This reset link is invalid or has expired");
  const std::string late = resetToken();

  restartAt("2026-05-01T09:59:59Z");
  EXPECT_EQ(client().post("/auth/reset-password", {{"token", late}, {"new_password", "a new secret"}}).status, 204);
  EXPECT_EQ(client().post("/auth/login", {{"email", ann.email}, {"password", "a new secret"}}).status, 200);
}

TEST_F(ServiceClockTest, FailedLoginWindowsEndByTheServiceClock) {
  restartAt("2026-05-01T09:00:00Z");
  const TestUser ann = signUp("ann@example.com");
  const json wrong = {{"email", ann.email}, {"password", "not the password"}};
  for (int i = 0; i < 5; ++i) ASSERT_EQ(client().post("/auth/login", wrong).status, 401);
  const Reply locked = client().post("/auth/login", wrong);
  EXPECT_EQ(locked.status, 429);
  EXPECT_EQ(locked.header("Retry-After"), "900") << "the clock stands still: the whole 15 minutes remain";

  restartAt("2026-05-01T09:10:00Z");
  const Reply later = client().post("/auth/login", {{"email", ann.email}, {"password", ann.password}});
  EXPECT_EQ(later.status, 429);
  EXPECT_EQ(later.header("Retry-After"), "300");
  EXPECT_EQ(later.json()["detail"], "Too many attempts; try again in 300 seconds");

  restartAt("2026-05-01T09:15:00Z");
  EXPECT_EQ(client().post("/auth/login", {{"email", ann.email}, {"password", ann.password}}).status, 200);
}

}  // namespace
}  // namespace keldran::testing
