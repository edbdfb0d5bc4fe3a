// Lists are written straight from the stored rows, single trades from the computed
// trade: both must give the text the JSON serialiser gives for the same value, and
// a listed trade must read exactly as the trade read on its own.
#include <soci/soci.h>

#include "support/demo_trade.h"
#include "support/trade_test.h"

namespace keldran::testing {
namespace {

using nlohmann::json;

std::string serialised(const json& value) { return value.dump(-1, ' ', false, json::error_handler_t::replace); }

// The reply body, checked to be the serialiser's own text for its value.
json canonicalBody(const Reply& reply) {
  EXPECT_EQ(reply.status, 200) << reply.body;
  const json value = json::parse(reply.body);
  EXPECT_EQ(reply.body, serialised(value));
  return value;
}

struct TrickyTrades {
  std::vector<std::string> ids;  // live
  std::string trashedId;
};

class TradeRepliesTest : public TradeTest {
 protected:
  // Trades whose texts need escaping and whose decimals need normalising, one of them trashed.
  TrickyTrades createTrickyTrades(const std::string& token) {
    TrickyTrades trades;
    auto& ids = trades.ids;
    auto& trashedId = trades.trashedId;
    const std::string tag = client().post("/tags", {{"name", "Çok \"iyi\" \\ setup"}}, token).json()["id"];
    const std::string later = client().post("/tags", {{"name", "Later"}}, token).json()["id"];
    const std::string emotion = client().get("/emotions", token).json()[2]["id"];
    const std::string strategy = client().get("/strategies", token).json()[0]["id"];

    json futures = demoTradeBody();
    futures["title"] = "Quotes \" backslash \\ slash / and <tags>";
    futures["journal"] = "Öfke ve açgözlülük 📈\nSecond line\r\nThird, tab\t and \x01 control";
    futures["contract_size"] = "0.0100";
    futures["futures"] = {{"leverage", 12.5}, {"margin_type", "isolated"}, {"funding_fees", "-1.50"}};
    // Tags keep the trader's order, not the order they were made in.
    futures["tag_ids"] = json::array({later, tag});
    futures["emotion_id"] = emotion;
    futures["strategy_id"] = strategy;
    futures["followed_plan"] = false;
    futures["chart_links"] = json::array({"https://example.com/chart?a=1&b=\"2\"", "tradingview.com/x/Şema"});
    ids.push_back(createTrade(token, futures));

    json tiny = demoTradeBody();
    tiny.erase("futures");
    tiny.erase("followed_plan");
    tiny["market_type"] = "spot";
    tiny["side"] = "SHORT";
    tiny["legs"][0]["price"] = "0.00000003";
    tiny["legs"][0]["quantity"] = "1000000.12345678";
    tiny["legs"][1]["price"] = "0.00000001";
    tiny["legs"][1]["quantity"] = "333333.33333333";
    tiny["legs"][1]["fees"] = "0.00000001";
    ids.push_back(createTrade(token, tiny));

    json open = demoTradeBody();
    open["legs"].erase(1);
    open["legs"][0]["price"] = "000123.4500";
    open.erase("title");
    ids.push_back(createTrade(token, open));

    json trashed = demoTradeBody();
    trashed["symbol"] = "ETH/USDT";
    trashed["futures"]["leverage"] = 3;
    trashedId = createTrade(token, trashed);
    EXPECT_EQ(client().del("/trades/" + trashedId, token).status, 204);
    return trades;
  }
};

// The trade read on its own, as a list shows it.
json withoutLegs(json trade) {
  trade.erase("legs");
  return trade;
}

TEST_F(TradeRepliesTest, ListedTradesReadExactlyAsTheTradeOnItsOwn) {
  const TestUser ann = signUp("ann@example.com");
  const TrickyTrades trades = createTrickyTrades(ann.accessToken);

  const json page = canonicalBody(client().get("/trades?limit=100", ann.accessToken));
  ASSERT_EQ(page["data"].size(), trades.ids.size());
  EXPECT_EQ(page["pagination"], json({{"has_more", false}, {"next_cursor", nullptr}}));
  std::string tagged;
  for (const json& item : page["data"])
    if (item["tag_ids"].size() == 2) tagged = item["tag_ids"][1];
  // Filtered lists read their rows another way: each listed trade must read the same there too.
  for (const std::string& query :
       std::vector<std::string>{"", "&tag_id=" + tagged, "&symbol=btc%2Fusdt", "&status=closed&side=long", "&q=e"}) {
    const json listed = canonicalBody(client().get("/trades?limit=100" + query, ann.accessToken));
    EXPECT_FALSE(listed["data"].empty()) << query;
    for (const json& item : listed["data"]) {
      const Reply single = client().get("/trades/" + item["id"].get<std::string>(), ann.accessToken);
      EXPECT_EQ(item, withoutLegs(canonicalBody(single))) << query;
    }
  }

  const json first = canonicalBody(client().get("/trades?limit=2", ann.accessToken));
  EXPECT_EQ(first["pagination"]["has_more"], true);
  const json rest = canonicalBody(
      client().get("/trades?limit=2&cursor=" + first["pagination"]["next_cursor"].get<std::string>(), ann.accessToken));
  EXPECT_EQ(rest["data"].size(), 1u);
  EXPECT_EQ(rest["pagination"]["next_cursor"], nullptr);

  const json trash = canonicalBody(client().get("/trades/trash", ann.accessToken));
  ASSERT_EQ(trash["data"].size(), 1u);
  EXPECT_EQ(trash["data"][0]["id"], trades.trashedId);
  EXPECT_EQ(trash["data"][0]["futures"]["leverage"], 3.0);
  EXPECT_TRUE(trash["data"][0]["deleted_at"].is_string());
}

TEST_F(TradeRepliesTest, StoredDecimalsWithExtraZerosAreListedNormalised) {
  const TestUser ann = signUp("ann@example.com");
  const TrickyTrades trades = createTrickyTrades(ann.accessToken);
  // PostgreSQL keeps a NUMERIC's scale as written; rows written by hand or by older
  // versions may carry zeros that do not count.
  const auto sql = database().connect();
  *sql
      << ("UPDATE trades SET contract_size = '0001.5000', avg_entry_price = '-0.00',"
          " pnl = '140.00000000', funding_fees = '+2.10'");

  const json page = canonicalBody(client().get("/trades?limit=100", ann.accessToken));
  ASSERT_EQ(page["data"].size(), trades.ids.size());
  for (const json& item : page["data"]) {
    EXPECT_EQ(item["contract_size"], "1.5");
    EXPECT_EQ(item["avg_entry_price"], "0");
    EXPECT_EQ(item["pnl"], "140");
    if (!item["futures"].is_null()) {
      EXPECT_EQ(item["futures"]["funding_fees"], "2.1");
    }
    const json single = canonicalBody(client().get("/trades/" + item["id"].get<std::string>(), ann.accessToken));
    EXPECT_EQ(item, withoutLegs(single));
  }
}

}  // namespace
}  // namespace keldran::testing
