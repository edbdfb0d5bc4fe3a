/*
 * End-to-end tests of the trades API through the test client: create, read, patch (plain fields,
 * legs corrected, added and removed), close, paging, validation errors and scoping to the owning
 * account. Each result is checked against the reply, a fresh read and sometimes raw row counts.
 * Most tests start from demoTradeBody, whose figures the pnl comments work through: entry at
 * 65000, exit at 66500, quantity 0.1 and 10 in fees. The last two tests run several ApiClient
 * instances on threads against one account, checking that only one close wins and that totals and
 * per-day analytics stay exact.
 */
#include <set>
#include <thread>

#include "support/demo_trade.h"
#include "support/trade_test.h"

namespace keldran::testing {
namespace {

using TradesTest = TradeTest;
using nlohmann::json;

// Drops the exit leg of the demo body and sets the remaining entry to 0.3, giving an open trade
// that later tests can close in parts.
json openTrade() {
  json body = demoTradeBody();
  body["legs"].erase(1);
  body["legs"][0]["quantity"] = "0.3";
  return body;
}

// The created trade's reply and a fresh read must match field for field, with status, pnl, prices
// and times derived from the two legs.
TEST_F(TradesTest, CreatedTradeComesBackWithItsDerivedFields) {
  const TestUser ann = signUp("ann@example.com");
  const Reply created = client().post("/trades", demoTradeBody(), ann.accessToken);
  ASSERT_EQ(created.status, 201) << created.body;
  const json trade = client().get("/trades/" + created.json()["id"].get<std::string>(), ann.accessToken).json();
  EXPECT_EQ(trade, created.json());
  EXPECT_EQ(trade["status"], "closed");
  EXPECT_EQ(trade["pnl"], "140");  // (66500 − 65000) × 0.1 − 10 in fees
  EXPECT_EQ(trade["avg_entry_price"], "65000");
  EXPECT_EQ(trade["opened_at"], "2026-06-26T10:00:00.000Z");
  EXPECT_EQ(trade["closed_at"], "2026-06-27T10:00:00.000Z");
  ASSERT_EQ(trade["legs"].size(), 2u);
  EXPECT_EQ(trade["legs"][0]["planned_sl"], "64000");
  EXPECT_EQ(trade["legs"][1]["leg_type"], "exit");
  // Both legs land as rows of their own.
  EXPECT_EQ(database().scalar("SELECT COUNT(*) FROM trade_legs"), 2);
}

// Each case posts a single entry leg, so the trade stays open with no pnl; the stored side is the
// input in lower case.
TEST_F(TradesTest, AcceptsTheCsvImportsSidesMarketsAndTimes) {
  const TestUser ann = signUp("ann@example.com");
  // A time without a zone is read as UTC, a date alone as midnight UTC, and an offset is
  // converted, so each expected opening time is given in UTC with milliseconds.
  const struct {
    std::string side;
    std::string marketType;
    std::string executedAt;
    std::string storedSide;
    std::string openedAt;
  } cases[] = {
      {"long", "spot", "2026-06-28T10:00:00Z", "long", "2026-06-28T10:00:00.000Z"},
      {"BUY", "spot", "2026-06-28 10:00", "buy", "2026-06-28T10:00:00.000Z"},
      {"Sell", "futures", "2026-06-28T13:00:00+03:00", "sell", "2026-06-28T10:00:00.000Z"},
      {"SHORT", "spot", "2026-06-28", "short", "2026-06-28T00:00:00.000Z"},
  };
  for (const auto& c : cases) {
    const json body = {{"symbol", "ETH/USDT"},
                       {"side", c.side},
                       {"market_type", c.marketType},
                       {"exchange", "Unknown"},
                       {"legs", json::array({{{"leg_type", "entry"},
                                              {"price", "3000"},
                                              {"quantity", "0.5"},
                                              {"fees", "0"},
                                              {"executed_at", c.executedAt}}})}};
    const Reply reply = client().post("/trades", body, ann.accessToken);
    ASSERT_EQ(reply.status, 201) << c.side << " " << reply.body;
    EXPECT_EQ(reply.json()["side"], c.storedSide);
    EXPECT_EQ(reply.json()["opened_at"], c.openedAt);
    EXPECT_EQ(reply.json()["status"], "open");
    EXPECT_EQ(reply.json()["pnl"], nullptr);
  }
}

// Each refused body must answer with its status and, for rule breaks, the field; afterwards not a
// single trade or leg row may exist.
TEST_F(TradesTest, RefusedCreatesAnswerWithTheFieldAndStoreNothing) {
  const TestUser ann = signUp("ann@example.com");
  // An exit of 0.2 against an entry of 0.1 sells more than was bought.
  json exitTooLarge = demoTradeBody();
  exitTooLarge["legs"][1]["quantity"] = "0.2";
  json badPrice = demoTradeBody();
  badPrice["legs"][1]["price"] = "-1";
  json wrongType = demoTradeBody();
  // Text where the legs array belongs makes the body malformed: a 400 with no field.
  wrongType["legs"] = "none";
  json foreignEmotion = demoTradeBody();
  foreignEmotion["emotion_id"] = "0193a000-0000-7000-8000-000000000999";
  json ninePlaces = demoTradeBody();  // would round to a price of 0
  // Nine decimal places would round this price to 0, so it is refused rather than stored as zero.
  ninePlaces["legs"][0]["price"] = "0.000000001";
  json hugeFees = demoTradeBody();
  // A run of 200000 nines, far beyond any decimal the trade can hold, refused on the fees field.
  hugeFees["legs"][1]["fees"] = std::string(200000, '9');
  const struct {
    json body;
    int status;
    std::string field;
  } cases[] = {
      {exitTooLarge, 422, "legs"},        {badPrice, 422, "legs[1].price"}, {foreignEmotion, 422, "emotion_id"},
      {ninePlaces, 422, "legs[0].price"}, {hugeFees, 422, "legs[1].fees"},  {wrongType, 400, ""},
  };
  for (const auto& c : cases) {
    const Reply reply = client().post("/trades", c.body, ann.accessToken);
    ASSERT_EQ(reply.status, c.status) << reply.body;
    // Only the 422 cases name a field; the 400 case has none to check.
    if (!c.field.empty()) {
      EXPECT_EQ(reply.json()["errors"][0]["field"], c.field);
      // The detail text must also mention the field path.
      EXPECT_NE(reply.json()["detail"].get<std::string>().find(c.field), std::string::npos);
    }
  }
  // Sent raw on the full path because post takes a JSON value; text that does not parse is a 400.
  EXPECT_EQ(
      client().send("POST", "/api/v1/trades", "{not json", {{"Authorization", "Bearer " + ann.accessToken}}).status,
      400);
  EXPECT_EQ(database().scalar("SELECT COUNT(*) FROM trades"), 0);
  EXPECT_EQ(database().scalar("SELECT COUNT(*) FROM trade_legs"), 0);
}

TEST_F(TradesTest, RefusedInputIsOneStatusPerKindWithTheFirstProblemOfThatKind) {
  const TestUser ann = signUp("ann@example.com");
  const json created = client().post("/trades", openTrade(), ann.accessToken).json();
  const std::string trade = "/trades/" + created["id"].get<std::string>();
  const std::string entryLeg = created["legs"][0]["id"];
  // The second case mixes an unknown leg id with a wrong type: the wrong type makes it a 400
  // before the unknown id could give a 404, while the third case has only the unknown id and gets
  // the 404.
  const struct {
    std::string path;
    json body;
    int status;
    std::string detail;
  } cases[] = {
      // Missing members come first, but a wrong type makes the body malformed.
      {"/trades", {{"side", 5}}, 400, "side must be text"},
      {trade,
       {{"legs", json::array({{{"id", "no-such-leg"}}, {{"id", entryLeg}, {"price", true}}})}},
       400,
       "legs[1].price must be a number written as text"},
      {trade,
       {{"legs", json::array({{{"id", entryLeg}}, {{"id", "no-such-leg"}}})}},
       404,
       "legs[1].id is not a leg of this trade"},
      {trade + "/close",
       {{"price", "1"}, {"quantity", "0.4"}, {"executed_at", "2026-06-28T10:00:00Z"}},
       422,
       "quantity must not exceed the open quantity of 0.3"},
  };
  for (const auto& c : cases) {
    // Create and close are POSTs; edits of the trade itself are PATCHes.
    const Reply reply = c.path.ends_with("/close") || c.path == "/trades"
                            ? client().post(c.path, c.body, ann.accessToken)
                            : client().patch(c.path, c.body, ann.accessToken);
    EXPECT_EQ(reply.status, c.status) << c.body.dump() << " " << reply.body;
    EXPECT_EQ(reply.json()["detail"], c.detail) << c.body.dump();
    // An errors list appears only with 422.
    EXPECT_EQ(reply.json().contains("errors"), c.status == 422) << "only broken rules list every problem";
  }
  // None of the refused requests may have changed the trade.
  EXPECT_EQ(client().get(trade, ann.accessToken).json(), created);
}

TEST_F(TradesTest, PatchChangesOnlyGivenKeysAndRecomputesFromCorrectedLegs) {
  const TestUser ann = signUp("ann@example.com");
  // Uses the account's first emotion, so the trade starts with one that the patch can clear.
  const json emotions = client().get("/emotions", ann.accessToken).json();
  json body = demoTradeBody();
  body["emotion_id"] = emotions[0]["id"];
  const json created = client().post("/trades", body, ann.accessToken).json();
  const std::string id = created["id"];
  // Keys absent from the patch, such as journal and followed plan, must stay; clear_emotion_id
  // empties the emotion, and empty text clears the exit leg's planned stop and target.
  const json patch = {{"title", "Retest entry"},
                      {"clear_emotion_id", true},
                      {"legs", json::array({{{"id", created["legs"][1]["id"]},
                                             {"price", "67000"},
                                             {"quantity", "0.1"},
                                             {"planned_sl", ""},
                                             {"planned_tp", ""}}})}};
  const Reply reply = client().patch("/trades/" + id, patch, ann.accessToken);
  ASSERT_EQ(reply.status, 200) << reply.body;
  const json trade = client().get("/trades/" + id, ann.accessToken).json();
  EXPECT_EQ(trade, reply.json());
  EXPECT_EQ(trade["title"], "Retest entry");
  EXPECT_EQ(trade["emotion_id"], nullptr);
  EXPECT_EQ(trade["journal"], created["journal"]);
  EXPECT_EQ(trade["followed_plan"], true);
  EXPECT_EQ(trade["pnl"], "190");  // (67000 − 65000) × 0.1 − 10

  // An exit of 0.5 against 0.1 entered breaks the leg rule, so the whole patch is refused.
  const json tooMuch = {{"legs", json::array({{{"id", created["legs"][1]["id"]}, {"quantity", "0.5"}}})}};
  const Reply refused = client().patch("/trades/" + id, tooMuch, ann.accessToken);
  EXPECT_EQ(refused.status, 422);
  EXPECT_EQ(refused.json()["errors"][0]["field"], "legs");
  EXPECT_EQ(client().get("/trades/" + id, ann.accessToken).json(), trade) << "a refused patch changes nothing";
}

TEST_F(TradesTest, PatchAddsAndRemovesLegsAndRecomputes) {
  const TestUser ann = signUp("ann@example.com");
  const json created = client().post("/trades", demoTradeBody(), ann.accessToken).json();
  const std::string trade = "/trades/" + created["id"].get<std::string>();
  const json entry = created["legs"][0]["id"], exit = created["legs"][1]["id"];
  const json scaleIn = {{"leg_type", "entry"},
                        {"price", "66000"},
                        {"quantity", "0.1"},
                        {"planned_sl", "65000"},
                        {"executed_at", "2026-06-26T12:00:00Z"}};
  const json partialExit = {
      {"leg_type", "exit"}, {"price", "67000"}, {"quantity", "0.05"}, {"executed_at", "2026-06-27T12:00:00Z"}};
  // Removes the old exit and adds a partial exit and a scale-in in one patch, giving the new legs
  // out of time order.
  const Reply reply = client().patch(
      trade, {{"removed_leg_ids", json::array({exit})}, {"new_legs", json::array({partialExit, scaleIn})}},
      ann.accessToken);
  ASSERT_EQ(reply.status, 200) << reply.body;
  const json corrected = client().get(trade, ann.accessToken).json();
  EXPECT_EQ(corrected, reply.json());
  ASSERT_EQ(corrected["legs"].size(), 3u);
  // The untouched entry comes back identical.
  EXPECT_EQ(corrected["legs"][0], created["legs"][0]) << "a kept leg stays as it was";
  EXPECT_EQ(corrected["legs"][1]["planned_sl"], "65000");
  EXPECT_EQ(corrected["legs"][1]["fees"], "0") << "a new leg without fees has none";
  EXPECT_EQ(corrected["legs"][2]["leg_type"], "exit") << "legs in execution order";
  EXPECT_NE(corrected["legs"][1]["id"], corrected["legs"][2]["id"]);
  EXPECT_EQ(corrected["status"], "open") << "0.05 of 0.2 sold";
  // (65000 × 0.1 + 66000 × 0.1) ÷ 0.2 = 65500, the average over both entries.
  EXPECT_EQ(corrected["avg_entry_price"], "65500");
  EXPECT_EQ(database().scalar("SELECT COUNT(*) FROM trade_legs"), 3);

  // Removing both entries leaves an exit with nothing to sell; an unknown id is a 404; a leg
  // cannot be edited and removed at once; a price of 0 is refused; an exit of 1 exceeds the 0.15
  // still held.
  const struct {
    json patch;
    int status;
    std::string field;
  } refusals[] = {
      {{{"removed_leg_ids", json::array({entry, corrected["legs"][1]["id"]})}}, 422, "legs"},
      {{{"removed_leg_ids", json::array({"no-such-leg"})}}, 404, "removed_leg_ids[0]"},
      {{{"legs", json::array({{{"id", entry}, {"price", "1"}}})}, {"removed_leg_ids", json::array({entry})}},
       422,
       "removed_leg_ids[0]"},
      {{{"new_legs",
         json::array(
             {{{"leg_type", "entry"}, {"price", "0"}, {"quantity", "1"}, {"executed_at", "2026-06-26T12:00:00Z"}}})}},
       422,
       "new_legs[0].price"},
      {{{"new_legs",
         json::array(
             {{{"leg_type", "exit"}, {"price", "1"}, {"quantity", "1"}, {"executed_at", "2026-06-28T12:00:00Z"}}})}},
       422,
       "legs"},
  };
  for (const auto& refusal : refusals) {
    const Reply refused = client().patch(trade, refusal.patch, ann.accessToken);
    EXPECT_EQ(refused.status, refusal.status) << refusal.patch.dump() << " " << refused.body;
    const json problem = refused.json();
    // A 404 carries no errors list, so the expected field is looked for at the start of the detail
    // text instead.
    const std::string field = problem.contains("errors") ? problem["errors"][0]["field"].get<std::string>()
                                                         : problem["detail"].get<std::string>();
    // starts_with because a detail or field path may carry more text after the expected prefix.
    EXPECT_TRUE(field.starts_with(refusal.field)) << refusal.patch.dump() << " " << refused.body;
  }
  EXPECT_EQ(client().get(trade, ann.accessToken).json(), corrected) << "a refused patch changes nothing";
  // The refusals left the three legs in place.
  EXPECT_EQ(database().scalar("SELECT COUNT(*) FROM trade_legs"), 3);
}

TEST_F(TradesTest, PatchCorrectsSideInstrumentAndMarketAndRecomputes) {
  const TestUser ann = signUp("ann@example.com");
  const json created = client().post("/trades", demoTradeBody(), ann.accessToken).json();
  const std::string id = created["id"];
  // A side in mixed case and a symbol padded with spaces are normalised; the legs stay, but pnl
  // follows the flipped side and the doubled contract size.
  const json correction = {{"side", "Short"}, {"symbol", " ETH/USDT "}, {"exchange", "Bybit"}, {"contract_size", "2"}};
  const Reply reply = client().patch("/trades/" + id, correction, ann.accessToken);
  ASSERT_EQ(reply.status, 200) << reply.body;
  json trade = client().get("/trades/" + id, ann.accessToken).json();
  EXPECT_EQ(trade, reply.json());
  EXPECT_EQ(trade["side"], "short");
  EXPECT_EQ(trade["symbol"], "ETH/USDT");
  EXPECT_EQ(trade["exchange"], "Bybit");
  EXPECT_EQ(trade["contract_size"], "2");
  EXPECT_EQ(trade["pnl"], "-310");  // (65000 − 66500) × 0.1 × 2 − 10
  EXPECT_EQ(trade["legs"], created["legs"]);
  // The symbol breakdown must show the corrected symbol and pnl, not the ones the trade was
  // created with.
  const json bySymbol = client().get("/analytics/breakdown?by=symbol", ann.accessToken).json()["data"];
  ASSERT_EQ(bySymbol.size(), 1u) << bySymbol;
  EXPECT_EQ(bySymbol[0]["key"], "ETH/USDT") << "the analytics follow the corrected trade";
  EXPECT_EQ(bySymbol[0]["pnl"], "-310");

  // Switching to spot removes the futures block.
  const Reply spot = client().patch("/trades/" + id, {{"market_type", "spot"}, {"side", "sell"}}, ann.accessToken);
  ASSERT_EQ(spot.status, 200) << spot.body;
  EXPECT_EQ(spot.json()["market_type"], "spot");
  EXPECT_EQ(spot.json()["futures"], nullptr);
  trade = spot.json();

  // Each refusal must name its own field and leave the trade as the switch to spot left it.
  const json refusals[] = {
      {{"side", "sideways"}},
      {{"symbol", "   "}},
      {{"contract_size", "0"}},
      {{"futures", {{"leverage", 5}, {"margin_type", "cross"}}}},
  };
  const char* fields[] = {"side", "symbol", "contract_size", "futures"};
  for (std::size_t i = 0; i < std::size(refusals); ++i) {
    const Reply refused = client().patch("/trades/" + id, refusals[i], ann.accessToken);
    EXPECT_EQ(refused.status, 422) << refusals[i];
    EXPECT_EQ(refused.json()["errors"][0]["field"], fields[i]) << refused.body;
    EXPECT_EQ(client().get("/trades/" + id, ann.accessToken).json(), trade) << "a refused patch changes nothing";
  }
}

TEST_F(TradesTest, EveryPatchStoresWhatItAnswersWithTheLegsAndTagsItLeaves) {
  const TestUser ann = signUp("ann@example.com");
  std::vector<std::string> tags;
  // Three tags are created, and the trade starts with the first two.
  for (const char* name : {"breakout", "news", "swing"})
    tags.push_back(client().post("/tags", {{"name", name}}, ann.accessToken).json()["id"]);
  json body = demoTradeBody();
  body["tag_ids"] = json::array({tags[0], tags[1]});
  const json created = client().post("/trades", body, ann.accessToken).json();
  const std::string id = created["id"];
  const json entry = created["legs"][0]["id"], exit = created["legs"][1]["id"];
  // Patches touching only tags, tags with other fields, one leg's plan, one leg's price with the
  // title, and finally an empty tag list.
  const json patches[] = {
      {{"title", "Only the title"}},
      {{"tag_ids", json::array({tags[1], tags[0]})}},
      {{"journal", "Notes"}, {"tag_ids", json::array({tags[2]})}},
      {{"legs", json::array({{{"id", entry}, {"planned_tp", "70000"}}})}},
      {{"legs", json::array({{{"id", exit}, {"price", "66000"}}})}, {"title", "Lower exit"}},
      {{"tag_ids", json::array()}},
  };
  for (const json& patch : patches) {
    const Reply reply = client().patch("/trades/" + id, patch, ann.accessToken);
    ASSERT_EQ(reply.status, 200) << patch << reply.body;
    EXPECT_EQ(client().get("/trades/" + id, ann.accessToken).json(), reply.json()) << patch;
    // trade_tags must hold exactly one row per tag the reply lists, so replaced and cleared tags
    // leave no rows behind.
    EXPECT_EQ(database().scalar("SELECT COUNT(*) FROM trade_tags"),
              static_cast<long long>(reply.json()["tag_ids"].size()))
        << patch;
    // No patch here adds or removes legs, so both stay.
    EXPECT_EQ(database().scalar("SELECT COUNT(*) FROM trade_legs"), 2) << patch;
  }
  const json trade = client().get("/trades/" + id, ann.accessToken).json();
  EXPECT_EQ(trade["legs"][0]["id"], entry);
  EXPECT_EQ(trade["legs"][0]["planned_tp"], "70000");
  EXPECT_EQ(trade["pnl"], "90");  // (66000 − 65000) × 0.1 − 10
}

TEST_F(TradesTest, CloseAddsTheExitAndAppendsTheReflection) {
  const TestUser ann = signUp("ann@example.com");
  const std::string id = createTrade(ann.accessToken, openTrade());
  const std::string calm = client().get("/emotions", ann.accessToken).json()[0]["id"];

  // A third of the position at 66000 with 1 in fees; the journal text is trimmed and joined to the
  // existing journal after a blank line.
  const json partial = {{"price", "66000"},
                        {"quantity", "0.1"},
                        {"fees", "1"},
                        {"executed_at", "2026-06-28T10:00:00.000Z"},
                        {"journal", "  Took a third off at resistance.  "},
                        {"followed_plan", false},
                        {"emotion_id", calm}};
  Reply reply = client().post("/trades/" + id + "/close", partial, ann.accessToken);
  ASSERT_EQ(reply.status, 200) << reply.body;
  EXPECT_EQ(reply.json()["status"], "open");
  EXPECT_EQ(reply.json()["pnl"], "94");  // 1000 × 0.1 − 5 − 1
  EXPECT_EQ(reply.json()["journal"],
            "Pre-trade: Breakout setup on 4H. Waited for retest.\n\nTook a third off at resistance.");
  EXPECT_EQ(reply.json()["followed_plan"], false);
  EXPECT_EQ(reply.json()["emotion_id"], calm);

  // 0.3 is more than the 0.2 still open after the partial close.
  const json tooMuch = {{"price", "66000"}, {"quantity", "0.3"}, {"executed_at", "2026-06-29T10:00:00Z"}};
  reply = client().post("/trades/" + id + "/close", tooMuch, ann.accessToken);
  EXPECT_EQ(reply.status, 422);
  EXPECT_EQ(reply.json()["errors"][0]["field"], "quantity");

  // The remaining 0.2 at 64000 closes the trade, and its executed_at becomes the closing time.
  const json rest = {{"price", "64000"}, {"quantity", "0.2"}, {"fees", "0"}, {"executed_at", "2026-06-29T10:00:00Z"}};
  reply = client().post("/trades/" + id + "/close", rest, ann.accessToken);
  ASSERT_EQ(reply.status, 200) << reply.body;
  EXPECT_EQ(reply.json()["status"], "closed");
  EXPECT_EQ(reply.json()["pnl"], "-106");  // 94 − 1000 × 0.2
  EXPECT_EQ(reply.json()["closed_at"], "2026-06-29T10:00:00.000Z");
  EXPECT_EQ(reply.json()["legs"].size(), 3u);

  // A second close of a closed trade is a 409 and adds no leg.
  reply = client().post("/trades/" + id + "/close", rest, ann.accessToken);
  EXPECT_EQ(reply.status, 409);
  EXPECT_EQ(reply.json()["detail"], "Trade is already closed");
  EXPECT_EQ(database().scalar("SELECT COUNT(*) FROM trade_legs"), 3);
}

// Keeps the page's order, unlike idsOf, so sequence can be checked.
std::vector<std::string> pageIds(const json& page) {
  std::vector<std::string> ids;
  for (const auto& item : page["data"]) ids.push_back(item["id"]);
  return ids;
}

TEST_F(TradesTest, PagesWalkEveryTradeOnceNewestFirstEvenWhileTradesAreAdded) {
  const TestUser ann = signUp("ann@example.com");
  std::set<std::string> created;
  for (int i = 0; i < 120; ++i) {
    // 120 trades over 40 minutes, three per minute; paging must order ties by id so none is
    // skipped or repeated.
    TradeShape shape;
    // Three trades share each opening time, so ids must break the ties.
    shape.openedAt = "2026-01-01T00:" + std::string(i / 3 < 10 ? "0" : "") + std::to_string(i / 3) + ":00Z";
    created.insert(createTrade(ann.accessToken, tradeBody(shape)));
  }
  std::vector<std::string> seen;
  std::vector<std::size_t> sizes;
  std::string cursor;
  for (int page = 0; page < 5; ++page) {
    const Reply reply = client().get("/trades?limit=50" + (cursor.empty() ? "" : "&cursor=" + cursor), ann.accessToken);
    ASSERT_EQ(reply.status, 200) << reply.body;
    const json body = reply.json();
    for (const auto& id : pageIds(body)) seen.push_back(id);
    sizes.push_back(body["data"].size());
    // List items come without their legs.
    EXPECT_EQ(body["data"][0].contains("legs"), false);
    // A trade opened later than everything listed arrives between pages.
    TradeShape newer;
    // A newer trade sorts before the cursor's position and must not show up in later pages.
    newer.openedAt = "2026-02-01T00:00:00Z";
    createTrade(ann.accessToken, tradeBody(newer));
    // The last page carries no cursor.
    if (!body["pagination"]["has_more"].get<bool>()) {
      EXPECT_EQ(body["pagination"]["next_cursor"], nullptr);
      break;
    }
    cursor = body["pagination"]["next_cursor"];
  }
  // 120 trades in pages of 50 give 50, 50 and 20; the trades added in between are never counted.
  EXPECT_EQ(sizes, (std::vector<std::size_t>{50, 50, 20}));
  EXPECT_EQ(std::set<std::string>(seen.begin(), seen.end()), created);
  EXPECT_EQ(seen.size(), created.size()) << "no trade twice";

  // With the three later trades added, a page of 100 must still run newest first; timestamps of
  // one format compare correctly as strings.
  const json first = client().get("/trades?limit=100", ann.accessToken).json();
  for (std::size_t i = 1; i < first["data"].size(); ++i)
    EXPECT_GE(first["data"][i - 1]["opened_at"].get<std::string>(), first["data"][i]["opened_at"].get<std::string>());
}

TEST_F(TradesTest, RefusesBadPagingValues) {
  const TestUser ann = signUp("ann@example.com");
  // limit must be a whole number from 1 to 100, since 100 is accepted below; 0, 101, text, empty
  // and fractional values get 422.
  for (const std::string query : {"?limit=0", "?limit=101", "?limit=ten", "?limit=", "?limit=5.5"})
    EXPECT_EQ(client().get("/trades" + query, ann.accessToken).status, 422) << query;
  // Cursors that do not decode get 400, not 422.
  for (const std::string query : {"?cursor=zz", "?cursor=3a", "?limit=5&cursor=abc%00"})
    EXPECT_EQ(client().get("/trades" + query, ann.accessToken).status, 400) << query;
}

TEST_F(TradesTest, AnotherAccountsTradeIsNotFoundOnEveryRoute) {
  const TestUser ann = signUp("ann@example.com");
  const TestUser bob = signUp("bob@example.com");
  const json created = client().post("/trades", openTrade(), ann.accessToken).json();
  const std::string id = created["id"];
  const std::string legId = created["legs"][0]["id"];
  const json close = {{"price", "1"}, {"quantity", "0.1"}, {"executed_at", "2026-06-28T10:00:00Z"}};

  // Another account gets 404 for this trade on every route, and its own list stays empty.
  EXPECT_EQ(client().get("/trades/" + id, bob.accessToken).status, 404);
  EXPECT_EQ(client().patch("/trades/" + id, {{"title", "mine"}}, bob.accessToken).status, 404);
  EXPECT_EQ(client().post("/trades/" + id + "/close", close, bob.accessToken).status, 404);
  EXPECT_EQ(client().del("/trades/" + id, bob.accessToken).status, 404);
  EXPECT_EQ(client().post("/trades/" + id + "/restore", json::object(), bob.accessToken).status, 404);
  EXPECT_EQ(client().get("/trades", bob.accessToken).json()["data"].size(), 0u);

  // Bob's own trade cannot take Ann's leg, nor Bob's tag be given to Ann's trade.
  const json bobs = client().post("/trades", openTrade(), bob.accessToken).json();
  // Naming another account's leg in a patch of one's own trade is a 404.
  const json stealLeg = {{"legs", json::array({{{"id", legId}, {"price", "1"}, {"quantity", "0.3"}}})}};
  EXPECT_EQ(client().patch("/trades/" + bobs["id"].get<std::string>(), stealLeg, bob.accessToken).status, 404);
  const std::string bobsTag = client().post("/tags", {{"name", "bob-only"}}, bob.accessToken).json()["id"];
  // Another account's tag is refused as a rule break on tag_ids[0].
  const Reply foreignTag = client().patch("/trades/" + id, {{"tag_ids", json::array({bobsTag})}}, ann.accessToken);
  EXPECT_EQ(foreignTag.status, 422);
  EXPECT_EQ(foreignTag.json()["errors"][0]["field"], "tag_ids[0]");

  // None of these attempts may have changed the trade.
  const json after = client().get("/trades/" + id, ann.accessToken).json();
  EXPECT_EQ(after["title"], created["title"]);
  EXPECT_EQ(after["legs"], created["legs"]);
  EXPECT_EQ(after["tag_ids"], json::array());
}

TEST_F(TradesTest, ConcurrentChangesKeepOneCloseAndExactTotals) {
  const TestUser ann = signUp("ann@example.com");
  json body = openTrade();
  // A whole unit is held, so any single close sells all of it.
  body["legs"][0]["quantity"] = "1";
  const std::string id = createTrade(ann.accessToken, body);
  const json close = {{"price", "65010"}, {"quantity", "1"}, {"executed_at", "2026-06-28T10:00:00Z"}};
  std::vector<int> closeStatuses(4);
  std::vector<std::thread> workers;
  // Four threads race to close the same trade, and each then posts five winning trades.
  for (int w = 0; w < 4; ++w) {
    workers.emplace_back([&, w] {
      // Each thread uses a client of its own on the server's port instead of the fixture's shared
      // one.
      ApiClient own(port());
      closeStatuses[w] = own.post("/trades/" + id + "/close", close, ann.accessToken).status;
      // Each worker also records five winning trades of 0.01 each, realising 1 R of a
      // plan for 2 R to 5 R by worker.
      json winner = tradeBody({"long", "ETH/USDT", "1", "1", "2026-06-01T10:00:00Z", "1.01", "2026-06-02T10:00:00Z"});
      // The stop sits 0.01 below the entry and the target 0.02 to 0.05 above it by worker, so
      // planned R runs 2 to 5, and the exit 0.01 above realises 1 R.
      winner["legs"][0]["planned_sl"] = "0.99";
      winner["legs"][0]["planned_tp"] = "1.0" + std::to_string(w + 2);
      for (int i = 0; i < 5; ++i) own.post("/trades", winner, ann.accessToken);
    });
  }
  for (auto& worker : workers) worker.join();
  // Exactly one close wins; the other three find the trade already closed.
  EXPECT_EQ(std::count(closeStatuses.begin(), closeStatuses.end(), 200), 1);
  EXPECT_EQ(std::count(closeStatuses.begin(), closeStatuses.end(), 409), 3);
  const json summary = client().get("/analytics/summary", ann.accessToken).json();
  // One closed trade plus 4 × 5 winners.
  EXPECT_EQ(summary["total_trades"], 21);
  EXPECT_EQ(summary["all_trades"], 21);
  EXPECT_EQ(summary["winning_trades"], 21);
  EXPECT_EQ(summary["total_pnl"], "5.2");  // 20 × 0.01 + (65010 − 65000) × 1 − 5 in fees
  // One exit per winner plus the single successful close.
  EXPECT_EQ(database().scalar("SELECT COUNT(*) FROM trade_legs WHERE leg_type = 'exit'"), 21);
  // Planned R is 5 × (2 + 3 + 4 + 5) = 70 plus 2 = 72; realised R is 20 × 1 plus 0.005, that is a
  // pnl of 5 against 1000 at risk; both averages are rounded to four places.
  const json rr = client().get("/analytics/planned-vs-actual-rr?limit=1", ann.accessToken).json();
  // The 20 winners and the closed trade, planned for 2 R and realising 0.005 R:
  // 72 ÷ 21 and 20.005 ÷ 21.
  EXPECT_EQ(rr["avg_planned"], 3.4286);
  EXPECT_EQ(rr["avg_realized"], 0.9526);
}

// Noon UTC on 1 March is 2 March in Kiritimati (UTC+14): trades recorded while the
// account's zone flips between the two must each end up on the day of the zone that
// holds once everything is done, without a further zone change to recount them.
TEST_F(TradesTest, TradesRecordedDuringZoneChangesCountOnTheFinalZonesDay) {
  const TestUser ann = signUp("ann@example.com");
  const json trade = tradeBody({"long", "BTC/USDT", "100", "1", "2026-03-01T11:00:00Z", "101", "2026-03-01T12:00:00Z"});
  // 3 × 15 = 45 trades, each closed at noon UTC with a pnl of 1.
  constexpr int kWriters = 3;
  constexpr int kTradesEach = 15;
  std::vector<std::thread> workers;
  for (int w = 0; w < kWriters; ++w) {
    workers.emplace_back([&] {
      ApiClient own(port());
      for (int i = 0; i < kTradesEach; ++i) EXPECT_EQ(own.post("/trades", trade, ann.accessToken).status, 201);
    });
  }
  // Thirty writes alternate from the +14 zone to UTC, so the last one sets UTC, but the
  // expectation reads this variable and holds for either final zone.
  std::string zone;
  {
    ApiClient own(port());
    for (int i = 0; i < 30; ++i) {
      zone = i % 2 ? "UTC" : "Pacific/Kiritimati";
      EXPECT_EQ(own.patch("/settings", {{"timezone", zone}}, ann.accessToken).status, 200);
    }
  }
  for (auto& worker : workers) worker.join();
  const json days =
      client().get("/analytics/pnl-breakdown?group=day&from=2026-03-01&to=2026-03-02", ann.accessToken).json();
  // One row on the final zone's day: the earlier day under UTC, the later one under the +14 zone,
  // with all 45 trades and their pnl.
  const json expected = {{{"period", zone == "UTC" ? "2026-03-01" : "2026-03-02"}, {"pnl", 45.0}, {"trades", 45}}};
  EXPECT_EQ(days["data"], expected);
}

}  // namespace
}  // namespace keldran::testing
