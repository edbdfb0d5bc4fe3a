/*
 * Functional tests that drive the analytics endpoints over HTTP against a running service and
 * compare whole JSON replies with hand-worked figures. Trades are built with closedTrade or
 * plannedTrade and posted with createTrade, and restartAt sets the instant the restarted service
 * treats as now, which fixes windows such as this week or the last N days. SummaryFixture seeds
 * one account with five trades whose totals several tests reuse; the other tests sign up their own
 * accounts. Many tests edit, close, trash, restore or regroup trades and then check that the
 * running totals follow. One test rewinds the database schema and restarts the service, then
 * checks that migrated data gives the same replies.
 */
#include <soci/soci.h>

#include <functional>
#include <optional>
#include <utility>

#include "support/trade_test.h"

namespace keldran::testing {
namespace {

using AnalyticsTest = TradeTest;
using nlohmann::json;

// Every trade built here opens at 08:00 UTC on 20 February 2026, so a caller that closes a trade
// earlier than that must set openedAt itself, as the year-end test does. Prices and quantity stay
// decimal strings all the way into the request body.
TradeShape closedTrade(std::string side, std::string entry, std::string exit, std::string quantity,
                       std::string closedAt) {
  TradeShape shape;
  shape.side = std::move(side);
  shape.entryPrice = std::move(entry);
  shape.exitPrice = std::move(exit);
  shape.quantity = std::move(quantity);
  shape.openedAt = "2026-02-20T08:00:00Z";
  shape.closedAt = std::move(closedAt);
  return shape;
}

// Now is Wednesday 4 March 2026, 12:00 UTC; the week began on Monday 2 March.
class SummaryFixture : public AnalyticsTest {
 protected:
  // Each trade's P&L is (exit − entry) × quantity, negated for a short, so a short of 2 from 100
  // to 105 gives −10. Over the whole history that is 10 − 10 + 25 + 5 = 30. From Monday 2 March it
  // is 10 + 5 = 15, and for March it is 10 + 25 + 5 = 40.
  void SetUp() override {
    AnalyticsTest::SetUp();
    // When the base setup skipped the test, this returns before restarting the service or seeding
    // trades.
    if (IsSkipped()) return;
    // This instant decides which seeded trades fall in the current week, the current month and
    // each days=N window.
    restartAt("2026-03-04T12:00:00Z");
    ann_ = signUp("ann@example.com");
    createTrade(ann_.accessToken, tradeBody(closedTrade("long", "100", "110", "1", "2026-03-02T10:00:00Z")));   // +10
    createTrade(ann_.accessToken, tradeBody(closedTrade("short", "100", "105", "2", "2026-02-27T10:00:00Z")));  // −10
    createTrade(ann_.accessToken, tradeBody(closedTrade("long", "100", "125", "1", "2026-03-01T09:00:00Z")));   // +25
    // The side "buy" is expected to count like "long": +5 from 100 to 105.
    createTrade(ann_.accessToken, tradeBody(closedTrade("buy", "100", "105", "1", "2026-03-03T22:30:00Z")));    // +5
    // A default TradeShape gives the one open trade; all_trades counts it, but every P&L figure
    // leaves it out.
    createTrade(ann_.accessToken, tradeBody(TradeShape{}));                                                     // open
  }

  // A non-200 reply is recorded with its path and body, but the body is still parsed and returned,
  // so later checks show what actually came back.
  json get(const std::string& path) {
    const Reply reply = client().get(path, ann_.accessToken);
    EXPECT_EQ(reply.status, 200) << path << " " << reply.body;
    return reply.json();
  }

