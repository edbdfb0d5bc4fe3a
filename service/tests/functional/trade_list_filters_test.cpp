// The trade list narrowed by filters: alone, combined, with a day and page by page.
#include <soci/soci.h>

#include <string>
#include <vector>

#include "support/trade_test.h"

namespace keldran::testing {
namespace {

using nlohmann::json;

// Four trades of an account in Istanbul (UTC+3) and one of another account, named by title.
class TradeListFiltersTest : public TradeTest {
 protected:
  // Sets up a fresh account for every test, with its timezone, a tag, two strategies and an
  // emotion, then creates four trades plus one in another account.
  void SetUp() override {
    TradeTest::SetUp();
    // If the base fixture skipped the test there is no server, so setup stops here.
    if (IsSkipped()) return;
    token_ = signUp("fay@example.com").accessToken;
    // Day filters are expected to follow this timezone; trade d below relies on the +3 offset.
    ASSERT_EQ(client().patch("/settings", {{"timezone", "Europe/Istanbul"}}, token_).status, 200);
    retest_ = client().post("/tags", {{"name", "Retest"}}, token_).json()["id"];
    const json strategies = client().get("/strategies", token_).json();
    // Strategies and emotions are taken by position from the lists a new account starts with.
    breakout_ = strategies[0]["id"];
    swing_ = strategies[4]["id"];
    fear_ = client().get("/emotions", token_).json()[3]["id"];

    json a = trade("long", "BTC/USDT", "2026-03-01T10:00:00Z", true);
    a["title"] = "Breakout retest";
    a["journal"] = "Waited for the retest";
    a["strategy_id"] = breakout_;
    a["tag_ids"] = json::array({retest_});
    // b is the only open trade and the only spot one, so its futures block is removed.
    json b = trade("short", "ETH/USDT", "2026-03-02T10:00:00Z", false);
    b["market_type"] = "spot";
    b.erase("futures");
    b["exchange"] = "Kraken";
    b["title"] = "Fade";
    b["journal"] = "News spike";
    b["strategy_id"] = swing_;
    // c uses "buy", a lowercase symbol and a lowercase exchange. The cases below expect it under
    // side=long, symbol=BTC/USDT and exchange=BINANCE.
    json c = trade("buy", "btc/usdt", "2026-03-03T10:00:00Z", true);
    c["exchange"] = "binance";
    c["title"] = "Scalp 50% move_x";
    c["tag_ids"] = json::array({retest_});
    // 23:30 UTC on 4 March is 02:30 on 5 March in Istanbul.
    json d = trade("sell", "SOL/USDT", "2026-03-04T23:30:00Z", true);
    d["exchange"] = "Bybit";
    d["journal"] = "Retest failed";
    d["emotion_id"] = fear_;
    for (const json& body : {a, b, c, d}) createTrade(token_, body);
    // This trade is the newest of all, but it must never appear in fay's lists.
    json other = trade("long", "BTC/USDT", "2026-03-05T10:00:00Z", true);
    other["title"] = "Other account";
    createTrade(signUp("gus@example.com").accessToken, other);
  }

  // Every trade is given a closing time of 6 March, so date=2026-03-06 picks out the closed trades
  // among the cases.
  static json trade(const std::string& side, const std::string& symbol, const std::string& openedAt, bool closed) {
    TradeShape shape;
    shape.side = side;
    shape.symbol = symbol;
    shape.openedAt = openedAt;
    shape.exitPrice = closed ? "110" : "";
    shape.closedAt = "2026-03-06T10:00:00Z";
    return tradeBody(shape);
  }

  // The titles of every page of `query`, one trade a page, following the cursor.
  std::vector<std::string> titlesPageByPage(const std::string& query) {
    std::vector<std::string> titles;
    std::string cursor;
    // With limit=1 there is one page per matching trade. The cap of 10 ends a cursor that never
    // reports has_more false.
    for (int pages = 0; pages < 10; ++pages) {
      const Reply reply =
          client().get("/trades?limit=1&" + query + (cursor.empty() ? "" : "&cursor=" + cursor), token_);
      EXPECT_EQ(reply.status, 200) << query << " " << reply.body;
      const json page = reply.json();
      for (const json& item : page["data"])
        titles.push_back(item["title"].is_null() ? "" : item["title"].get<std::string>());
      if (!page["pagination"]["has_more"].get<bool>()) return titles;
      cursor = page["pagination"]["next_cursor"];
    }
    ADD_FAILURE() << query << " never ended";
    return titles;
  }

