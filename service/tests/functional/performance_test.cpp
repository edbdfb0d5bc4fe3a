// Performance figures and breakdowns of closed trades, read from the per-day analytics
// the trade ledger keeps, checked against journals worked out by hand.
#include <soci/soci.h>

#include <functional>

#include "support/trade_test.h"

namespace keldran::testing {
namespace {

using nlohmann::json;

// One closed trade: its side, symbol, entry, exit and quantity, when it opened and
// closed, and its planned stop if any.
struct Closed {
  // Never sent to the service: closedBody reads every field except this one, which only labels the
  // case for the reader.
  std::string pnlNote;  // what it makes, for the reader
  std::string side = "long";
  std::string entry = "100";
  std::string exit;
  std::string quantity = "1";
  std::string openedAt;
  std::string closedAt;
  // Empty means no planned stop, so closedBody adds no planned_sl and the trade gets no
  // R-multiple.
  std::string stop;
  std::string symbol = "BTC/USDT";
};

// Copies the fields into a TradeShape and lets tradeBody build the request. A set stop is written
// as planned_sl on the first leg only.
json closedBody(const Closed& c) {
  TradeShape shape;
  shape.side = c.side;
  shape.symbol = c.symbol;
  shape.entryPrice = c.entry;
  shape.exitPrice = c.exit;
  shape.quantity = c.quantity;
  shape.openedAt = c.openedAt;
  shape.closedAt = c.closedAt;
  json body = tradeBody(shape);
  if (!c.stop.empty()) body["legs"][0]["planned_sl"] = c.stop;
  return body;
}

// Trades one a day from 2 March 2026, each held an hour, with the given P&L on 1 unit
// bought at 100 (the exit is written with six places, as a trader may type it).
std::vector<Closed> daily(const std::vector<std::string>& pnls) {
  std::vector<Closed> trades;
  for (std::size_t i = 0; i < pnls.size(); ++i) {
    // Day numbers are zero-padded to two digits: index 0 gives day 02 and index 8 gives day 10.
    const std::string day = "2026-03-" + std::string(i + 2 < 10 ? "0" : "") + std::to_string(i + 2);
    // std::to_string prints six decimals, so a P&L of "-7.25" gives the exit "92.750000" and "10"
    // gives "110.000000".
    const std::string exit = std::to_string(100 + std::stod(pnls[i]));
    // The braces fill Closed in field order: note, side, entry, exit, quantity, open time, close
    // time, stop, symbol.
    trades.push_back({pnls[i], "long", "100", exit, "1", day + "T09:00:00Z", day + "T10:00:00Z", "", "BTC/USDT"});
  }
  return trades;
}

using Groups = std::vector<std::pair<json, json>>;

// Adds helpers for reading JSON replies, creating accounts and journalling trades through the
// fixture's client.
class PerformanceTest : public TradeTest {
 protected:
  // A status other than 200 is recorded as a failure, but the parsed body is still returned so the
  // test can go on comparing.
  json get(const std::string& path, const std::string& token) {
    const Reply reply = client().get(path, token);
    EXPECT_EQ(reply.status, 200) << path << " " << reply.body;
    return reply.json();
  }

  // The email is built from the name, so accounts within one test need distinct names. A non-empty
  // capital becomes the starting capital that drawdown percentages are measured against.
  std::string account(const std::string& name, const std::string& capital = "") {
    const TestUser user = signUp(name + "@example.com");
    if (!capital.empty()) {
      EXPECT_EQ(client().patch("/settings", {{"starting_capital", capital}}, user.accessToken).status, 200);
    }
    return user.accessToken;
  }

