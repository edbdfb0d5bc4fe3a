/*
 * Checks that deleting a trade moves it to the trash, and that a trashed trade drops out of
 * listings, analytics and every per-trade call until it is restored. It also checks that the trash
 * lists the newest deletion first and honours a limit, and that trades deleted more than thirty
 * days before a server start are removed from the database. Each test moves the service clock by
 * restarting the server with restartAt, so deletion and purge times are fixed. The last test
 * starts the server itself with a clock value it cannot read and expects it to refuse.
 */
#include "support/trade_test.h"

namespace keldran::testing {
namespace {

using TrashTest = TradeTest;
using nlohmann::json;

// Collects the "id" of each entry under "data", in reply order, so a list can be compared in one
// EXPECT_EQ. A status other than 200 is reported, but the ids are still read.
std::vector<std::string> ids(const Reply& reply) {
  EXPECT_EQ(reply.status, 200) << reply.body;
  const nlohmann::json body = reply.json();
  std::vector<std::string> result;
  for (const auto& item : body["data"]) result.push_back(item["id"]);
  return result;
}

TEST_F(TrashTest, DeletedTradeLeavesTheListsAndComesBackWhenRestored) {
  restartAt("2026-03-10T12:00:00Z");
  const TestUser ann = signUp("ann@example.com");
  TradeShape closed;
  closed.exitPrice = "110";
  const std::string first = createTrade(ann.accessToken, tradeBody(closed));
  const std::string second = createTrade(ann.accessToken, tradeBody(TradeShape{}));
  // The closed trade is the only one that counts toward total_pnl here; the open one adds nothing.
  ASSERT_EQ(client().get("/analytics/summary", ann.accessToken).json()["total_pnl"], "10");

  EXPECT_EQ(client().del("/trades/" + first, ann.accessToken).status, 204);
  EXPECT_EQ(client().del("/trades/" + second, ann.accessToken).status, 204);
  EXPECT_EQ(ids(client().get("/trades", ann.accessToken)), std::vector<std::string>{});
  const Reply trash = client().get("/trades/trash?limit=50", ann.accessToken);
  ASSERT_EQ(trash.status, 200);
  EXPECT_EQ(trash.json()["data"].size(), 2u);
  // Both deletions happen under the same restarted clock, so the expected deleted_at is the
  // restart time, written with milliseconds.
  EXPECT_EQ(trash.json()["data"][0]["deleted_at"], "2026-03-10T12:00:00.000Z");
  const json summary = client().get("/analytics/summary", ann.accessToken).json();
  // With both trades trashed, the summary has no P&L at all (null rather than "0") and counts no
  // trades.
  EXPECT_EQ(summary["total_pnl"], nullptr);
  EXPECT_EQ(summary["all_trades"], 0);

  // A trashed trade is gone for every other call.
  EXPECT_EQ(client().get("/trades/" + first, ann.accessToken).status, 404);
  EXPECT_EQ(client().patch("/trades/" + first, {{"title", "x"}}, ann.accessToken).status, 404);
  EXPECT_EQ(client().del("/trades/" + first, ann.accessToken).status, 404);
  const json close = {{"price", "1"}, {"quantity", "1"}, {"executed_at", "2026-03-03T10:00:00Z"}};
  EXPECT_EQ(client().post("/trades/" + second + "/close", close, ann.accessToken).status, 404);

  // The interface restores with no body and so no content type.
  const Reply restored = client().send("POST", "/api/v1/trades/" + first + "/restore", "",
                                       {{"Authorization", "Bearer " + ann.accessToken}});
  // send is called directly because post always serializes a JSON body, and even an empty object
  // would be sent with a Content-Type; send with an empty body adds neither, so the /api/v1 prefix
  // is written out by hand.
  EXPECT_EQ(restored.status, 204) << restored.body;
  // Only the restored trade leaves the trash; the second stays there, and the first is back in the
  // list with its P&L counted again.
  EXPECT_EQ(ids(client().get("/trades/trash", ann.accessToken)), std::vector<std::string>{second});
  EXPECT_EQ(ids(client().get("/trades", ann.accessToken)), std::vector<std::string>{first});
  EXPECT_EQ(client().get("/analytics/summary", ann.accessToken).json()["total_pnl"], "10");
  // This call sends "{}" with a JSON content type, unlike the restore above, and still gets 404
  // because the trade is no longer trashed.
  EXPECT_EQ(client().post("/trades/" + first + "/restore", json::object(), ann.accessToken).status, 404)
      << "a trade that is not in the trash cannot be restored";
}

TEST_F(TrashTest, TrashListsMostRecentlyDeletedFirstUpToTheLimit) {
  const TestUser ann = signUp("ann@example.com");
  std::vector<std::string> deleted;
  // Each day restarts the clock one day later before creating and deleting, so the deletion times
  // are strictly increasing.
  for (int day = 1; day <= 3; ++day) {
    restartAt("2026-03-0" + std::to_string(day) + "T12:00:00Z");
    const std::string id = createTrade(ann.accessToken, tradeBody(TradeShape{}));
    ASSERT_EQ(client().del("/trades/" + id, ann.accessToken).status, 204);
    // Inserting at the front keeps `deleted` newest first, the order the trash is expected to
    // return.
    deleted.insert(deleted.begin(), id);
  }
  EXPECT_EQ(ids(client().get("/trades/trash", ann.accessToken)), deleted);
  EXPECT_EQ(ids(client().get("/trades/trash?limit=2", ann.accessToken)),
            (std::vector<std::string>{deleted[0], deleted[1]}));
  // A limit of zero is rejected as invalid input rather than giving an empty page.
  EXPECT_EQ(client().get("/trades/trash?limit=0", ann.accessToken).status, 422);
}

TEST_F(TrashTest, TradesDeletedMoreThanThirtyDaysAgoArePurgedAtStart) {
  restartAt("2026-03-01T12:00:00Z");
  const TestUser ann = signUp("ann@example.com");
  const std::string old = createTrade(ann.accessToken, tradeBody(TradeShape{}));
  ASSERT_EQ(client().del("/trades/" + old, ann.accessToken).status, 204);
  restartAt("2026-03-20T12:00:00Z");
  const std::string recent = createTrade(ann.accessToken, tradeBody(TradeShape{}));
  ASSERT_EQ(client().del("/trades/" + recent, ann.accessToken).status, 204);

  // 30 days after the first deletion both are still kept. The session of the first
  // day has ended by then: a session lasts 30 days as well.
  restartAt("2026-03-31T12:00:00Z");
  // A fresh token is needed because the one from sign-up has expired by now.
  const std::string token = signIn(ann);
  EXPECT_EQ(ids(client().get("/trades/trash", token)), (std::vector<std::string>{recent, old}));
  // At exactly thirty days the older trade is still a row in the table, not just hidden from the
  // trash.
  EXPECT_EQ(database().scalar("SELECT COUNT(*) FROM trades"), 2);

  // One second past thirty days, the restart purges the older trade for good.
  restartAt("2026-03-31T12:00:01Z");
  EXPECT_EQ(ids(client().get("/trades/trash", token)), std::vector<std::string>{recent});
  EXPECT_EQ(database().scalar("SELECT COUNT(*) FROM trades"), 1);
  // The purge also removes the trade's legs, leaving only the one leg of the recent trade.
  EXPECT_EQ(database().scalar("SELECT COUNT(*) FROM trade_legs"), 1);
  EXPECT_EQ(client().post("/trades/" + old + "/restore", json::object(), token).status, 404);
}

TEST_F(TrashTest, RefusesToStartWithABadTestClock) {
  stopServer();
  // The server's own environment keeps no inherited KELDRAN_ variables, so this bad clock value is
  // the only one it sees.
  ServerProcess server(baseArguments(), {{"KELDRAN_TEST_NOW", "next tuesday"}});
  // Exit code 2 with the variable named in the log is the expected refusal for an unreadable
  // clock.
  EXPECT_EQ(server.waitForExit(), 2);
  EXPECT_NE(server.log().find("KELDRAN_TEST_NOW"), std::string::npos) << server.log();
}

}  // namespace
}  // namespace keldran::testing
