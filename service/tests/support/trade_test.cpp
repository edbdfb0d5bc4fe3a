#include "support/trade_test.h"

#include <signal.h>

namespace keldran::testing {

nlohmann::json tradeBody(const TradeSpec& spec) {
  nlohmann::json legs = nlohmann::json::array();
  legs.push_back({{"leg_type", "entry"},
                  {"price", spec.entryPrice},
                  {"quantity", spec.quantity},
                  {"fees", spec.fees},
                  {"executed_at", spec.openedAt}});
  if (!spec.exitPrice.empty()) {
    legs.push_back({{"leg_type", "exit"},
                    {"price", spec.exitPrice},
                    {"quantity", spec.quantity},
                    {"fees", spec.fees},
                    {"executed_at", spec.closedAt}});
  }
  return {{"market_type", "futures"},
          {"side", spec.side},
          {"symbol", spec.symbol},
          {"exchange", "Binance"},
          {"legs", std::move(legs)}};
}

void TradeTest::restartAt(const std::string& now) {
  clockedClient_.reset();
  clockedServer_.reset();
  stopServer();
  clockedServer_ =
      std::make_unique<ServerProcess>(baseArguments(), std::map<std::string, std::string>{{"KELDRAN_TEST_NOW", now}});
  const auto listening = clockedServer_->waitUntilListening();
  ASSERT_TRUE(listening) << "keldran-server did not start:\n" << clockedServer_->log();
  clockedClient_ = std::make_unique<ApiClient>(*listening);
}

TestUser TradeTest::signUp(const std::string& email) {
  const std::string password = "correct horse";
  const Reply reply =
      client().post("/auth/register", {{"email", email}, {"password", password}, {"display_name", "Trader"}});
  EXPECT_EQ(reply.status, 201) << reply.body;
  if (reply.status != 201) return TestUser{email, password, "", ""};
  const nlohmann::json tokens = reply.json()["tokens"];
  return TestUser{email, password, tokens["access_token"], tokens["refresh_token"]};
}

std::string TradeTest::createTrade(const std::string& token, const nlohmann::json& body) {
  const Reply reply = client().post("/trades", body, token);
  EXPECT_EQ(reply.status, 201) << reply.body;
  return reply.status == 201 ? reply.json()["id"].get<std::string>() : std::string();
}

}  // namespace keldran::testing
