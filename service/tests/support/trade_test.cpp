/*
 * Supports service tests about trades. tradeBody turns a TradeShape into the JSON the trades
 * endpoint takes, and the drop functions take a schema back to before a given migration. TradeTest
 * can replace the fixture's server with one whose clock is fixed, then register users, sign them
 * in and create trades through whichever server was started last.
 */
#include "support/trade_test.h"

#include <signal.h>
#include <soci/soci.h>

namespace keldran::testing {

// The entry leg is always present. An exit leg with the same quantity and fees is added only when
// exitPrice is non-empty, so a default TradeShape gives an open long BTC/USDT trade of 1 at 100.
nlohmann::json tradeBody(const TradeShape& shape) {
  nlohmann::json legs = nlohmann::json::array();
  legs.push_back({{"leg_type", "entry"},
                  {"price", shape.entryPrice},
                  {"quantity", shape.quantity},
                  {"fees", shape.fees},
                  {"executed_at", shape.openedAt}});
  if (!shape.exitPrice.empty()) {
    legs.push_back({{"leg_type", "exit"},
                    {"price", shape.exitPrice},
                    {"quantity", shape.quantity},
                    {"fees", shape.fees},
                    {"executed_at", shape.closedAt}});
  }
  // Market type and exchange are fixed; only side, symbol and the legs come from the shape.
  return {{"market_type", "futures"},
          {"side", shape.side},
          {"symbol", shape.symbol},
          {"exchange", "Binance"},
          {"legs", std::move(legs)}};
}

// Each drop function removes what one migration added and deletes that version's row from
// schema_migrations, so the schema and the recorded versions agree. soci throws on a failing
// statement, so later statements in the function do not run.
void dropMonthAnalytics(soci::session& session) {
  session << "DROP TABLE trade_month_groups";
  session << "DROP TABLE trade_month_performance";
  session << "DELETE FROM schema_migrations WHERE version = 9";
}

void dropFilteredListIndex(soci::session& session) {
  session << "DROP INDEX IF EXISTS trades_live_filtered";
  session << "DELETE FROM schema_migrations WHERE version = 12";
}

void dropTagOrderIndex(soci::session& session) {
  session << "DROP INDEX IF EXISTS trade_tags_in_order";
  session << "DELETE FROM schema_migrations WHERE version = 11";
}

void dropListIndexes(soci::session& session) {
  // Plain DROP INDEX, without IF EXISTS, so this throws when any of the three indexes is missing.
  for (const char* index : {"trades_live_by_symbol", "trades_live_by_strategy", "trade_tags_by_tag"})
    session << "DROP INDEX " << index;
  session << "ALTER TABLE trade_tags DROP COLUMN opened_at";
  session << "DELETE FROM schema_migrations WHERE version = 10";
}

void dropImportSources(soci::session& session) {
  // The indexes go before the columns because SQLite refuses to drop a column that an index still
  // uses.
  for (const char* index : {"trades_by_source", "trade_legs_by_source", "trades_open_by_market"})
    session << "DROP INDEX " << index;
  session << "ALTER TABLE trades DROP COLUMN source_id";
  session << "ALTER TABLE trade_legs DROP COLUMN source_user_id";
  session << "ALTER TABLE trade_legs DROP COLUMN source_id";
  session << "DELETE FROM schema_migrations WHERE version = 7";
}

void dropSpentRefreshTokens(soci::session& session) {
  session << "DROP TABLE spent_refresh_tokens";
  session << "DELETE FROM schema_migrations WHERE version = 8";
}

void dropDayAnalytics(soci::session& session) {
  session << "DROP TABLE analytics_rebuilds";
  session << "DROP TABLE trade_day_groups";
  session << "DROP TABLE trade_day_performance";
  session << "ALTER TABLE trades DROP COLUMN r_multiple";
  session << "DELETE FROM schema_migrations WHERE version = 6";
}

void TradeTest::restartAt(const std::string& now) {
  // The server from an earlier restartAt stops first, then stopServer ends the base server, so
  // only one server uses the database at a time. stopServer also resets the base client, so from
  // here on only client() reaches a server.
  clockedClient_.reset();
  clockedServer_.reset();
  stopServer();
  std::vector<std::string> arguments = baseArguments();
  // The arguments are rebuilt from baseArguments and extraArguments, so extras given to a later
  // startServer call are not carried over.
  for (const std::string& argument : extraArguments()) arguments.push_back(argument);
  clockedServer_ =
      std::make_unique<ServerProcess>(arguments, std::map<std::string, std::string>{{"KELDRAN_TEST_NOW", now}});
  const auto listening = clockedServer_->waitUntilListening();
  ASSERT_TRUE(listening) << "keldran-server did not start:\n" << clockedServer_->log();
  clockedClient_ = std::make_unique<ApiClient>(*listening);
}

TestUser TradeTest::signUp(const std::string& email) {
  const std::string password = "correct horse";
  const Reply reply =
      client().post("/auth/register", {{"email", email}, {"password", password}, {"display_name", "Trader"}});
  EXPECT_EQ(reply.status, 201) << reply.body;
  // On failure the test carries on with empty tokens instead of reading a body that may not hold
  // them.
  if (reply.status != 201) return TestUser{email, password, "", ""};
  const nlohmann::json tokens = reply.json()["tokens"];
  return TestUser{email, password, tokens["access_token"], tokens["refresh_token"]};
}

std::string TradeTest::signIn(const TestUser& user) {
  const Reply reply = client().post("/auth/login", {{"email", user.email}, {"password", user.password}});
  EXPECT_EQ(reply.status, 200) << reply.body;
  // On failure an empty string comes back, and the EXPECT above has already recorded the error.
  return reply.status == 200 ? reply.json()["tokens"]["access_token"].get<std::string>() : std::string();
}

std::string TradeTest::createTrade(const std::string& token, const nlohmann::json& body) {
  const Reply reply = client().post("/trades", body, token);
  EXPECT_EQ(reply.status, 201) << reply.body;
  // An empty id means the create failed; later calls using it are expected to fail as well.
  return reply.status == 201 ? reply.json()["id"].get<std::string>() : std::string();
}

}  // namespace keldran::testing