  std::string token_, retest_, breakout_, swing_, fear_;
};

// from=2026-03-05 finds only d, because d opened on 5 March in Istanbul time. Words match
// case-insensitively, % and _ count as literal characters, and words may match in different fields
// but not across a field boundary. A q of spaces alone does not filter.
TEST_F(TradeListFiltersTest, EachFilterAloneAndCombinedPageByPageNewestOpenedFirst) {
  // Newest opened first: D (untitled), C, B, A.
  const std::string a = "Breakout retest", b = "Fade", c = "Scalp 50% move_x", d;
  const struct {
    std::string query;
    std::vector<std::string> titles;
  } cases[] = {
      {"symbol=BTC%2FUSDT", {c, a}},
      {"status=open", {b}},
      {"status=closed", {d, c, a}},
      {"side=long", {c, a}},
      {"side=short", {d, b}},
      {"market_type=spot", {b}},
      {"exchange=BINANCE", {c, a}},
      {"strategy_id=" + breakout_, {a}},
      {"tag_id=" + retest_, {c, a}},
      {"emotion_id=" + fear_, {d}},
      {"from=2026-03-05", {d}},
      {"to=2026-03-02", {b, a}},
      {"from=2026-03-02&to=2026-03-03", {c, b}},
      {"q=RETEST", {d, a}},
      {"q=50%25", {c}},
      {"q=_", {c}},
      {"q=move%20x", {c}},
      {"q=news%20fade", {b}},
      {"q=usdtbreakout", {}},  // a word lies within one of symbol, title or notes
      {"q=%20%20", {d, c, b, a}},
      {"status=closed&side=long&q=retest", {a}},
      {"tag_id=" + retest_ + "&exchange=binance&to=2026-03-03", {c, a}},
      {"symbol=btc%2Fusdt&date=2026-03-06", {c, a}},
      {"tag_id=" + retest_ + "&date=2026-03-06", {c, a}},
      {"tag_id=" + retest_ + "&from=2026-03-02", {c}},
      {"strategy_id=" + swing_ + "&to=2026-03-02", {b}},
      {"status=open&date=2026-03-02", {b}},
      {"status=closed&date=2026-03-02", {}},
      {"strategy_id=none", {}},
  };
  for (const auto& c : cases) EXPECT_EQ(titlesPageByPage(c.query), c.titles) << c.query;

  // A journal from before the lists' indexes lists the same once upgraded.
  stopServer();
  {
    // The session is scoped so its connection closes before the server starts again.
    const auto session = database().connect();
    dropFilteredListIndex(*session);
    dropTagOrderIndex(*session);
    dropListIndexes(*session);
  }
  startServer(extraArguments());
  for (const auto& c : cases) EXPECT_EQ(titlesPageByPage(c.query), c.titles) << "upgraded: " << c.query;
}

// A correction that moves a trade's opening moves it in every list it is in.
TEST_F(TradeListFiltersTest, AMovedOpeningReordersTheFilteredLists) {
  // Before the edit, the tag list holds c then a, newest first.
  const json page = client().get("/trades?tag_id=" + retest_, token_).json();
  ASSERT_EQ(page["data"].size(), 2u);
  const json& oldest = page["data"][1];
  ASSERT_EQ(oldest["title"], "Breakout retest");
  json legs = client().get("/trades/" + oldest["id"].get<std::string>(), token_).json()["legs"];
  // Only the entry legs move, to 4 March; the exits stay on 6 March, so a stays closed.
  for (json& leg : legs)
    if (leg["leg_type"] == "entry") leg["executed_at"] = "2026-03-04T12:00:00Z";
  const Reply moved = client().patch("/trades/" + oldest["id"].get<std::string>(), {{"legs", legs}}, token_);
  ASSERT_EQ(moved.status, 200) << moved.body;

  const std::string a = "Breakout retest", c = "Scalp 50% move_x", d;
  const struct {
    std::string query;
    std::vector<std::string> titles;
  } cases[] = {
      {"tag_id=" + retest_, {a, c}},
      {"tag_id=" + retest_ + "&from=2026-03-04", {a}},
      {"tag_id=" + retest_ + "&to=2026-03-03", {c}},
      {"strategy_id=" + breakout_ + "&from=2026-03-04", {a}},
      {"symbol=BTC%2FUSDT", {a, c}},
      {"status=closed", {d, a, c}},
  };
  // a now opened after c, so it comes first and the from/to cases follow its new day. d, opened on
  // 5 March, is still newest.
  for (const auto& c : cases) EXPECT_EQ(titlesPageByPage(c.query), c.titles) << c.query;
}

// Words match in any letter case on both databases alike: Turkish (where I, ı, İ and i
// are one letter to a searcher), other Latin letters, Greek and Cyrillic.
TEST_F(TradeListFiltersTest, WordsMatchInAnyLetterCaseInEveryAlphabet) {
  // These trades open on 7 March, after the four from setup, and each title matches only its own
  // searches.
  const std::string ispir = "İspir kırılımı", cag = "ÇAĞRI ŞİŞESİ", zurich = "Zürich ÉTÉ", athens = "Αθήνα",
                    moscow = "Москва";
  for (const std::string& title : {ispir, cag, zurich, athens, moscow}) {
    json body = trade("long", "XRP/USDT", "2026-03-07T10:00:00Z", false);
    body["title"] = title;
    createTrade(token_, body);
  }
  const struct {
    std::string q;
    std::vector<std::string> titles;
  } cases[] = {
      {"ISPIR", {ispir}},
      {"ıspır", {ispir}},
      {"KIRILIMI", {ispir}},
      {"çağrı%20şişesi", {cag}},
      {"zÜRICH%20été", {zurich}},
      {"ΑΘΉΝΑ", {athens}},
      {"МОСКВА", {moscow}},
      {"sise", {}},  // ş is its own letter
      {"zurich", {}},
  };
  for (const auto& c : cases) {
    std::string query;  // every byte outside ASCII percent-encoded, as a browser sends it
    // Each byte of 0x80 or above becomes %XX, so the two UTF-8 bytes C4 B0 of İ are sent as
    // %C4%B0. ASCII passes through unchanged, which keeps the cases' own %20 escapes intact.
    for (const unsigned char byte : c.q) {
      static const char* const kHex = "0123456789ABCDEF";
      if (byte < 0x80)
        query += static_cast<char>(byte);
      else
        query += std::string("%") + kHex[byte >> 4] + kHex[byte & 0xF];
    }
    const Reply reply = client().get("/trades?q=" + query, token_);
    ASSERT_EQ(reply.status, 200) << c.q << " " << reply.body;
    const json page = reply.json();
    std::vector<std::string> titles;
    // Only the first page is read; each search is expected to match at most one trade.
    for (const json& item : page["data"]) titles.push_back(item["title"]);
    EXPECT_EQ(titles, c.titles) << c.q;
  }
}

// Deleting, restoring and editing a trade takes it out of, back into and across the
// filtered lists at once.
TEST_F(TradeListFiltersTest, DeletedRestoredAndEditedTradesLeaveAndJoinTheFilteredLists) {
  const json listed = client().get("/trades", token_).json()["data"];
  ASSERT_EQ(listed.size(), 4u);
  // The list is newest first, so index 0 is d and index 2 is b.
  const std::string d = listed[0]["id"], b = listed[2]["id"];
  const std::string a = "Breakout retest", c = "Scalp 50% move_x", fade = "Fade";
  const std::vector<std::string> queries = {"q=retest",
                                            "side=short",
                                            "exchange=bybit",
                                            "emotion_id=" + fear_,
                                            "status=closed&q=retest",
                                            "q=quiet",
                                            "exchange=okx&side=long"};
  const auto titlesOfEach = [&] {
    std::vector<std::vector<std::string>> titles(queries.size());
    for (std::size_t i = 0; i < queries.size(); ++i) titles[i] = titlesPageByPage(queries[i]);
    return titles;
  };
  const auto before = titlesOfEach();
  // Before any change, d matches retest (its journal), short, bybit and fear. b is the only short
  // besides d, and nothing mentions quiet or OKX.
  const std::vector<std::vector<std::string>> expectedBefore = {{"", a}, {"", fade}, {""}, {""}, {"", a}, {}, {}};
  EXPECT_EQ(before, expectedBefore);

  ASSERT_EQ(client().del("/trades/" + d, token_).status, 204);
  const std::vector<std::vector<std::string>> deleted = {{a}, {fade}, {}, {}, {a}, {}, {}};
  EXPECT_EQ(titlesOfEach(), deleted);

  ASSERT_EQ(client().post("/trades/" + d + "/restore", json::object(), token_).status, 204);
  // Restoring must bring back exactly the lists from before the delete.
  EXPECT_EQ(titlesOfEach(), before);

  const Reply edited =
      client().patch("/trades/" + b, {{"side", "long"}, {"exchange", "OKX"}, {"journal", "Quiet tape"}}, token_);
  ASSERT_EQ(edited.status, 200) << edited.body;
  // b becomes a long on OKX and its journal is replaced, so it leaves side=short and joins q=quiet
  // and exchange=okx&side=long.
  const std::vector<std::vector<std::string>> afterEdit = {{"", a}, {""}, {""}, {""}, {"", a}, {fade}, {fade}};
  EXPECT_EQ(titlesOfEach(), afterEdit);
}

// Each refused value answers 422, and the first error names the query key. When from is after to,
// the error is put on "to". side=buy is refused as a filter, and so are eleven search words and a
// 201-character symbol.
TEST_F(TradeListFiltersTest, RefusedFilterValuesNameTheKeyAndAPageOfEverythingStaysAsItWas) {
  const std::string eleven = "q=a%20b%20c%20d%20e%20f%20g%20h%20i%20j%20k";
  const struct {
    std::string query;
    std::string field;
  } cases[] = {
      {"status=cancelled", "status"},
      {"side=buy", "side"},
      {"market_type=margin", "market_type"},
      {"from=2026-3-1", "from"},
      {"to=tomorrow", "to"},
      {"from=2026-03-05&to=2026-03-04", "to"},
      {eleven, "q"},
      {"symbol=" + std::string(201, 'x'), "symbol"},
  };
  for (const auto& c : cases) {
    const Reply reply = client().get("/trades?" + c.query, token_);
    EXPECT_EQ(reply.status, 422) << c.query;
    EXPECT_EQ(reply.json()["errors"][0]["field"], c.field) << c.query;
  }
  // An empty status is treated as no filter: the reply is byte for byte the unfiltered list.
  EXPECT_EQ(client().get("/trades?status=", token_).body, client().get("/trades", token_).body);
}

}  // namespace
}  // namespace keldran::testing