  // Creates the trades one by one in the given order and returns their ids in that same order.
  std::vector<std::string> journal(const std::string& token, const std::vector<Closed>& trades) {
    std::vector<std::string> ids;
    ids.reserve(trades.size());
    for (const auto& trade : trades) ids.push_back(createTrade(token, closedBody(trade)));
    return ids;
  }
};

// Only the keys of `expected` are compared.
void expectFigures(const json& actual, const json& expected, const std::string& name) {
  // Keys of actual that are absent from expected are never looked at, so each case lists only the
  // figures it is about.
  for (const auto& [key, value] : expected.items()) {
    EXPECT_EQ(actual[key], value) << name << ": " << key;
  }
}

// In allwins, 35 over 3 trades gives an expectancy of 11.66666667, and with no loss the profit
// factor and average loss are null. A breakeven counts in the win rate's denominator (3 wins of 8
// is 37.5) and ends a streak, so in breakevens the last win alone gives a current streak of 1.
// Losing streaks are negative. In alllosses nothing was ever won, so the drawdown percent is 15 of
// 100.
TEST_F(PerformanceTest, SmallJournalsGiveTheFiguresWorkedOutByHand) {
  // Each case pairs a name, also used for its account, with its trades and the figures they must
  // give.
  const struct {
    std::string name;
    std::vector<Closed> trades;
    json expected;
  } cases[] = {
      {"allwins",
       daily({"10", "20", "5"}),
       {{"trades", 3},
        {"wins", 3},
        {"losses", 0},
        {"win_rate", 100.0},
        {"net_pnl", "35"},
        {"gross_loss", "0"},
        {"profit_factor", nullptr},
        {"avg_loss", nullptr},
        {"expectancy", "11.66666667"},
        {"max_drawdown", "0"},
        {"max_drawdown_percent", 0.0},
        {"longest_win_streak", 3},
        {"current_streak", 3},
        {"avg_hold_seconds", 3600},
        {"avg_hold_seconds_loss", nullptr},
        {"r_trades", 0},
        {"avg_r", nullptr},
        {"total_r", 0.0}}},
      {"alllosses",
       daily({"-10", "-5"}),
       {{"net_pnl", "-15"},
        {"gross_loss", "15"},
        {"profit_factor", 0.0},
        {"avg_loss", "-7.5"},
        {"largest_loss", "-10"},
        {"largest_win", nullptr},
        {"max_drawdown", "15"},
        {"max_drawdown_percent", 15.0},
        {"longest_loss_streak", 2},
        {"current_streak", -2}}},
      // Running total 1 2 2 1 0 −1 −1 1: a fall of 3 from 2, so 3 of 102.
      {"breakevens",
       daily({"1", "1", "0", "-1", "-1", "-1", "0", "2"}),
       {{"wins", 3},
        {"losses", 3},
        {"breakeven", 2},
        {"win_rate", 37.5},
        {"profit_factor", 1.3333},
        {"payoff_ratio", 1.3333},
        {"max_drawdown", "3"},
        {"max_drawdown_percent", 2.9412},
        {"longest_win_streak", 2},
        {"longest_loss_streak", 3},
        {"current_streak", 1}}},
      {"onetrade",
       daily({"-7.25"}),
       {{"trades", 1}, {"expectancy", "-7.25"}, {"largest_loss", "-7.25"}, {"current_streak", -1}}},
      // Running total 5 2 −2 8 6: the fall from 5 to −2 is 7 of 105.
      {"recovers",
       daily({"5", "-3", "-4", "10", "-2"}),
       {{"net_pnl", "6"},
        {"max_drawdown", "7"},
        {"max_drawdown_percent", 6.6667},
        {"payoff_ratio", 2.5},
        {"longest_loss_streak", 2},
        {"current_streak", -1}}},
  };
  // Each case journals into a fresh account with capital 100, so no case sees another case's
  // trades.
  for (const auto& c : cases) {
    const std::string token = account(c.name, "100");
    journal(token, c.trades);
    expectFigures(get("/analytics/performance", token), c.expected, c.name);
  }
}

TEST_F(PerformanceTest, RMultiplesComeFromTheStopAndAreConvertedLikeThePnl) {
  const std::string token = account("ray");
  // Risk 5 × 2 = 10 for +20: 2R. No stop: no R. Risk 4 for −2: −0.5R.
  // USDT/TRY: P&L 300 lira ÷ 33 = 9.09090909 dollars; risk 300 lira ÷ 27; 27 ÷ 33 = 0.8182R.
  const std::vector<Closed> trades = {
      {"+20", "long", "100", "110", "2", "2026-03-02T09:00:00Z", "2026-03-02T10:00:00Z", "95", "BTC/USDT"},
      {"+5", "long", "100", "105", "1", "2026-03-03T09:00:00Z", "2026-03-03T10:00:00Z", "", "BTC/USDT"},
      {"-2", "short", "100", "102", "1", "2026-03-04T09:00:00Z", "2026-03-04T10:00:00Z", "104", "BTC/USDT"},
      {"+9.09", "long", "30", "33", "100", "2026-03-05T09:00:00Z", "2026-03-05T10:00:00Z", "27", "USDT/TRY"},
  };
  // The ids come back in the order of trades, which is the order of expectedR.
  const auto ids = journal(token, trades);
  // A trade without a stop reports r_multiple as null, not 0.
  const json expectedR[] = {2.0, nullptr, -0.5, 0.8182};
  for (std::size_t i = 0; i < ids.size(); ++i)
    EXPECT_EQ(get("/trades/" + ids[i], token)["r_multiple"], expectedR[i]) << i;
  const json list = get("/trades", token);
  for (const json& item : list["data"]) {
    // The list may return trades in any order, so each item is matched back to its trade by id.
    const auto at = std::find(ids.begin(), ids.end(), item["id"].get<std::string>()) - ids.begin();
    EXPECT_EQ(item["r_multiple"], expectedR[at]) << at;
  }
  // Net P&L counts all four trades: 20 + 5 − 2 + 9.09090909 = 32.09090909. The R figures count
  // only the three trades with a stop: 2 − 0.5 + 0.8182 = 2.3182 in total, and 2.3182 ÷ 3 = 0.7727
  // on average.
  expectFigures(get("/analytics/performance", token),
                {{"net_pnl", "32.09090909"}, {"r_trades", 3}, {"total_r", 2.3182}, {"avg_r", 0.7727}}, "r");

  // Moving the stop of the first trade to 90 halves its risk-adjusted result.
  const json trade = get("/trades/" + ids[0], token);
  // The patch names the first leg by id and changes only its planned stop. A stop at 90 is a risk
  // of 10 × 2 = 20 for the same +20.
  const json patch = {{"legs", json::array({{{"id", trade["legs"][0]["id"]}, {"planned_sl", "90"}}})}};
  ASSERT_EQ(client().patch("/trades/" + ids[0], patch, token).status, 200);
  EXPECT_EQ(get("/trades/" + ids[0], token)["r_multiple"], 1.0);
  // total_r falls by the 1R the first trade lost: 2.3182 − 1 = 1.3182.
  expectFigures(get("/analytics/performance", token), {{"total_r", 1.3182}}, "after the stop moved");
}

// Day filters go by the local day a trade closes, while hour and weekday keys go by the local time
// it opens. For example, the third trade opens at 03:30 and closes at 23:59, and is keyed to hour
// 3.
TEST_F(PerformanceTest, DaysWeekdaysAndHoursAreTheAccountsAcrossADaylightSavingChange) {
  const std::string token = account("nyc");
  ASSERT_EQ(client().patch("/settings", {{"timezone", "America/New_York"}}, token).status, 200);
  // New York moves from UTC−5 to UTC−4 at 07:00 UTC on Sunday 8 March 2026.
  journal(token, {
                     // opens Sat 23:30 EST, closes Sat 23:59 EST: 7 March
                     {"+1", "long", "100", "101", "1", "2026-03-08T04:30:00Z", "2026-03-08T04:59:00Z", "", "BTC/USDT"},
                     // opens Sun 01:30 EST, closes Sun 01:45 EST: 8 March
                     {"+2", "long", "100", "102", "1", "2026-03-08T06:30:00Z", "2026-03-08T06:45:00Z", "", "BTC/USDT"},
                     // opens Sun 03:30 EDT, closes Sun 23:59 EDT: 8 March
                     {"-4", "long", "100", "96", "1", "2026-03-08T07:30:00Z", "2026-03-09T03:59:00Z", "", "BTC/USDT"},
                     // opens and closes Mon 00:30 EDT: 9 March
                     {"+8", "long", "100", "108", "1", "2026-03-09T04:30:00Z", "2026-03-09T04:40:00Z", "", "BTC/USDT"},
                 });
  // The local Sunday holds the +2 and the −4 trades. Net P&L is −2, and the running total falls
  // from 2 to −2, a drawdown of 4.
  expectFigures(get("/analytics/performance?from=2026-03-08&to=2026-03-08", token),
                {{"trades", 2}, {"net_pnl", "-2"}, {"max_drawdown", "4"}, {"current_streak", -1}}, "8 March");
  // Each side of the Sunday holds a single trade: the Saturday win of 1 before it and the Monday
  // win of 8 after it.
  expectFigures(get("/analytics/performance?to=2026-03-07", token), {{"trades", 1}, {"net_pnl", "1"}}, "until 7 March");
  expectFigures(get("/analytics/performance?from=2026-03-09", token), {{"trades", 1}, {"net_pnl", "8"}},
                "from 9 March");

  // Returns each group's key with its trade count, in the reply's order, which is highest P&L
  // first.
  const auto keysOf = [&](const std::string& by) {
    std::vector<std::pair<json, long long>> rows;
    const json reply = get("/analytics/breakdown?by=" + by, token);
    for (const json& row : reply["data"]) rows.emplace_back(row["key"], row["trades"].get<long long>());
    return rows;
  };
  using Rows = std::vector<std::pair<json, long long>>;
  // Hour keys are strings in local opening time. The order is by P&L, not numeric, so "23" comes
  // before "3".
  EXPECT_EQ(keysOf("hour"), (Rows{{"0", 1}, {"1", 1}, {"23", 1}, {"3", 1}}));  // by P&L: 8, 2, 1, −4
  // Weekday keys run from 1 for Monday to 7 for Sunday: the Saturday trade is keyed 6 and the two
  // Sunday trades 7.
  EXPECT_EQ(keysOf("weekday"), (Rows{{"1", 1}, {"6", 1}, {"7", 2}}));          // 8, 1, 2 − 4
  // Holds of 29, 15 and 10 minutes share one bucket. The third trade's hold of 20 hours 29 minutes
  // falls in the other.
  EXPECT_EQ(keysOf("hold_time"), (Rows{{"5m_to_1h", 3}, {"4h_to_1d", 1}}));

  // The same instants read in Istanbul (UTC+3): the hours move and so do the days.
  ASSERT_EQ(client().patch("/settings", {{"timezone", "Europe/Istanbul"}}, token).status, 200);
  // At UTC+3 the first and last trades both open at 07:30 local (04:30 UTC), the second at 09:30
  // and the third at 10:30.
  EXPECT_EQ(keysOf("hour"), (Rows{{"7", 2}, {"9", 1}, {"10", 1}}));  // 1 + 8, 2, −4
  // In Istanbul the third trade closes after local midnight, so the same filtered day now holds
  // only the first two trades: 1 + 2 = 3.
  expectFigures(get("/analytics/performance?from=2026-03-08&to=2026-03-08", token), {{"trades", 2}, {"net_pnl", "3"}},
                "8 March in Istanbul");
}

// A journal of three closed trades and an open one, tagged and named every way a
// breakdown groups them.
class BreakdownTest : public PerformanceTest {
 protected:
  // Returns early when the base setup skipped the test, so a skipped test sends no requests.
  void SetUp() override {
    PerformanceTest::SetUp();
    if (IsSkipped()) return;
    token_ = account("bea");
    // Tag ids are taken from the create replies. The cases below expect these names back as group
    // keys.
    retest_ = client().post("/tags", {{"name", "Retest"}}, token_).json()["id"];
    news_ = client().post("/tags", {{"name", "News"}}, token_).json()["id"];
    const json strategies = client().get("/strategies", token_).json();
    const json emotions = client().get("/emotions", token_).json();
    // Picks by position from the lists the server returns for the new account. The cases expect
    // strategy 0 to be named Breakout, and emotions 0 and 3 to be Calm and Fear.
    breakout_ = strategies[0]["id"];
    calm_ = emotions[0]["id"];
    fear_ = emotions[3]["id"];
    // A stop at 90 below an entry of 100 is a risk of 10 for +30, so 3R. This is the journal's
    // only R-multiple, on a two-minute hold.
    json btc = closedBody(
        {"+30", "long", "100", "130", "1", "2026-03-02T09:00:00Z", "2026-03-02T09:02:00Z", "90", "BTC/USDT"});
    btc["strategy_id"] = breakout_;
    btc["tag_ids"] = json::array({retest_, news_});
    btc["emotion_id"] = calm_;
    // Side sell with an exit above the entry makes a −10 short. Its symbol, market type and
    // exchange are overwritten after closedBody, which gives it a group of its own in each of
    // those breakdowns.
    json eth =
        closedBody({"-10", "sell", "100", "110", "1", "2026-03-03T09:00:00Z", "2026-03-03T15:00:00Z", "", "BTC/USDT"});
    eth["symbol"] = "ETH/USDT";
    eth["market_type"] = "spot";
    eth["exchange"] = "Kraken";
    eth["strategy_id"] = breakout_;
    eth["tag_ids"] = json::array({retest_});
    // Side buy groups with long. It opens on a Wednesday, closes two days later, and has no
    // strategy or tags.
    json plain =
        closedBody({"+5", "buy", "100", "105", "1", "2026-03-04T09:00:00Z", "2026-03-06T09:00:00Z", "", "BTC/USDT"});
    plain["emotion_id"] = fear_;
    btc_ = createTrade(token_, btc);
    eth_ = createTrade(token_, eth);
    plain_ = createTrade(token_, plain);
    // Built by tradeBody with no exit, so the trade stays open and no breakdown or figure counts
    // it until it is closed.
    TradeShape open;
    open.symbol = "ETH/USDT";
    open_ = createTrade(token_, tradeBody(open));
  }

