/*
 * Functional tests for the two bulk-import endpoints: /trades/import takes whole trade bodies,
 * each with an optional source_id, and /trades/import-fills groups exchange fills into trades.
 * Each test signs up fresh accounts, posts a batch, then checks the reply counts against later
 * reads of single trades, the analytics summary and raw row counts through database(). The helpers
 * only build request bodies or flatten replies: sourced and closedAt build trade bodies, fill
 * builds one fill, and legsOf turns legs into strings. Together the tests pin down three rules:
 * source ids are deduplicated per account, a refused batch stores nothing, and a dry run reports
 * figures without writing.
 */
#include <soci/soci.h>

#include <atomic>
#include <thread>

#include "support/demo_trade.h"
#include "support/trade_test.h"

namespace keldran::testing {
namespace {

using nlohmann::json;
using TradeImportTest = TradeTest;
using FillImportTest = TradeTest;

// A nullopt leaves source_id out altogether, so that trade has nothing to be matched on and is
// created again on every import.
json sourced(const TradeShape& shape, std::optional<std::string> sourceId) {
  json body = tradeBody(shape);
  if (sourceId) body["source_id"] = *sourceId;
  return body;
}

// Only the exit price differs from the TradeShape defaults, so the exit alone sets the result: in
// the first test an exit of 110 reads back as pnl 10 and 95 as a loss of 5.
TradeShape closedAt(const std::string& exit) {
  TradeShape shape;
  shape.exitPrice = exit;
  return shape;
}

// Neither the status nor the body is checked here, so a failed summary shows up as a missing or
// null field in the caller's expectation.
json summary(ApiClient& client, const std::string& token) { return client.get("/analytics/summary", token).json(); }

// A trade sent to the trash still claims its source_id, so importing that source again reports the
// trashed trade's id rather than making a new trade.
TEST_F(TradeImportTest, CreatesABatchAndNeverTheSameSourceTwiceEvenFromTheTrash) {
  const TestUser ann = signUp("ann@example.com");
  const json batch = {{"trades",
                       {sourced(closedAt("110"), "binance-1"), sourced(closedAt("95"), "binance-2"),
                        sourced(TradeShape{}, std::nullopt)}}};
  const Reply first = client().post("/trades/import", batch, ann.accessToken);
  ASSERT_EQ(first.status, 201) << first.body;
  const json created = first.json();
  EXPECT_EQ(created["created"], 3);
  ASSERT_EQ(created["trade_ids"].size(), 3u);
  EXPECT_EQ(created["duplicates"], json::array());
  const std::string binance1 = created["trade_ids"][0];
  const std::string binance2 = created["trade_ids"][1];
  // The two closed trades give 10 and -5, and the sourceless default trade adds nothing, which
  // leaves a total of 5.
  EXPECT_EQ(summary(client(), ann.accessToken)["total_pnl"], "5") << "10 won and 5 lost, counted as single creations";
  const Reply shown = client().get("/trades/" + binance1, ann.accessToken);
  EXPECT_EQ(shown.json()["pnl"], "10");
  EXPECT_FALSE(shown.json().contains("source_id")) << "trade replies keep their fields";

  // Deleting moves binance-1 to the trash, and the re-import below must still treat its source as
  // taken.
  ASSERT_EQ(client().del("/trades/" + binance1, ann.accessToken).status, 204);
  json again = batch;
  // The appended row repeats binance-2, so indexes 1 and 3 both resolve to the same stored trade.
  // Duplicates are reported by their position in this batch.
  again["trades"].push_back(sourced(closedAt("120"), "binance-2"));
  const Reply second = client().post("/trades/import", again, ann.accessToken);
  ASSERT_EQ(second.status, 201) << second.body;
  EXPECT_EQ(second.json()["created"], 1) << "only the trade without a source is new";
  EXPECT_EQ(second.json()["duplicates"], (json{{{"index", 0}, {"trade_id", binance1}},
                                               {{"index", 1}, {"trade_id", binance2}},
                                               {{"index", 3}, {"trade_id", binance2}}}));
  // Four trades were created over the two imports and one is in the trash, which leaves 3 live.
  EXPECT_EQ(summary(client(), ann.accessToken)["all_trades"], 3);

  // Another account's sources are its own.
  const TestUser bob = signUp("bob@example.com");
  // Bob gets all 3 trades, because the same source ids were only taken in Ann's account.
  EXPECT_EQ(client().post("/trades/import", batch, bob.accessToken).json()["created"], 3);
}

// One account imports six trades and another posts the same six one at a time; every analytics
// reply must then match exactly.
TEST_F(TradeImportTest, ABatchCountsInEveryFigureAsTheSameTradesCreatedOneByOne) {
  // Wins, losses and a break-even over two days and two symbols, some closing on the same day.
  std::vector<TradeShape> shapes;
  // Each row gives symbol, side, exit price and close time. The last row closes at 23:59 UTC,
  // close to the day boundary.
  const std::vector<std::tuple<std::string, std::string, std::string, std::string>> rows = {
      {"BTC/USDT", "long", "110", "2026-03-02T10:00:00.000Z"},
      {"BTC/USDT", "short", "104", "2026-03-02T11:00:00.000Z"},
      {"ETH/USDT", "long", "100", "2026-03-02T12:00:00.000Z"},
      {"ETH/USDT", "long", "93.5", "2026-03-03T09:00:00.000Z"},
      {"BTC/USDT", "long", "121.25", "2026-03-03T10:30:00.000Z"},
      {"ETH/USDT", "short", "90", "2026-03-03T23:59:00.000Z"}};
  for (const auto& [symbol, side, exit, closed] : rows) {
    TradeShape shape;
    shape.symbol = symbol;
    shape.side = side;
    shape.exitPrice = exit;
    shape.closedAt = closed;
    // Every trade pays a fee of 0.5, so fee handling is compared as well.
    shape.fees = "0.5";
    shapes.push_back(shape);
  }
  const TestUser batched = signUp("batched@example.com");
  json batch = {{"trades", json::array()}};
  // Each row gets a distinct source id, so none of the six is dropped as a duplicate.
  for (std::size_t i = 0; i < shapes.size(); ++i)
    batch["trades"].push_back(sourced(shapes[i], "row-" + std::to_string(i)));
  ASSERT_EQ(client().post("/trades/import", batch, batched.accessToken).status, 201);
  const TestUser single = signUp("single@example.com");
  for (const TradeShape& shape : shapes)
    ASSERT_EQ(client().post("/trades", tradeBody(shape), single.accessToken).status, 201);

  // The whole JSON replies are compared, and the pnl-breakdown window of 1 to 4 March covers both
  // closing days.
  for (const std::string path :
       {"/analytics/summary", "/analytics/performance", "/analytics/breakdown?by=symbol",
        "/analytics/breakdown?by=hour", "/analytics/pnl-breakdown?group=day&from=2026-03-01&to=2026-03-04"}) {
    const Reply fromBatch = client().get(path, batched.accessToken);
    ASSERT_EQ(fromBatch.status, 200) << path << fromBatch.body;
    EXPECT_EQ(fromBatch.json(), client().get(path, single.accessToken).json()) << path;
  }
  // This guards against both accounts matching only because both are empty: all six trades must be
  // counted.
  EXPECT_EQ(client().get("/analytics/performance", batched.accessToken).json()["trades"], 6);
}

// Validation runs over the whole batch before anything is written. detail carries the first error,
// errors lists every error in batch order, and each field path starts with trades[index].
TEST_F(TradeImportTest, ABatchWithAnyRefusedTradeStoresNothingAndNamesEveryProblem) {
  const TestUser ann = signUp("ann@example.com");
  json broken = tradeBody(TradeShape{});
  broken["legs"][0]["price"] = "-1";
  json unnamed = tradeBody(TradeShape{});
  unnamed["symbol"] = "";
  const json batch = {{"trades", {sourced(TradeShape{}, "ok-1"), broken, unnamed}}};
  const Reply reply = client().post("/trades/import", batch, ann.accessToken);
  ASSERT_EQ(reply.status, 422) << reply.body;
  EXPECT_EQ(reply.json()["detail"], "trades[1].legs[0].price must be a number greater than 0");
  EXPECT_EQ(reply.json()["errors"],
            (json{{{"field", "trades[1].legs[0].price"}, {"message", "must be a number greater than 0"}},
                  {{"field", "trades[2].symbol"}, {"message", "is required"}}}));
  // The valid trade at index 0 must not be stored either.
  EXPECT_EQ(database().scalar("SELECT COUNT(*) FROM trades"), 0);
  // An empty trades array is refused rather than treated as a no-op.
  EXPECT_EQ(client().post("/trades/import", json{{"trades", json::array()}}, ann.accessToken).status, 422);
}

// A dry run answers 200 instead of 201 and returns no trade_ids. Its duplicates still count both
// sources already stored and sources repeated within the batch.
TEST_F(TradeImportTest, ADryRunAnswersTheSameFiguresAndStoresNothing) {
  const TestUser ann = signUp("ann@example.com");
  ASSERT_EQ(client().post("/trades/import", json{{"trades", {sourced(TradeShape{}, "a")}}}, ann.accessToken).status,
            201);
  const json batch = {{"dry_run", true},
                      {"trades", {sourced(TradeShape{}, "a"), sourced(TradeShape{}, "b"), sourced(TradeShape{}, "b")}}};
  const Reply reply = client().post("/trades/import", batch, ann.accessToken);
  ASSERT_EQ(reply.status, 200) << reply.body;
  EXPECT_EQ(reply.json()["created"], 1);
  EXPECT_EQ(reply.json()["trade_ids"], json::array());
  EXPECT_EQ(reply.json()["duplicates"].size(), 2u);
  EXPECT_EQ(reply.json()["duplicates"][1], (json{{"index", 2}, {"trade_id", nullptr}}))
      << "a duplicate of a trade that a dry run does not store names none";
  EXPECT_EQ(database().scalar("SELECT COUNT(*) FROM trades"), 1);
}

// Four clients send the same 40-trade batch at once. The created counts over all replies must add
// up to 40, and the stored per-account counter must agree with the rows.
TEST_F(TradeImportTest, IdenticalBatchesSentAtOnceCreateEachTradeOnce) {
  const TestUser ann = signUp("ann@example.com");
  json batch = {{"trades", json::array()}};
  for (int i = 0; i < 40; ++i) batch["trades"].push_back(sourced(closedAt("101"), "fill-" + std::to_string(i)));
  constexpr int kClients = 4;
  std::atomic<int> created{0}, failed{0};
  std::vector<std::thread> clients;
  for (int c = 0; c < kClients; ++c) {
    // The lambda captures batch and ann by reference, and each thread opens its own ApiClient on
    // the test server's port.
    clients.emplace_back([&] {
      ApiClient api(port());
      const Reply reply = api.post("/trades/import", batch, ann.accessToken);
      // Any status other than 201 counts as a failure, so concurrent imports must not answer with
      // errors.
      if (reply.status != 201) {
        ++failed;
        return;
      }
      created += reply.json()["created"].get<int>();
    });
  }
  // All threads are joined before the atomics are read.
  for (std::thread& client : clients) client.join();
  EXPECT_EQ(failed, 0);
  EXPECT_EQ(created, 40);
  EXPECT_EQ(database().scalar("SELECT COUNT(*) FROM trades"), 40);
  // live_trades in trade_account_totals must move with the rows themselves; a lost update under
  // concurrency would show here.
  EXPECT_EQ(database().scalar("SELECT live_trades FROM trade_account_totals"), 40);
}

// A fill is always for BTC/USDT on Binance. By default it is spot with a zero fee in USDT.
json fill(const std::string& source, const std::string& side, const std::string& quantity, const std::string& price,
          const std::string& time, const std::string& market = "spot", const std::string& fee = "0",
          const std::string& feeAsset = "USDT") {
  return {{"source_id", source},   {"symbol", "BTC/USDT"}, {"market_type", market}, {"exchange", "Binance"},
          {"side", side},          {"price", price},       {"quantity", quantity},  {"fee", fee},
          {"fee_asset", feeAsset}, {"executed_at", time}};
}

// Each leg becomes "type qty@price fee fees", so a whole leg list is compared in one expectation.
// Every field must be a JSON string.
json legsOf(const json& trade) {
  json legs = json::array();
  for (const auto& leg : trade["legs"])
    legs.push_back(leg["leg_type"].get<std::string>() + " " + leg["quantity"].get<std::string>() + "@" +
                   leg["price"].get<std::string>() + " fee " + leg["fees"].get<std::string>());
  return legs;
}

TEST_F(FillImportTest, GroupsFillsIntoTradesAndKnowsThemAgain) {
  const TestUser ann = signUp("ann@example.com");
  // Spot buys 2 and sells 1.5, so s4's sell of 1 exceeds the 0.5 left open. On futures, f2 sells 3
  // against a long of 1: it closes the long and opens a short of 2.
  const json fills = {{"fills",
                       {fill("s1", "buy", "1", "100", "2026-03-01T10:00:00Z", "spot", "0.001", "BTC"),
                        fill("s2", "buy", "1", "110", "2026-03-01T11:00:00Z", "spot", "0.003", "BNB"),
                        fill("s3", "sell", "1.5", "120", "2026-03-01T12:00:00Z", "spot", "0.18"),
                        fill("s4", "sell", "1", "120", "2026-03-01T13:00:00Z", "spot"),
                        fill("f1", "buy", "1", "100", "2026-03-02T10:00:00Z", "futures", "0.4"),
                        fill("f2", "sell", "3", "90", "2026-03-02T11:00:00Z", "futures", "1.2")}}};
  const Reply reply = client().post("/trades/import-fills", fills, ann.accessToken);
  ASSERT_EQ(reply.status, 201) << reply.body;
  const json result = reply.json();
  // Five fills are new because the unmatched s4 is neither stored nor counted.
  EXPECT_EQ(result["fills_new"], 5);
  EXPECT_EQ(result["fills_duplicate"], 0);
  EXPECT_EQ(result["trades_created"], 3);
  EXPECT_EQ(result["trades_continued"], 0);
  EXPECT_EQ(result["unmatched"], (json{{{"index", 3}, {"reason", "beyond_open_position"}}}));
  ASSERT_EQ(result["trade_ids"].size(), 3u);

  const json spot = client().get("/trades/" + result["trade_ids"][0].get<std::string>(), ann.accessToken).json();
  EXPECT_EQ(spot["side"], "buy");
  EXPECT_EQ(spot["status"], "open");
  // s1's fee of 0.001 BTC reads as 0.1 at price 100. s2's BNB fee gives the leg a fee of 0 and is
  // noted in the journal instead. The trade stays open with 0.5 still held.
  EXPECT_EQ(legsOf(spot), (json{"entry 1@100 fee 0.1", "entry 1@110 fee 0", "exit 1.5@120 fee 0.18"}));
  EXPECT_EQ(spot["journal"], "Fee paid in BNB: 0.003");
  const json closedLong = client().get("/trades/" + result["trade_ids"][1].get<std::string>(), ann.accessToken).json();
  EXPECT_EQ(legsOf(closedLong), (json{"entry 1@100 fee 0.4", "exit 1@90 fee 0.4"}));
  // f2's fee of 1.2 is split by quantity: 1 of its 3 goes to the exit (0.4) and 2 go to the new
  // short (0.8). The pnl is (90 - 100) x 1 - 0.4 - 0.4 = -10.8.
  EXPECT_EQ(closedLong["pnl"], "-10.8");
  const json reversed = client().get("/trades/" + result["trade_ids"][2].get<std::string>(), ann.accessToken).json();
  EXPECT_EQ(reversed["side"], "short");
  EXPECT_EQ(legsOf(reversed), (json{"entry 2@90 fee 0.8"}));
  // Only the closed long counts so far; the open spot trade and the open short add nothing.
  EXPECT_EQ(summary(client(), ann.accessToken)["total_pnl"], "-10.8");

  // The same file again, and one that overlaps it and goes on: only the new fills count,
  // and they continue the trades left open.
  const Reply again = client().post("/trades/import-fills", fills, ann.accessToken);
  ASSERT_EQ(again.status, 201) << again.body;
  EXPECT_EQ(again.json()["fills_new"], 0);
  EXPECT_EQ(again.json()["fills_duplicate"], 5) << "the unmatched fill was not stored and is unmatched again";
  EXPECT_EQ(again.json()["trades_created"], 0);
  json later = fills;
  // s5 sells the 0.5 spot left open and f3 buys back the short of 2, so both open trades are
  // continued and closed.
  later["fills"].push_back(fill("s5", "sell", "0.5", "130", "2026-03-03T10:00:00Z", "spot", "0.065"));
  later["fills"].push_back(fill("f3", "buy", "2", "80", "2026-03-03T11:00:00Z", "futures"));
  const Reply continued = client().post("/trades/import-fills", later, ann.accessToken);
  ASSERT_EQ(continued.status, 201) << continued.body;
  EXPECT_EQ(continued.json()["fills_new"], 2);
  EXPECT_EQ(continued.json()["trades_continued"], 2);
  EXPECT_EQ(continued.json()["trades_created"], 0);
  EXPECT_EQ(client().get("/trades/" + result["trade_ids"][0].get<std::string>(), ann.accessToken).json()["status"],
            "closed");
  EXPECT_EQ(summary(client(), ann.accessToken)["all_trades"], 3);
  // Spot: entries average 105, so 1.5 x 15 + 0.5 x 25 - 0.345 in fees = 34.655. Short: 2 x 10 -
  // 0.8 = 19.2. Adding the long's -10.8 gives 43.055.
  EXPECT_EQ(summary(client(), ann.accessToken)["total_pnl"], "43.055");
}

// Both problems of the bad fill are reported together under fills[1]. The dry run then reports a
// closing sell with no open position as unmatched and writes no trade or leg.
TEST_F(FillImportTest, ARefusedFillStoresNothingAndADryRunNothingEither) {
  const TestUser ann = signUp("ann@example.com");
  json bad = fill("b", "long", "1", "100", "2026-03-01T10:00:00Z");
  bad["symbol"] = "BTCUSDT";
  const json refusedBatch = {{"fills", {fill("a", "buy", "1", "100", "2026-03-01T10:00:00Z"), bad}}};
  const Reply refusedReply = client().post("/trades/import-fills", refusedBatch, ann.accessToken);
  ASSERT_EQ(refusedReply.status, 422) << refusedReply.body;
  EXPECT_EQ(
      refusedReply.json()["errors"],
      (json{{{"field", "fills[1].symbol"}, {"message", "must be a pair written BASE/QUOTE of at most 32 characters"}},
            {{"field", "fills[1].side"}, {"message", "must be buy or sell"}}}));

  const json batch = {
      {"dry_run", true},
      {"fills",
       {fill("a", "buy", "1", "100", "2026-03-01T10:00:00Z"), fill("b", "sell", "1", "110", "2026-03-01T11:00:00Z"),
        fill("c", "sell", "1", "110", "2026-03-01T12:00:00Z")}}};
  const Reply dry = client().post("/trades/import-fills", batch, ann.accessToken);
  ASSERT_EQ(dry.status, 200) << dry.body;
  EXPECT_EQ(dry.json(), (json{{"fills_new", 2},
                              {"fills_duplicate", 0},
                              {"trades_created", 1},
                              {"trades_continued", 0},
                              {"unmatched", {{{"index", 2}, {"reason", "no_open_position"}}}},
                              {"trade_ids", json::array()}}));
  // These zero counts cover the refused batch as well as the dry run.
  EXPECT_EQ(database().scalar("SELECT COUNT(*) FROM trades"), 0);
  EXPECT_EQ(database().scalar("SELECT COUNT(*) FROM trade_legs"), 0);
}

// Editing a leg price of an imported trade does not stop its fills from being recognised. The
// re-import reports both as duplicates and adds no legs.
TEST_F(FillImportTest, AnEditedImportedTradeKeepsItsFillsKnown) {
  const TestUser ann = signUp("ann@example.com");
  const json batch = {
      {"fills",
       {fill("a", "buy", "1", "100", "2026-03-01T10:00:00Z"), fill("b", "buy", "1", "101", "2026-03-01T11:00:00Z")}}};
  const Reply first = client().post("/trades/import-fills", batch, ann.accessToken);
  ASSERT_EQ(first.status, 201) << first.body;
  const std::string id = first.json()["trade_ids"][0];
  const json trade = client().get("/trades/" + id, ann.accessToken).json();
  const json patch = {{"legs", {{{"id", trade["legs"][0]["id"]}, {"price", "99"}}}}};
  ASSERT_EQ(client().patch("/trades/" + id, patch, ann.accessToken).status, 200);
  EXPECT_EQ(client().post("/trades/import-fills", batch, ann.accessToken).json()["fills_duplicate"], 2);
  EXPECT_EQ(database().scalar("SELECT COUNT(*) FROM trade_legs"), 2);
}

}  // namespace
}  // namespace keldran::testing