  TestUser ann_;
};

// total_trades counts only closed trades (4 of 5), and win_rate is 3 winners out of 4 closed,
// which is 75. Without a starting capital, computed_balance is just the total P&L, and every field
// derived from capital or goal is null.
TEST_F(SummaryFixture, SummaryWithoutCapitalOrGoal) {
  const json summary = get("/analytics/summary");
  EXPECT_EQ(summary, json({{"total_trades", 4},
                           {"all_trades", 5},
                           {"winning_trades", 3},
                           {"win_rate", 75.0},
                           {"total_pnl", "30"},
                           {"weekly_pnl", "15"},
                           {"reporting_currency", "USDT"},
                           {"starting_capital", nullptr},
                           {"computed_balance", "30"},
                           {"growth_percent", nullptr},
                           {"monthly_goal_percent", nullptr},
                           {"month_pnl", "40"},
                           {"month_goal_target", nullptr},
                           {"month_goal_progress", nullptr}}));
}

// With a capital of 1000, the balance is 1000 + 30 = 1030 and growth is 30 ÷ 1000 = 3 %. The goal
// target is 8 % of 1000 = 80, so March's 40 is half of it.
TEST_F(SummaryFixture, SummaryWithCapitalAndGoal) {
  ASSERT_EQ(client()
                .patch("/settings", {{"starting_capital", "1000"}, {"monthly_goal_percent", "8"}}, ann_.accessToken)
                .status,
            200);
  const json summary = get("/analytics/summary");
  EXPECT_EQ(summary["starting_capital"], "1000");
  EXPECT_EQ(summary["computed_balance"], "1030");
  EXPECT_EQ(summary["growth_percent"], 3.0);
  EXPECT_EQ(summary["monthly_goal_percent"], "8");
  EXPECT_EQ(summary["month_goal_target"], "80");
  EXPECT_EQ(summary["month_goal_progress"], 50.0);  // 40 of 80

  // The goal setting takes JSON null to clear it, and the target then goes back to null.
  ASSERT_EQ(client().patch("/settings", {{"monthly_goal_percent", nullptr}}, ann_.accessToken).status, 200);
  EXPECT_EQ(get("/analytics/summary")["month_goal_target"], nullptr);
}

// days=3 covers today and the two days before it in the account's zone, so 1 March (+25) falls
// outside. Each point sums only trades inside the window: 10, then 10 + 5 = 15. A day with no
// closed trade gets no point at all.
TEST_F(SummaryFixture, DaysFollowTheAccountsTimeZone) {
  // The +5 trade closed at 22:30 UTC on 3 March: already 4 March in Istanbul (UTC+3).
  EXPECT_EQ(get("/analytics/equity-curve?days=3"), json({{"data",
                                                          {{{"date", "2026-03-02"}, {"cumulative_pnl", 10.0}},
                                                           {{"date", "2026-03-03"}, {"cumulative_pnl", 15.0}}}}}));
  // After the zone change, the already stored +5 trade moves to 4 March. Grouping follows the
  // current zone for existing trades, not only for new ones.
  ASSERT_EQ(client().patch("/settings", {{"timezone", "Europe/Istanbul"}}, ann_.accessToken).status, 200);
  EXPECT_EQ(get("/analytics/equity-curve?days=3"), json({{"data",
                                                          {{{"date", "2026-03-02"}, {"cumulative_pnl", 10.0}},
                                                           {{"date", "2026-03-04"}, {"cumulative_pnl", 15.0}}}}}));
  EXPECT_EQ(get("/analytics/pnl-breakdown?group=day&from=2026-03-04&to=2026-03-04"),
            json({{"data", {{{"period", "2026-03-04"}, {"pnl", 5.0}, {"trades", 1}}}}}));
  // Trades closed after the change are counted in the new zone as well.
  createTrade(ann_.accessToken, tradeBody(closedTrade("long", "100", "101", "1", "2026-03-03T21:00:00Z")));
  // This trade closes at 21:00 UTC, exactly midnight of 4 March in Istanbul. The boundary instant
  // belongs to the new day, so 4 March now holds two trades.
  EXPECT_EQ(get("/analytics/pnl-breakdown?group=day&from=2026-03-04&to=2026-03-04")["data"][0]["trades"], 2);
}

// With days=30 the window reaches back past 27 February, and the running sum starts there: −10,
// then −10 + 25 = 15, then 25, then 30.
TEST_F(SummaryFixture, EquityCurveRunsWithinTheWindowOldestFirst) {
  EXPECT_EQ(get("/analytics/equity-curve?days=30"), json({{"data",
                                                           {{{"date", "2026-02-27"}, {"cumulative_pnl", -10.0}},
                                                            {{"date", "2026-03-01"}, {"cumulative_pnl", 15.0}},
                                                            {{"date", "2026-03-02"}, {"cumulative_pnl", 25.0}},
                                                            {{"date", "2026-03-03"}, {"cumulative_pnl", 30.0}}}}}));
  // days=1 is today alone, 4 March, which has no closed trade; the reply is an empty array, not an
  // error.
  EXPECT_EQ(get("/analytics/equity-curve?days=1"), json({{"data", json::array()}}));
  EXPECT_EQ(get("/analytics/equity-curve")["data"].size(), 4u) << "30 days by default";
}

// Refused here: days of 0 or 3651 or not a number, and group=year. For from and to, refused cases
// are one without the other, from after to, an impossible date, and either of them together with
// days. A span of more than 366 days counting both ends is refused too: 1 March 2025 to 2 March
// 2026 is 367 days, while starting a day later gives 366 and passes.
TEST_F(SummaryFixture, RefusesInvalidQueryValues) {
  for (const std::string path :
       {"/analytics/equity-curve?days=0", "/analytics/equity-curve?days=3651", "/analytics/equity-curve?days=x",
        "/analytics/pnl-breakdown?days=7&group=year", "/analytics/pnl-breakdown?group=day&from=2026-03-01",
        "/analytics/pnl-breakdown?group=day&from=2026-03-05&to=2026-03-01",
        "/analytics/pnl-breakdown?group=day&from=2025-03-01&to=2026-03-02",
        "/analytics/pnl-breakdown?group=day&from=2026-02-30&to=2026-03-02",
        "/analytics/pnl-breakdown?days=7&group=day&from=2026-03-01&to=2026-03-02"}) {
    // Each refusal must be a 422 that carries an errors array, not just any failure status.
    const Reply reply = client().get(path, ann_.accessToken);
    EXPECT_EQ(reply.status, 422) << path;
    EXPECT_TRUE(reply.json().contains("errors")) << path;
  }
  EXPECT_EQ(client().get("/analytics/pnl-breakdown?group=day&from=2025-03-02&to=2026-03-02", ann_.accessToken).status,
            200)
      << "366 days are allowed";
}

// Four one-unit longs from 100 straddle the year end, and each P&L is exit − 100: +1, +2, −3, +4.
TEST_F(AnalyticsTest, BreakdownLabelsDaysIsoWeeksAndMonthsAcrossAYearEnd) {
  restartAt("2026-01-06T12:00:00Z");
  const TestUser ann = signUp("ann@example.com");
  for (const auto& [closedAt, exit] : std::vector<std::pair<std::string, std::string>>{
           {"2025-12-28T10:00:00Z", "101"},  // Sunday of 2025-W52
           {"2025-12-31T10:00:00Z", "102"},  // Wednesday of 2026-W01
           {"2026-01-02T10:00:00Z", "97"},   // Friday of 2026-W01
           {"2026-01-05T10:00:00Z", "104"},  // Monday of 2026-W02
       }) {
    TradeShape shape = closedTrade("long", "100", exit, "1", closedAt);
    shape.openedAt = "2025-12-20T08:00:00Z";  // a trade closes after it opens
    createTrade(ann.accessToken, tradeBody(shape));
  }
  const auto rows = [&](const std::string& query) {
    return client().get("/analytics/pnl-breakdown?" + query, ann.accessToken).json()["data"];
  };
  // Week labels use the ISO week-year. 31 December 2025 belongs to 2026-W01 because that week
  // holds Thursday 1 January, so W01 sums 2 − 3 = −1 over two trades. Month grouping still puts 31
  // December in 2025-12, which sums 1 + 2 = 3.
  EXPECT_EQ(rows("days=10&group=week"), json({{{"period", "2025-W52"}, {"pnl", 1.0}, {"trades", 1}},
                                              {{"period", "2026-W01"}, {"pnl", -1.0}, {"trades", 2}},
                                              {{"period", "2026-W02"}, {"pnl", 4.0}, {"trades", 1}}}));
  EXPECT_EQ(rows("days=10&group=month"), json({{{"period", "2025-12"}, {"pnl", 3.0}, {"trades", 2}},
                                               {{"period", "2026-01"}, {"pnl", 1.0}, {"trades", 2}}}));
  // days=7 counted back from 6 January reaches only to 31 December, which drops the 28 December
  // trade.
  EXPECT_EQ(rows("days=7&group=day"), json({{{"period", "2025-12-31"}, {"pnl", 2.0}, {"trades", 1}},
                                            {{"period", "2026-01-02"}, {"pnl", -3.0}, {"trades", 1}},
                                            {{"period", "2026-01-05"}, {"pnl", 4.0}, {"trades", 1}}}));
  // from and to are both inclusive: 28 December and 31 December each give a row.
  EXPECT_EQ(rows("group=day&from=2025-12-28&to=2025-12-31").size(), 2u);
  // The week of 6 January starts on Monday the 5th, so only the +4 trade counts.
  EXPECT_EQ(client().get("/analytics/summary", ann.accessToken).json()["weekly_pnl"], "4");
}

// Emotions are looked up by name in the account's own /emotions list, so their ids are whatever
// the service assigned. The expected totals are Fear −30, Calm 4 + 6 = 10 from a long and a short,
// and Greed 10. Rows rank by absolute P&L, so −30 leads, and the tie between Calm and Greed falls
// back to name order. Open trades and trades without an emotion are left out, and an emotion with
// no closed trade gets no row.
TEST_F(AnalyticsTest, EmotionsLargestAbsolutePnlFirstThenName) {
  const TestUser ann = signUp("ann@example.com");
  std::map<std::string, json> emotions;
  for (const auto& emotion : client().get("/emotions", ann.accessToken).json()) emotions[emotion["name"]] = emotion;
  const auto withEmotion = [&](const TradeShape& shape, const std::string& name) {
    json body = tradeBody(shape);
    body["emotion_id"] = emotions[name]["id"];
    return body;
  };
  const std::string greedy = createTrade(
      ann.accessToken, withEmotion(closedTrade("long", "100", "110", "1", "2026-03-02T10:00:00Z"), "Greed"));
  createTrade(ann.accessToken, withEmotion(closedTrade("long", "100", "70", "1", "2026-03-02T10:00:00Z"), "Fear"));
  createTrade(ann.accessToken, withEmotion(closedTrade("long", "100", "104", "1", "2026-03-02T10:00:00Z"), "Calm"));
  createTrade(ann.accessToken, withEmotion(closedTrade("short", "100", "94", "1", "2026-03-03T10:00:00Z"), "Calm"));
  createTrade(ann.accessToken, withEmotion(TradeShape{}, "Bored"));  // open: not counted
  createTrade(ann.accessToken,
              tradeBody(closedTrade("long", "100", "150", "1", "2026-03-03T10:00:00Z")));  // no emotion
  EXPECT_EQ(client().get("/analytics/emotions", ann.accessToken).json(),
            json({{"data",
                   {{{"emotion", "Fear"}, {"pnl", -30.0}, {"color", "#e03e3e"}, {"trades", 1}},
                    {{"emotion", "Calm"}, {"pnl", 10.0}, {"color", "#0f7b6c"}, {"trades", 2}},
                    {{"emotion", "Greed"}, {"pnl", 10.0}, {"color", "#d9730d"}, {"trades", 1}}}}}));

  // Changing a trade's emotion moves its P&L to the new one.
  ASSERT_EQ(client().patch("/trades/" + greedy, {{"emotion_id", emotions["Calm"]["id"]}}, ann.accessToken).status, 200);
  // After the Greed trade moves to Calm, Calm holds 10 + 10 = 20 over three trades. Greed, now
  // with no trades, drops out of the reply.
  EXPECT_EQ(client().get("/analytics/emotions", ann.accessToken).json(),
            json({{"data",
                   {{{"emotion", "Fear"}, {"pnl", -30.0}, {"color", "#e03e3e"}, {"trades", 1}},
                    {{"emotion", "Calm"}, {"pnl", 20.0}, {"color", "#0f7b6c"}, {"trades", 3}}}}}));
}

// The first total must come out as the string "0.3". The USDT/TRY trade makes (33 − 30) × 100 =
// 300 in lira, and its stored pnl is 300 ÷ 33 shown with eight decimals. The summary adds that
// stored value: 0.3 + 9.09090909 = 9.39090909.
TEST_F(AnalyticsTest, TotalsAreExactDecimals) {
  const TestUser ann = signUp("ann@example.com");
  // 0.1 + 0.2 is 0.3 only in exact decimals; 3 × 100 lira at 33 is 9.09090909… dollars.
  createTrade(ann.accessToken, tradeBody(closedTrade("long", "1", "1.1", "1", "2026-03-02T10:00:00Z")));
  createTrade(ann.accessToken, tradeBody(closedTrade("long", "1", "1.2", "1", "2026-03-02T11:00:00Z")));
  EXPECT_EQ(client().get("/analytics/summary", ann.accessToken).json()["total_pnl"], "0.3");
  TradeShape lira = closedTrade("long", "30", "33", "100", "2026-03-02T12:00:00Z");
  lira.symbol = "USDT/TRY";
  const std::string id = createTrade(ann.accessToken, tradeBody(lira));
  EXPECT_EQ(client().get("/trades/" + id, ann.accessToken).json()["pnl"], "9.09090909");
  EXPECT_EQ(client().get("/analytics/summary", ann.accessToken).json()["total_pnl"], "9.39090909");
}

// Stop and target go on legs[0], so the risk per unit is the distance from entry to stop and the
// planned reward is the distance from entry to target. The realised ratio divides the P&L by risk
// × quantity.
json plannedTrade(std::string side, std::string entry, std::string sl, std::string tp, std::string exit,
                  std::string quantity, std::string closedAt) {
  json body = tradeBody(
      closedTrade(std::move(side), std::move(entry), std::move(exit), std::move(quantity), std::move(closedAt)));
  body["legs"][0]["planned_sl"] = std::move(sl);
  body["legs"][0]["planned_tp"] = std::move(tp);
  return body;
}

// With no trades the reply holds an empty data array and no average keys at all. Rows come newest
// close first (3 March, 2 March, 1 March), and ratios show four decimals, so 1 ÷ 3 is 0.3333. The
// averages are (3 + 0.3333 + 3) ÷ 3 = 2.1111 and (2 − 0.7 + 0.3333) ÷ 3 = 0.5444.
TEST_F(AnalyticsTest, PlannedAgainstRealisedRewardToRisk) {
  const TestUser ann = signUp("ann@example.com");
  EXPECT_EQ(client().get("/analytics/planned-vs-actual-rr", ann.accessToken).json(), json({{"data", json::array()}}));
  // Planned 15 ÷ 5 = 3; realised 20 ÷ (5 × 2) = 2.
  createTrade(ann.accessToken, plannedTrade("long", "100", "95", "115", "110", "2", "2026-03-01T10:00:00Z"));
  // Planned 30 ÷ 10 = 3; realised −7 ÷ 10 = −0.7.
  createTrade(ann.accessToken, plannedTrade("short", "200", "210", "170", "207", "1", "2026-03-03T10:00:00Z"));
  // Planned 1 ÷ 3; realised 1 ÷ 3.
  createTrade(ann.accessToken, plannedTrade("long", "100", "97", "101", "101", "1", "2026-03-02T10:00:00Z"));
  // Left out: no plan, a stop at the entry price, still open.
  createTrade(ann.accessToken, tradeBody(closedTrade("long", "100", "110", "1", "2026-03-04T10:00:00Z")));
  // A stop equal to the entry means zero risk, so this trade gives no row instead of a division by
  // zero.
  createTrade(ann.accessToken, plannedTrade("long", "100", "100", "110", "110", "1", "2026-03-04T10:00:00Z"));
  json open = plannedTrade("long", "100", "90", "120", "110", "1", "2026-03-04T10:00:00Z");
  // Removing legs[1], the exit, leaves this trade open.
  open["legs"].erase(1);
  createTrade(ann.accessToken, open);

  EXPECT_EQ(client().get("/analytics/planned-vs-actual-rr", ann.accessToken).json(),
            json({{"data",
                   {{{"symbol", "BTC/USDT"}, {"planned_rr", 3.0}, {"realized_rr", -0.7}},
                    {{"symbol", "BTC/USDT"}, {"planned_rr", 0.3333}, {"realized_rr", 0.3333}},
                    {{"symbol", "BTC/USDT"}, {"planned_rr", 3.0}, {"realized_rr", 2.0}}}},
                  {"avg_planned", 2.1111},
                  {"avg_realized", 0.5444}}));
}

// `limit` keeps only the latest rows; the averages still cover every row, added up
// exactly: each pair of averages below is a tie at the fifth decimal that floating
// point sums round the wrong way.
TEST_F(AnalyticsTest, LimitedRewardToRiskKeepsTheLatestRowsAndTheAverages) {
  const TestUser ann = signUp("ann@example.com");
  // Each planned trade is posted under its own symbol so rows can be told apart, and the lambda
  // returns the new trade's id.
  const auto planned = [&](std::string symbol, std::string side, std::string entry, std::string sl, std::string tp,
                           std::string exit, std::string quantity, std::string closedAt) {
    json body = plannedTrade(std::move(side), std::move(entry), std::move(sl), std::move(tp), std::move(exit),
                             std::move(quantity), std::move(closedAt));
    body["symbol"] = std::move(symbol);
    return createTrade(ann.accessToken, body);
  };
  // Risk 10 a unit: planned 0.0005, realised 0.0006; then planned 0.0006, realised 0.0005.
  planned("ADA/USDT", "long", "100", "90", "100.005", "100.006", "1", "2026-03-01T10:00:00Z");
  // BNB closes after ADA; their ratios are set so the sums of all four rows end in …275 at the
  // sixth decimal.
  planned("BNB/USDT", "long", "100", "90", "100.006", "100.005", "1", "2026-03-03T10:00:00Z");
  // Planned 3, realised 2; planned 3, realised −0.7.
  const std::string eth = planned("ETH/USDT", "long", "100", "95", "115", "110", "2", "2026-03-02T10:00:00Z");
  const std::string sol = planned("SOL/USDT", "short", "200", "210", "170", "207", "1", "2026-03-04T10:00:00Z");
  createTrade(ann.accessToken, tradeBody(closedTrade("long", "100", "110", "1", "2026-03-05T10:00:00Z")));  // no plan
  const auto rr = [&](const std::string& query) {
    const Reply reply = client().get("/analytics/planned-vs-actual-rr" + query, ann.accessToken);
    EXPECT_EQ(reply.status, 200) << query << " " << reply.body;
    return reply.json();
  };
  const auto symbols = [](const json& reply) {
    std::vector<std::string> names;
    for (const auto& row : reply["data"]) names.push_back(row["symbol"]);
    return names;
  };

  // With no limit every row comes back, newest close first: SOL (4 March), BNB, ETH, ADA.
  const json all = rr("");
  EXPECT_EQ(symbols(all), (std::vector<std::string>{"SOL/USDT", "BNB/USDT", "ETH/USDT", "ADA/USDT"}));
  EXPECT_EQ(all["avg_planned"], 1.5003);   // 6.0011 ÷ 4 = 1.500275
  EXPECT_EQ(all["avg_realized"], 0.3253);  // 1.3011 ÷ 4 = 0.325275
  // limit=2 keeps the first two rows of the full list, yet the averages still cover all four rows.
  const json latest = rr("?limit=2");
  EXPECT_EQ(latest["data"], json(std::vector<json>(all["data"].begin(), all["data"].begin() + 2)));
  EXPECT_EQ(latest["avg_planned"], all["avg_planned"]);
  EXPECT_EQ(latest["avg_realized"], all["avg_realized"]);
  // A limit equal to or above the row count returns exactly the unlimited reply.
  for (const std::string query : {"?limit=4", "?limit=1000"}) EXPECT_EQ(rr(query), all) << query;

  // Trashed trades leave both the rows and the averages.
  EXPECT_EQ(client().del("/trades/" + eth, ann.accessToken).status, 204);
  EXPECT_EQ(client().del("/trades/" + sol, ann.accessToken).status, 204);
  // Of the remaining BNB and ADA, limit=1 keeps the later one, BNB. Both averages are 0.0011 ÷ 2 =
  // 0.00055, which rounds half away from zero to 0.0006.
  const json rest = rr("?limit=1");
  EXPECT_EQ(symbols(rest), (std::vector<std::string>{"BNB/USDT"}));
  EXPECT_EQ(rest["avg_planned"], 0.0006);  // 0.0011 ÷ 2 = 0.00055
  EXPECT_EQ(rest["avg_realized"], 0.0006);

  // A stop a hundred-millionth away makes ratios of eleven and more digits.
  planned("XRP/USDT", "long", "100", "99.99999999", "1100", "110", "1", "2026-03-02T10:00:00Z");
  // XRP risks 0.00000001 a unit, so it plans 1000 ÷ 0.00000001 = 1e11 and realises 10 ÷ 0.00000001
  // = 1e9. It closed on 2 March, before BNB, so limit=1 still returns BNB, while the averages take
  // in the new row.
  const json huge = rr("?limit=1");
  EXPECT_EQ(symbols(huge), (std::vector<std::string>{"BNB/USDT"}));
  EXPECT_EQ(huge["avg_planned"], 33333333333.3337);  // 100000000000.0011 ÷ 3
  EXPECT_EQ(huge["avg_realized"], 333333333.3337);   // 1000000000.0011 ÷ 3
  // The unlimited call yields the same planned average, so the limit changes only which rows are
  // returned, not the sum.
  EXPECT_EQ(rr("")["avg_planned"], huge["avg_planned"]);

  // A second account sees none of the first account's trades: an empty array and no average keys.
  const TestUser bob = signUp("bob@example.com");
  EXPECT_EQ(client().get("/analytics/planned-vs-actual-rr?limit=12", bob.accessToken).json(),
            json({{"data", json::array()}}));
}

// 0 and 1001 are refused, and so are a sign, a word, the empty string, a fraction, an exponent,
// trailing letters and a value beyond a 32-bit int. Each refusal names the field limit in its
// first error.
TEST_F(AnalyticsTest, RefusesRewardToRiskLimitsOutsideOneToAThousand) {
  const TestUser ann = signUp("ann@example.com");
  for (const std::string limit : {"0", "1001", "-1", "ten", "", "5.5", "1e2", "12abc", "99999999999"}) {
    const Reply reply = client().get("/analytics/planned-vs-actual-rr?limit=" + limit, ann.accessToken);
    EXPECT_EQ(reply.status, 422) << limit;
    EXPECT_EQ(reply.json()["errors"][0]["field"], "limit") << limit;
  }
}

// Returns nullopt only when neither average key is present, which is the reply shape for zero
// rows. A reply with only one key reads the missing one as 0.0.
std::optional<std::pair<double, double>> rrAverages(const json& reply) {
  if (!reply.contains("avg_planned") && !reply.contains("avg_realized")) return std::nullopt;
  return std::pair(reply.value("avg_planned", 0.0), reply.value("avg_realized", 0.0));
}

// The averages follow every change that adds a trade to them, takes it away or changes
// its ratios, and stay as they are through changes that do none of that.
TEST_F(AnalyticsTest, RewardToRiskAveragesFollowEveryChange) {
  // Each step below applies one change and then checks the row count and the averages. The steps
  // share a, b, c and token, so they must run in the listed order.
  restartAt("2026-03-10T12:00:00Z");
  const TestUser ann = signUp("ann@example.com");
  std::string token = ann.accessToken;
  // A stop 10 below an entry at 100: a target at 100 + 10 × r plans r, an exit at
  // 100 + 10 × r realises r on each unit.
  const auto create = [&](const json& body) { return client().post("/trades", body, token).json(); };
  // These hold the full replies of the created trades, from which later steps take trade ids and
  // leg ids.
  json a, b, c;
  const auto id = [](const json& trade) { return trade["id"].get<std::string>(); };
  // Sends a change to one leg and adds that leg's id from the stored reply. A failed ASSERT ends
  // only this lambda, which is why the loop checks HasFatalFailure.
  const auto patchLeg = [&](const json& trade, int leg, const json& change) {
    json legChange = change;
    legChange["id"] = trade["legs"][leg]["id"];
    ASSERT_EQ(client().patch("/trades/" + id(trade), {{"legs", json::array({legChange})}}, token).status, 200);
  };
  // Each call closes one unit of c with no fees; c holds two units, so the first call leaves it
  // open.
  const auto close = [&](const std::string& price, const std::string& at) {
    const json body = {{"price", price}, {"quantity", "1"}, {"fees", "0"}, {"executed_at", at}};
    ASSERT_EQ(client().post("/trades/" + id(c) + "/close", body, token).status, 200);
  };
  const auto trash = [&](const json& trade) { ASSERT_EQ(client().del("/trades/" + id(trade), token).status, 204); };
  // change labels the step in SCOPED_TRACE, and rows and averages are the state expected after
  // apply runs.
  struct Step {
    const char* change;
    std::function<void()> apply;
    std::size_t rows;
    std::optional<std::pair<double, double>> averages;  // planned, realised
  };
  // With a risk of 10 a unit, a plans 30 ÷ 10 = 3 and realises 2, and b plans 1 and realises −0.5,
  // giving 2 and 0.75. c plans 2 but counts only once fully closed. A target of 150 makes a plan
  // 5: 8 ÷ 3 = 2.6667. An exit of 105 makes b realise 0.5: 4.5 ÷ 3 = 1.5. Without b the averages
  // are 3.5 and 2; without a they are 1.5 and 1.25.
  const std::vector<Step> steps = {
      {"a closed trade with a plan",
       [&] { a = create(plannedTrade("long", "100", "90", "130", "120", "1", "2026-03-02T10:00:00Z")); }, 1,
       std::pair(3.0, 2.0)},
      {"a losing one", [&] { b = create(plannedTrade("long", "100", "90", "110", "95", "1", "2026-03-03T10:00:00Z")); },
       2, std::pair(2.0, 0.75)},
      {"an open trade with a plan",
       [&] {
         json open = plannedTrade("long", "100", "90", "120", "110", "2", "2026-03-04T10:00:00Z");
         open["legs"].erase(1);
         c = create(open);
       },
       2, std::pair(2.0, 0.75)},
      {"closing half of it", [&] { close("110", "2026-03-04T10:00:00Z"); }, 2, std::pair(2.0, 0.75)},
      // (10 + 30) ÷ (10 × 2) = 2.
      {"closing the rest", [&] { close("130", "2026-03-05T10:00:00Z"); }, 3, std::pair(2.0, 1.1667)},
      {"a farther target on the first trade",
       [&] {
         patchLeg(a, 0, {{"planned_tp", "150"}});
       },
       3, std::pair(2.6667, 1.1667)},
      {"a better exit of the losing trade",
       [&] {
         patchLeg(b, 1, {{"price", "105"}});
       },
       3, std::pair(2.6667, 1.5)},
      {"a new title",
       [&] {
         ASSERT_EQ(client().patch("/trades/" + id(a), {{"title", "Breakout"}}, token).status, 200);
       },
       3, std::pair(2.6667, 1.5)},
      {"trashing the second trade", [&] { trash(b); }, 2, std::pair(3.5, 2.0)},
      {"restoring it",
       [&] { ASSERT_EQ(client().post("/trades/" + id(b) + "/restore", json::object(), token).status, 204); }, 3,
       std::pair(2.6667, 1.5)},
      {"trashing the first trade", [&] { trash(a); }, 2, std::pair(1.5, 1.25)},
      {"purging it a month later",
       [&] {
         // After the restart the step signs in again and keeps the new token for later steps. Two
         // rows left in trades show that the trashed trade a is gone from the table itself.
         restartAt("2026-04-10T12:00:00Z");
         token = signIn(ann);
         EXPECT_EQ(database().scalar("SELECT COUNT(*) FROM trades"), 2);
       },
       2, std::pair(1.5, 1.25)},
      {"another time zone",
       [&] {
         // A zone change regroups days, but it must leave the reward-to-risk rows and averages as
         // they were.
         ASSERT_EQ(client().patch("/settings", {{"timezone", "Pacific/Kiritimati"}}, token).status, 200);
       },
       2, std::pair(1.5, 1.25)},
      {"trashing the rest",
       [&] {
         // With no rows left the reply drops both average keys, so rrAverages gives nullopt.
         trash(b);
         trash(c);
       },
       0, std::nullopt},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.change);
    step.apply();
    // Later steps build on earlier trades, so the loop stops at the first fatal failure instead of
    // piling up follow-on failures.
    if (::testing::Test::HasFatalFailure()) return;
    const json reply = client().get("/analytics/planned-vs-actual-rr", token).json();
    EXPECT_EQ(reply["data"].size(), step.rows) << reply;
    EXPECT_EQ(rrAverages(reply), step.averages) << reply;
  }
}

// A journal of the previous release holds no R:R totals: migrating it adds them up
// from the stored trades, exactly, and the replies stay as they were.
TEST_F(AnalyticsTest, MigratedJournalsAnswerTheSameRewardToRiskAverages) {
  // Every trade here is a long from 100 with quantity 1; a trashed one is deleted right after it
  // is created.
  struct Planned {
    std::string sl, tp, exit;
    bool trashed = false;
  };
  struct Case {
    std::string email;
    std::vector<Planned> trades;  // long, entry 100, quantity 1
    std::size_t rows;
    std::optional<std::pair<double, double>> averages;  // planned, realised
  };
  // Nine trades plan (101 − 100) ÷ 10 = 0.1 and realise (99 − 100) ÷ 10 = −0.1. The tenth plans
  // 0.1005 and realises −0.1005.
  std::vector<Planned> tenths(9, Planned{"90", "101", "99"});
  tenths.push_back({"90", "101.005", "98.995"});
  const std::vector<Case> cases = {
      // Nine of 0.1 and one of 0.1005: 1.0005 ÷ 10 = 0.10005, half away from zero.
      {"tenths@example.com", tenths, 10, std::pair(0.1001, -0.1001)},
      // A stop three hundred-millionths away: 333333333333.3333 twice, and 0.0001 once;
      // added up in floating point they make each average 0.0001 too large.
      {"huge@example.com",
       {{"99.99999997", "10100", "10100"}, {"99.99999997", "10100", "10100"}, {"90", "100.001", "100.001"}},
       3,
       std::pair(222222222222.2222, 222222222222.2222)},
      // 3.3333 ÷ 2 and −0.3667 ÷ 2, both half away from zero; the trashed trade and the
      // one without a stop distance stay out.
      {"mixed@example.com",
       {{"90", "130", "93"}, {"97", "101", "101"}, {"90", "200", "200", true}, {"100", "110", "110"}},
       2,
       std::pair(1.6667, -0.1834)},
      {"none@example.com", {{"90", "130", "120", true}, {"100", "110", "110"}}, 0, std::nullopt},
  };
  std::vector<std::string> tokens;
  std::vector<json> before;
  const auto rr = [&](const std::string& token) {
    const Reply reply = client().get("/analytics/planned-vs-actual-rr", token);
    EXPECT_EQ(reply.status, 200) << reply.body;
    return reply.json();
  };
  // Each account creates, and where marked trashes, its trades under the current schema and
  // records the full reply. tokens and before follow the order of cases for the comparison after
  // the restart.
  for (const Case& account : cases) {
    tokens.push_back(signUp(account.email).accessToken);
    for (const Planned& trade : account.trades) {
      const std::string id = createTrade(
          tokens.back(), plannedTrade("long", "100", trade.sl, trade.tp, trade.exit, "1", "2026-03-02T10:00:00Z"));
      if (trade.trashed) {
        EXPECT_EQ(client().del("/trades/" + id, tokens.back()).status, 204);
      }
    }
    before.push_back(rr(tokens.back()));
    EXPECT_EQ(before.back()["data"].size(), account.rows) << account.email;
    EXPECT_EQ(rrAverages(before.back()), account.averages) << account.email;
  }

  // The server is stopped before the schema is rewound, and the database session's block closes
  // before the server starts again.
  stopServer();
  {
    // Back to the previous release's schema: without the totals and their migration
    // (nor the later ones).
    const auto session = database().connect();
    // The helpers and the two statements remove the tables, indexes and migration records numbered
    // 5 and up. The database is left as if those migrations had never run.
    dropFilteredListIndex(*session);
    dropTagOrderIndex(*session);
    dropListIndexes(*session);
    dropMonthAnalytics(*session);
    dropSpentRefreshTokens(*session);
    dropImportSources(*session);
    dropDayAnalytics(*session);
    *session << "DROP TABLE trade_rr_totals";
    *session << "DELETE FROM schema_migrations WHERE version >= 5";
  }
  // After the restart each account must get exactly the reply it got before. The totals rebuilt
  // from stored trades must therefore equal those kept while the trades were written.
  startServer(extraArguments());
  for (std::size_t i = 0; i < cases.size(); ++i) EXPECT_EQ(rr(tokens[i]), before[i]) << cases[i].email;
}

// The running day totals follow every kind of change of a trade, and equal what a
// recount from the trades (forced by a zone change there and back) gives.
TEST_F(AnalyticsTest, DayTotalsFollowEveryChangeAndMatchARecount) {
  // Trade a makes +10 on 2 March.
  const TestUser ann = signUp("ann@example.com");
  const json a =
      client()
          .post("/trades", tradeBody(closedTrade("long", "100", "110", "1", "2026-03-02T10:00:00Z")), ann.accessToken)
          .json();
  // b starts with two units and no exit price or close time; two one-unit closes finish it.
  TradeShape twoUnits = closedTrade("long", "100", "", "2", "");
  const std::string b = createTrade(ann.accessToken, tradeBody(twoUnits));
  const auto close = [&](const std::string& price, const std::string& at) {
    const json body = {{"price", price}, {"quantity", "1"}, {"fees", "0"}, {"executed_at", at}};
    return client().post("/trades/" + b + "/close", body, ann.accessToken).status;
  };
  ASSERT_EQ(close("120", "2026-03-03T10:00:00Z"), 200);  // still open: counts nowhere yet
  // 20 − 10 = +10 lands on 4 March, the day of the last close, not the first.
  ASSERT_EQ(close("90", "2026-03-04T10:00:00Z"), 200);   // closed on 4 March: +20 − 10
  // Lowering a's exit leg to 105 moves 2 March from +10 to +5.
  const json lowerExit = {{"legs", json::array({{{"id", a["legs"][1]["id"]}, {"price", "105"}}})}};
  ASSERT_EQ(client().patch("/trades/" + a["id"].get<std::string>(), lowerExit, ann.accessToken).status, 200);
  // c would add +10 on 4 March. It is trashed, restored and trashed again, and it must end up
  // counted nowhere.
  const std::string c =
      createTrade(ann.accessToken, tradeBody(closedTrade("short", "100", "90", "1", "2026-03-04T11:00:00Z")));
  ASSERT_EQ(client().del("/trades/" + c, ann.accessToken).status, 204);
  // The restore is sent raw with no body at all, rather than an empty JSON object, and must still
  // answer 204.
  ASSERT_EQ(client()
                .send("POST", "/api/v1/trades/" + c + "/restore", "", {{"Authorization", "Bearer " + ann.accessToken}})
                .status,
            204);
  ASSERT_EQ(client().del("/trades/" + c, ann.accessToken).status, 204);

  const json expected = {{{"period", "2026-03-02"}, {"pnl", 5.0}, {"trades", 1}},
                         {{"period", "2026-03-04"}, {"pnl", 10.0}, {"trades", 1}}};
  const std::string days = "/analytics/pnl-breakdown?group=day&from=2026-03-01&to=2026-03-05";
  EXPECT_EQ(client().get(days, ann.accessToken).json()["data"], expected);
  // Both zone changes must succeed, and the rows read after going there and back must match the
  // running totals read before.
  for (const char* zone : {"Pacific/Kiritimati", "UTC"})
    ASSERT_EQ(client().patch("/settings", {{"timezone", zone}}, ann.accessToken).status, 200);
  EXPECT_EQ(client().get(days, ann.accessToken).json()["data"], expected);
  // all_trades is 2, so the trashed c is left out even of the count of all trades.
  const json summary = client().get("/analytics/summary", ann.accessToken).json();
  EXPECT_EQ(summary["total_pnl"], "15");
  EXPECT_EQ(summary["total_trades"], 2);
  EXPECT_EQ(summary["all_trades"], 2);
}

}  // namespace
}  // namespace keldran::testing