  // Each group's key with its P&L, in the reply's order.
  std::vector<std::pair<json, json>> groups(const std::string& by) {
    std::vector<std::pair<json, json>> rows;
    const json reply = get("/analytics/breakdown?by=" + by, token_);
    for (const json& row : reply["data"]) rows.emplace_back(row["key"], row["pnl"]);
    return rows;
  }

  // Ids of the created tags, the picked strategy and emotions, and the four trades, as strings.
  std::string token_, retest_, news_, breakout_, calm_, fear_, btc_, eth_, plain_, open_;
};

// Groups sort by P&L, highest first, and the null key of trades without a value is sorted among
// them by its own P&L. A trade counts in every tag it carries, so the +30 adds to both News and
// Retest, and Retest holds 30 − 10 = 20.
TEST_F(BreakdownTest, EveryKeyGroupsTheClosedTradesHighestPnlFirst) {
  // BTC/USDT holds the +30 and the +5. With no loss its profit factor is null, and its avg_r of 3
  // comes from the one trade with a stop.
  EXPECT_EQ(get("/analytics/breakdown?by=symbol", token_), json({{"data",
                                                                  {{{"key", "BTC/USDT"},
                                                                    {"trades", 2},
                                                                    {"wins", 2},
                                                                    {"win_rate", 100.0},
                                                                    {"pnl", "35"},
                                                                    {"avg_pnl", "17.5"},
                                                                    {"profit_factor", nullptr},
                                                                    {"avg_r", 3.0}},
                                                                   {{"key", "ETH/USDT"},
                                                                    {"trades", 1},
                                                                    {"wins", 0},
                                                                    {"win_rate", 0.0},
                                                                    {"pnl", "-10"},
                                                                    {"avg_pnl", "-10"},
                                                                    {"profit_factor", 0.0},
                                                                    {"avg_r", nullptr}}}}}));
  // Weekday keys come from the opening day: the +5 opens on weekday 3 and closes on 5, and is
  // keyed 3. The hold buckets come from 2 minutes, 6 hours and 2 days.
  const struct {
    std::string by;
    Groups expected;
  } cases[] = {
      {"strategy", {{"Breakout", "20"}, {nullptr, "5"}}},
      {"tag", {{"News", "30"}, {"Retest", "20"}, {nullptr, "5"}}},
      {"emotion", {{"Calm", "30"}, {"Fear", "5"}, {nullptr, "-10"}}},
      {"side", {{"long", "35"}, {"short", "-10"}}},
      {"market_type", {{"futures", "35"}, {"spot", "-10"}}},
      {"exchange", {{"Binance", "35"}, {"Kraken", "-10"}}},
      {"weekday", {{"1", "30"}, {"3", "5"}, {"2", "-10"}}},
      {"hour", {{"9", "25"}}},
      {"hold_time", {{"under_5m", "30"}, {"1d_to_1w", "5"}, {"4h_to_1d", "-10"}}},
  };
  for (const auto& c : cases) EXPECT_EQ(groups(c.by), c.expected) << c.by;
  // Breakout holds the +30 and the −10, a profit factor of 30 ÷ 10 = 3.
  EXPECT_EQ(get("/analytics/breakdown?by=strategy", token_)["data"][0]["profit_factor"], 3.0);
  // The range leaves out the +30, which closes the day before, and the +5, which closes the day
  // after, although the +5 opens inside the range. So dates filter by closing day.
  EXPECT_EQ(get("/analytics/breakdown?by=symbol&from=2026-03-03&to=2026-03-05", token_)["data"],
            json::array({{{"key", "ETH/USDT"},
                          {"trades", 1},
                          {"wins", 0},
                          {"win_rate", 0.0},
                          {"pnl", "-10"},
                          {"avg_pnl", "-10"},
                          {"profit_factor", 0.0},
                          {"avg_r", nullptr}}}));
}

TEST_F(BreakdownTest, GroupsAndFiguresFollowEditsDeletionsRestoresAndClosings) {
  // clear_strategy_id removes the strategy and an empty array removes every tag, so the −10 joins
  // the +5 under the null key: −5.
  const json untagged = {{"clear_strategy_id", true}, {"tag_ids", json::array()}};
  ASSERT_EQ(client().patch("/trades/" + eth_, untagged, token_).status, 200);
  EXPECT_EQ(groups("strategy"), (Groups{{"Breakout", "30"}, {nullptr, "-5"}}));
  EXPECT_EQ(groups("tag"), (Groups{{"News", "30"}, {"Retest", "30"}, {nullptr, "-5"}}));
  // Deleting the +30 empties both tags. The −10 then the +5 give net −5 and a fall of 10 from 0,
  // and no trade with a stop is left.
  ASSERT_EQ(client().del("/trades/" + btc_, token_).status, 204);
  EXPECT_EQ(groups("tag"), (Groups{{nullptr, "-5"}}));
  expectFigures(get("/analytics/performance", token_),
                {{"trades", 2}, {"net_pnl", "-5"}, {"max_drawdown", "10"}, {"r_trades", 0}}, "deleted");
  // Restore brings the +30 back. Closing the open trade at 90 then gives −10, so ETH/USDT holds
  // −10 − 10 = −20.
  ASSERT_EQ(client().post("/trades/" + btc_ + "/restore", json::object(), token_).status, 204);
  const json close = {{"price", "90"}, {"quantity", "1"}, {"fees", "0"}, {"executed_at", "2026-03-07T10:00:00Z"}};
  ASSERT_EQ(client().post("/trades/" + open_ + "/close", close, token_).status, 200);
  EXPECT_EQ(groups("symbol"), (Groups{{"BTC/USDT", "35"}, {"ETH/USDT", "-20"}}));
  // +30, −10, +5, −10 in closing order: running 30, 20, 25, 15, a fall of 15 from 30.
  expectFigures(get("/analytics/performance", token_),
                {{"trades", 4}, {"net_pnl", "15"}, {"max_drawdown", "15"}, {"current_streak", -1}, {"r_trades", 1}},
                "restored and closed");
  // A new exit price on the same day moves the figures and no group.
  const json closed = get("/trades/" + open_, token_);
  // legs[1] is the exit leg that the close added. Moving its price to 125 turns the −10 into +25
  // without changing its closing day.
  const json higher = {{"legs", json::array({{{"id", closed["legs"][1]["id"]}, {"price", "125"}}})}};
  ASSERT_EQ(client().patch("/trades/" + open_, higher, token_).status, 200);
  // ETH/USDT becomes −10 + 25 = 15 and net P&L 30 − 10 + 5 + 25 = 50, and the last two trades in
  // closing order are now wins.
  EXPECT_EQ(groups("symbol"), (Groups{{"BTC/USDT", "35"}, {"ETH/USDT", "15"}}));
  expectFigures(get("/analytics/performance", token_), {{"net_pnl", "50"}, {"current_streak", 2}}, "higher exit");
}

// Each refusal is a 422 whose first error names the query field. The field is by when it is
// missing or unknown, from for month 13, and to for a word or for a date before from.
TEST_F(BreakdownTest, RefusesUnknownKeysAndDatesNamingTheKey) {
  const struct {
    std::string query;
    std::string field;
  } cases[] = {
      {"/analytics/breakdown", "by"},
      {"/analytics/breakdown?by=colour", "by"},
      {"/analytics/breakdown?by=symbol&from=2026-13-01", "from"},
      {"/analytics/performance?to=yesterday", "to"},
      {"/analytics/performance?from=2026-03-05&to=2026-03-04", "to"},
  };
  for (const auto& c : cases) {
    const Reply reply = client().get(c.query, token_);
    EXPECT_EQ(reply.status, 422) << c.query;
    EXPECT_EQ(reply.json()["errors"][0]["field"], c.field) << c.query;
  }
}

// Whole months are read from month totals and the days around them from day totals;
// each kind of change must move both alike, and a recount from the trades must find
// what the changes left.
TEST_F(PerformanceTest, MonthTotalsFollowEveryKindOfChange) {
  // The account is set to UTC so the times written in the trades fall on the same local days.
  const std::string token = account("mia");
  ASSERT_EQ(client().patch("/settings", {{"timezone", "UTC"}}, token).status, 200);
  // +10 on 31 January (1 February in UTC+14), −20 on 10 February, +5 on 10 March, and an open trade.
  const auto ids = journal(
      token, {{"+10", "long", "100", "110", "1", "2026-01-31T10:00:00Z", "2026-01-31T12:00:00Z", "", "BTC/USDT"},
              {"-20", "long", "100", "80", "1", "2026-02-10T09:00:00Z", "2026-02-10T10:00:00Z", "", "BTC/USDT"},
              {"+5", "long", "100", "105", "1", "2026-03-10T09:00:00Z", "2026-03-10T10:00:00Z", "", "SOL/USDT"}});
  // ids[0] is the +10, which only the time zone step moves. b is the loss and c is the March win.
  const std::string& b = ids[1];
  const std::string& c = ids[2];
  TradeShape openShape;
  openShape.symbol = "ETH/USDT";
  openShape.openedAt = "2026-02-20T09:00:00Z";
  // Stays open until the third step closes it at 97, for −3.
  const std::string d = createTrade(token, tradeBody(openShape));
  const std::string february = "from=2026-02-01&to=2026-02-28";
  // Returns the symbol groups with their P&L for a query appended to the breakdown path, in the
  // reply's order.
  const auto groupsOf = [&](const std::string& query) {
    Groups rows;
    const json reply = get("/analytics/breakdown?by=symbol&" + query, token);
    for (const json& row : reply["data"]) rows.emplace_back(row["key"], row["pnl"]);
    return rows;
  };
  // The import body holds one closed +7 that closes in February, after the open trade's close.
  const json importE = {{"trades", json::array({closedBody({"+7", "long", "100", "107", "1", "2026-02-27T09:00:00Z",
                                                            "2026-02-27T10:00:00Z", "", "BTC/USDT"})})}};
  // Each step changes the journal and then gives the figures for the open period and for February,
  // and the symbol groups of each. Streaks follow closing order: as created +10, −20, +5 (current
  // 1); with the loss moved to March +10, +5, −20; with the open trade closed +10, −3, +5, −20;
  // without the March win +10, −3, −20 (current −2); after the import +10, −3, +7, +5, −20 (net
  // −1, and BTC/USDT 10 − 20 + 7 = −3).
  const struct {
    std::string change;
    std::function<void()> make;
    json whole;     // the open period: months only
    json february;  // one whole month
    Groups symbols, februarySymbols;
  } steps[] = {
      {"as created",
       [] {},
       {{"trades", 3}, {"net_pnl", "-5"}, {"current_streak", 1}, {"longest_win_streak", 1}},
       {{"trades", 1}, {"net_pnl", "-20"}},
       {{"SOL/USDT", "5"}, {"BTC/USDT", "-10"}},
       {{"BTC/USDT", "-20"}}},
      {"the loss closes in March instead",
       [&] {
         // legs[1] is the exit leg. Only its execution time changes, so the P&L stays −20 while
         // its month moves, which leaves February with no trades and net 0.
         const json legs = get("/trades/" + b, token)["legs"];
         const json later = {{"legs", json::array({{{"id", legs[1]["id"]}, {"executed_at", "2026-03-12T10:00:00Z"}}})}};
         ASSERT_EQ(client().patch("/trades/" + b, later, token).status, 200);
       },
       {{"trades", 3}, {"net_pnl", "-5"}, {"current_streak", -1}, {"longest_win_streak", 2}},
       {{"trades", 0}, {"net_pnl", "0"}},
       {{"SOL/USDT", "5"}, {"BTC/USDT", "-10"}},
       {}},
      {"the open trade closes in February",
       [&] {
         // Closing at 97 gives −3 in February, between the +10 and the +5: −5 − 3 = −8.
         const json close = {
             {"price", "97"}, {"quantity", "1"}, {"fees", "0"}, {"executed_at", "2026-02-25T10:00:00Z"}};
         ASSERT_EQ(client().post("/trades/" + d + "/close", close, token).status, 200);
       },
       {{"trades", 4}, {"net_pnl", "-8"}, {"current_streak", -1}, {"longest_win_streak", 1}},
       {{"trades", 1}, {"net_pnl", "-3"}},
       {{"SOL/USDT", "5"}, {"ETH/USDT", "-3"}, {"BTC/USDT", "-10"}},
       {{"ETH/USDT", "-3"}}},
      {"the March win is deleted",
       [&] { ASSERT_EQ(client().del("/trades/" + c, token).status, 204); },
       {{"trades", 3}, {"net_pnl", "-13"}, {"current_streak", -2}, {"longest_win_streak", 1}},
       {{"trades", 1}, {"net_pnl", "-3"}},
       {{"ETH/USDT", "-3"}, {"BTC/USDT", "-10"}},
       {{"ETH/USDT", "-3"}}},
      {"and restored",
       [&] { ASSERT_EQ(client().post("/trades/" + c + "/restore", json::object(), token).status, 204); },
       {{"trades", 4}, {"net_pnl", "-8"}, {"current_streak", -1}, {"longest_win_streak", 1}},
       {{"trades", 1}, {"net_pnl", "-3"}},
       {{"SOL/USDT", "5"}, {"ETH/USDT", "-3"}, {"BTC/USDT", "-10"}},
       {{"ETH/USDT", "-3"}}},
      {"a win in February is imported",
       [&] { ASSERT_EQ(client().post("/trades/import", importE, token).status, 201); },
       {{"trades", 5}, {"net_pnl", "-1"}, {"current_streak", -1}, {"longest_win_streak", 2}},
       {{"trades", 2}, {"net_pnl", "4"}},
       {{"SOL/USDT", "5"}, {"BTC/USDT", "-3"}, {"ETH/USDT", "-3"}},
       {{"BTC/USDT", "7"}, {"ETH/USDT", "-3"}}},
      {"the account moves to UTC+14, where the first win closes on 1 February",
       [&] {
         // At UTC+14 the +10 that closes at 12:00 UTC falls on the next local day, in February.
         // February then holds 10 − 3 + 7 = 14 over three trades, with BTC/USDT at 17.
         ASSERT_EQ(client().patch("/settings", {{"timezone", "Pacific/Kiritimati"}}, token).status, 200);
       },
       {{"trades", 5}, {"net_pnl", "-1"}, {"current_streak", -1}, {"longest_win_streak", 2}},
       {{"trades", 3}, {"net_pnl", "14"}},
       {{"SOL/USDT", "5"}, {"BTC/USDT", "-3"}, {"ETH/USDT", "-3"}},
       {{"BTC/USDT", "17"}, {"ETH/USDT", "-3"}}},
  };
  // Periods read from months only, from days around a month, and from days only.
  const std::vector<std::string> periods = {"", february, "from=2026-01-31&to=2026-03-11",
                                            "from=2026-02-10&to=2026-03-10"};
  // Returns twelve replies, three per period. An empty period string asks with no range.
  const auto everything = [&] {
    json replies = json::array();
    for (const auto& period : periods) {
      replies.push_back(get("/analytics/performance?" + period, token));
      replies.push_back(get("/analytics/breakdown?by=symbol&" + period, token));
      replies.push_back(get("/analytics/breakdown?by=weekday&" + period, token));
    }
    return replies;
  };
  // The steps build on each other, so the order of steps is the order the journal goes through.
  for (const auto& step : steps) {
    step.make();
    expectFigures(get("/analytics/performance", token), step.whole, step.change);
    expectFigures(get("/analytics/performance?" + february, token), step.february, step.change + ", February");
    EXPECT_EQ(groupsOf(""), step.symbols) << step.change;
    EXPECT_EQ(groupsOf(february), step.februarySymbols) << step.change;
    // A time zone change works everything out again from the trades: there and back
    // must find what the changes left.
    const json kept = everything();
    // The zone the step set is read back first, so the round trip through Tokyo ends where the
    // step left it: UTC+14 after the last step.
    const json zone = get("/settings", token)["timezone"];
    ASSERT_EQ(client().patch("/settings", {{"timezone", "Asia/Tokyo"}}, token).status, 200);
    ASSERT_EQ(client().patch("/settings", {{"timezone", zone}}, token).status, 200);
    EXPECT_EQ(everything(), kept) << step.change;
  }
}

// A database of the release before: no R-multiples, no day analytics. The server
// works them out when it starts, and the figures read as if they had always been kept.
TEST_F(BreakdownTest, AnEarlierDatabaseGetsItsRMultiplesAndDayAnalyticsAtStart) {
  // These replies are captured while the schema is complete, to be compared after the restart.
  const json performance = get("/analytics/performance", token_);
  const json tags = get("/analytics/breakdown?by=tag", token_);
  const json btc = get("/trades/" + btc_, token_);
  // The server is stopped before the tables are dropped and started again afterwards, so its work
  // at start runs on the older schema.
  stopServer();
  {
    // Back to the schema before the day analytics (and the later migrations).
    const auto session = database().connect();
    dropFilteredListIndex(*session);
    dropTagOrderIndex(*session);
    dropListIndexes(*session);
    dropMonthAnalytics(*session);
    // The first four drops are the same as in the next test. This test goes on to three more and
    // ends with the day analytics.
    dropSpentRefreshTokens(*session);
    dropImportSources(*session);
    dropDayAnalytics(*session);
  }
  // Started with the fixture's extra arguments, so only the schema differs from the first run.
  startServer(extraArguments());
  EXPECT_EQ(get("/analytics/performance", token_), performance);
  EXPECT_EQ(get("/analytics/breakdown?by=tag", token_), tags);
  EXPECT_EQ(get("/trades/" + btc_, token_), btc);
  // btc was read before the drop. Together with the equality above, this shows the start worked
  // the same 3R out again: +30 on a risk of 10.
  EXPECT_EQ(btc["r_multiple"], 3.0);
  // The start leaves no row in analytics_rebuilds.
  EXPECT_EQ(database().scalar("SELECT COUNT(*) FROM analytics_rebuilds"), 0);
}

// A database from before the month totals: the server works them out when it starts.
TEST_F(BreakdownTest, ADatabaseWithoutMonthTotalsGetsThemAtStart) {
  // The last path covers one whole month, which is read from month totals rather than day totals.
  const std::vector<std::string> paths = {"/analytics/performance", "/analytics/breakdown?by=tag",
                                          "/analytics/breakdown?by=hour&from=2026-03-01&to=2026-03-31"};
  json before = json::array();
  for (const auto& path : paths) before.push_back(get(path, token_));
  stopServer();
  {
    const auto session = database().connect();
    dropFilteredListIndex(*session);
    dropTagOrderIndex(*session);
    dropListIndexes(*session);
    dropMonthAnalytics(*session);
  }
  startServer(extraArguments());
  json after = json::array();
  for (const auto& path : paths) after.push_back(get(path, token_));
  EXPECT_EQ(after, before);
  // All three closed trades close in the same month, and the rebuilt table holds exactly one row.
  EXPECT_EQ(database().scalar("SELECT COUNT(*) FROM trade_month_performance"), 1);
  EXPECT_EQ(database().scalar("SELECT COUNT(*) FROM analytics_rebuilds"), 0);
}

}  // namespace
}  // namespace keldran::testing
