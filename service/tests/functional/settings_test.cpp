#include <soci/soci.h>

#include "support/service_test.h"

namespace keldran::testing {
namespace {

using SettingsTest = ServiceTest;

TEST_F(SettingsTest, NewAccountHasDefaults) {
  const TestUser ann = registerUser("ann@example.com", "correct horse", "Ann");
  const Reply reply = api().get("/settings", ann.accessToken);
  ASSERT_EQ(reply.status, 200);
  EXPECT_EQ(reply.json(), nlohmann::json({{"display_name", "Ann"},
                                          {"email", "ann@example.com"},
                                          {"plan", "free"},
                                          {"timezone", "UTC"},
                                          {"starting_capital", nullptr},
                                          {"monthly_goal_percent", nullptr}}));
}

TEST_F(SettingsTest, PatchChangesOnlyTheKeysGivenAndNormalises) {
  const TestUser ann = registerUser("ann@example.com");
  const struct {
    nlohmann::json patch;
    std::string key;
    nlohmann::json stored;
  } cases[] = {
      {{{"starting_capital", " 1000.50 "}}, "starting_capital", "1000.5"},
      {{{"starting_capital", "0"}}, "starting_capital", "0"},
      {{{"starting_capital", "000123.4500"}}, "starting_capital", "123.45"},
      {{{"starting_capital", "12345678901234567890.12345678"}}, "starting_capital", "12345678901234567890.12345678"},
      {{{"monthly_goal_percent", "5"}}, "monthly_goal_percent", "5"},
      {{{"monthly_goal_percent", "1000"}}, "monthly_goal_percent", "1000"},
      {{{"monthly_goal_percent", "2.50"}}, "monthly_goal_percent", "2.5"},
      {{{"timezone", "Europe/Istanbul"}}, "timezone", "Europe/Istanbul"},
      {{{"timezone", " America/New_York "}}, "timezone", "America/New_York"},
      {{{"display_name", "  Ann T.  "}}, "display_name", "Ann T."},
      {{{"starting_capital", ""}}, "starting_capital", nullptr},
      {{{"monthly_goal_percent", "   "}}, "monthly_goal_percent", nullptr},
      {{{"starting_capital", "750"}}, "starting_capital", "750"},
      {{{"starting_capital", nullptr}}, "starting_capital", nullptr},
  };
  for (const auto& c : cases) {
    const nlohmann::json before = api().get("/settings", ann.accessToken).json();
    const Reply reply = api().patch("/settings", c.patch, ann.accessToken);
    ASSERT_EQ(reply.status, 200) << c.patch.dump() << " " << reply.body;
    nlohmann::json expected = before;
    expected[c.key] = c.stored;
    EXPECT_EQ(reply.json(), expected) << c.patch.dump();
    EXPECT_EQ(api().get("/settings", ann.accessToken).json(), expected) << "stored as answered";
  }
}

TEST_F(SettingsTest, AmountsAreStoredAsExactDecimals) {
  const TestUser ann = registerUser("ann@example.com");
  ASSERT_EQ(api()
                .patch("/settings",
                       {{"starting_capital", " 98765432109876543210.12345678 "}, {"monthly_goal_percent", "2.50"}},
                       ann.accessToken)
                .status,
            200);
  auto session = database().connect();
  std::string capital, goal, columnType;
  *session << "SELECT starting_capital, monthly_goal_percent FROM user_settings", soci::into(capital), soci::into(goal);
  EXPECT_EQ(capital, "98765432109876543210.12345678") << "no digit lost to floating point";
  EXPECT_EQ(goal, "2.5");
  if (database().isPostgresql()) {
    *session << "SELECT data_type FROM information_schema.columns"
                " WHERE table_name = 'user_settings' AND column_name = 'starting_capital'",
        soci::into(columnType);
    EXPECT_EQ(columnType, "numeric");
  }
}

TEST_F(SettingsTest, RefusedValuesChangeNothing) {
  const TestUser ann = registerUser("ann@example.com");
  ASSERT_EQ(
      api()
          .patch("/settings", {{"timezone", "Asia/Tokyo"}, {"starting_capital", "100"}, {"monthly_goal_percent", "3"}},
                 ann.accessToken)
          .status,
      200);
  const nlohmann::json before = api().get("/settings", ann.accessToken).json();
  const struct {
    nlohmann::json patch;
    std::string field;
  } cases[] = {
      {{{"timezone", "Mars/Olympus"}}, "timezone"},
      {{{"timezone", ""}}, "timezone"},
      {{{"timezone", "../../etc/passwd"}}, "timezone"},
      {{{"timezone", "localtime"}}, "timezone"},
      {{{"starting_capital", "-1"}}, "starting_capital"},
      {{{"starting_capital", "1e5"}}, "starting_capital"},
      {{{"starting_capital", "12,5"}}, "starting_capital"},
      {{{"starting_capital", "abc"}}, "starting_capital"},
      {{{"starting_capital", "0.000000001"}}, "starting_capital"},
      {{{"starting_capital", std::string(200000, '9')}}, "starting_capital"},
      {{{"monthly_goal_percent", std::string(40, '0') + "5"}}, "monthly_goal_percent"},
      {{{"monthly_goal_percent", "1000.01"}}, "monthly_goal_percent"},
      {{{"monthly_goal_percent", "-5"}}, "monthly_goal_percent"},
      {{{"display_name", " "}}, "display_name"},
      // One bad key refuses the whole change.
      {{{"starting_capital", "200"}, {"timezone", "Nowhere/City"}}, "timezone"},
  };
  for (const auto& c : cases) {
    const Reply reply = api().patch("/settings", c.patch, ann.accessToken);
    ASSERT_EQ(reply.status, 422) << c.patch.dump();
    EXPECT_EQ(reply.json()["errors"][0]["field"], c.field) << c.patch.dump();
  }
  EXPECT_EQ(api().get("/settings", ann.accessToken).json(), before);
}

TEST_F(SettingsTest, ChangingThePasswordKeepsOnlyTheCallersSession) {
  const TestUser ann = registerUser("ann@example.com", "old password");
  const std::string otherSession =
      api().post("/auth/login", {{"email", ann.email}, {"password", "old password"}}).json()["tokens"]["access_token"];

  const Reply wrong = api().patch("/settings/password",
                                  {{"current_password", "not it"}, {"new_password", "new password"}}, ann.accessToken);
  EXPECT_EQ(wrong.status, 400);
  EXPECT_EQ(wrong.json()["detail"], "Current password is incorrect");
  EXPECT_EQ(api()
                .patch("/settings/password", {{"current_password", "old password"}, {"new_password", "short"}},
                       ann.accessToken)
                .status,
            422);
  EXPECT_EQ(api().get("/auth/me", otherSession).status, 200) << "refused changes end nothing";

  ASSERT_EQ(api()
                .patch("/settings/password", {{"current_password", "old password"}, {"new_password", "new password"}},
                       ann.accessToken)
                .status,
            204);
  EXPECT_EQ(api().get("/auth/me", ann.accessToken).status, 200);
  EXPECT_EQ(api().get("/auth/me", otherSession).status, 401);
  EXPECT_EQ(api().post("/auth/login", {{"email", ann.email}, {"password", "new password"}}).status, 200);
}

TEST_F(SettingsTest, EachAccountSeesOnlyItsOwnSettings) {
  const TestUser ann = registerUser("ann@example.com", "correct horse", "Ann");
  const TestUser bob = registerUser("bob@example.com", "correct horse", "Bob");
  ASSERT_EQ(api().patch("/settings", {{"starting_capital", "5000"}}, ann.accessToken).status, 200);
  const nlohmann::json bobSettings = api().get("/settings", bob.accessToken).json();
  EXPECT_EQ(bobSettings["display_name"], "Bob");
  EXPECT_EQ(bobSettings["starting_capital"], nullptr);
  EXPECT_EQ(api().get("/settings").status, 401);
}

}  // namespace
}  // namespace keldran::testing
