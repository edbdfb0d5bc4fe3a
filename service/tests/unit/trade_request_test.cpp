/*
 * Checks the three readers that turn JSON request bodies into TradeFields: readNewTrade for a new
 * trade, applyTradePatch for changing a stored one and applyTradeClose for adding an exit to an
 * open one. Each checks ids against a VisibleCatalog and returns either fields or an error. The
 * error kind is Invalid with per-field messages, WrongType for a JSON type mismatch, or NotFound
 * for a leg the trade does not hold. Error field names use dots for nested objects and brackets
 * for array positions. Accepted fields are passed to deriveTrade to check the numbers that follow
 * from them.
 */
#include "http/trade_request.h"

#include <gtest/gtest.h>

#include "domain/trade_derivation.h"
#include "support/demo_trade.h"

namespace keldran::http {
namespace {

using nlohmann::json;

// The three lists hold the emotion, strategy and tag ids a request may name, as the unknown-id
// cases below confirm.
const VisibleCatalog kCatalog{{"emo-calm", "emo-mine"}, {"strat-breakout"}, {"tag-a", "tag-b"}};

// The demo trade, with blanks around its symbol.
json validBody() {
  // As the tests here show, the demo trade enters 0.1 at 65000 with a stop at 64000 and exits 0.1
  // at 66500. It pays 5 in fees on each leg and has leverage 10, for a P&L of 140.
  json body = testing::demoTradeBody();
  body["symbol"] = " BTC/USDT ";
  return body;
}

// Takes the body by value and returns the changed copy. nlohmann's non-const operator[] with a
// pointer creates any missing path, so new keys can be added too.
json with(json body, const json::json_pointer& pointer, json value) {
  body[pointer] = std::move(value);
  return body;
}

json without(json body, const json::json_pointer& pointer) {
  // Erases the last token from its parent, so /legs/1/price removes the price key from the second
  // leg object.
  body[pointer.parent_pointer()].erase(pointer.back());
  return body;
}

TEST(TradeRequestTest, ReadsAValidCreateBody) {
  const auto fields = readNewTrade(validBody(), kCatalog);
  ASSERT_TRUE(fields.ok()) << fields.error().detail();
  // The blanks put around the symbol in validBody are trimmed.
  EXPECT_EQ(fields->symbol, "BTC/USDT");
  EXPECT_EQ(fields->contractSize, Decimal(1));
  ASSERT_EQ(fields->legs.size(), 2u);
  EXPECT_EQ(fields->legs[0].plannedSl->toString(), "64000");
  EXPECT_EQ(fields->futures->leverage, Decimal(10));
  EXPECT_EQ(deriveTrade(*fields).pnl->toString(), "140");
}

TEST(TradeRequestTest, AcceptsWhatTheCsvImportSends) {
  // The import sends sides and market types as the file wrote them, and times without offset.
  json body{{"market_type", "spot"},
            {"side", "BUY"},
            {"symbol", "ETH/USDT"},
            {"exchange", "Unknown"},
            {"legs", json::array({{{"leg_type", "entry"},
                                   {"price", "3000"},
                                   {"quantity", "1"},
                                   {"fees", "0"},
                                   {"executed_at", "2026-06-28 10:00"}}})}};
  auto fields = readNewTrade(body, kCatalog);
  ASSERT_TRUE(fields.ok()) << fields.error().detail();
  EXPECT_EQ(fields->side, "buy");
  // A time with no offset is read as UTC and formatted with milliseconds and a Z.
  EXPECT_EQ(formatInstant(fields->legs[0].executedAt), "2026-06-28T10:00:00.000Z");

  body["side"] = "long";
  // A date with no time is accepted as well, and a long side is kept as given.
  body["legs"][0]["executed_at"] = "2026-06-28";
  fields = readNewTrade(body, kCatalog);
  ASSERT_TRUE(fields.ok()) << fields.error().detail();
  EXPECT_EQ(fields->side, "long");
  EXPECT_EQ(fields->marketType, "spot");
}

TEST(TradeRequestTest, RefusesBrokenRulesWithTheFieldAndAReadableMessage) {
  using P = json::json_pointer;
  // The exit grows to 0.2 while only 0.1 was entered.
  json exitAboveEntry = validBody();
  exitAboveEntry["legs"][1]["quantity"] = "0.2";
  json onlyExit = validBody();
  // With the entry erased, the exit becomes legs[0] and no entry remains.
  onlyExit["legs"].erase(0);
  // Keeps the demo futures object while declaring spot.
  json spotWithFutures = with(validBody(), P("/market_type"), "spot");
  // A text amount with an exponent is refused like any malformed number. A JSON number too small
  // or large to read exactly gets its own message asking for text.
  const struct {
    std::string name;
    json body;
    std::string field;
    std::string message;
  } cases[] = {
      {"market type", with(validBody(), P("/market_type"), "margin"), "market_type", "must be spot or futures"},
      {"side", with(validBody(), P("/side"), "up"), "side", "must be long, short, buy or sell"},
      {"blank symbol", with(validBody(), P("/symbol"), "   "), "symbol", "is required"},
      {"long symbol", with(validBody(), P("/symbol"), std::string(33, 'X')), "symbol", "must be 1 to 32 characters"},
      {"long exchange", with(validBody(), P("/exchange"), std::string(65, 'x')), "exchange",
       "must be 1 to 64 characters"},
      {"contract size", with(validBody(), P("/contract_size"), "0"), "contract_size",
       "must be a number greater than 0"},
      {"no legs", with(validBody(), P("/legs"), json::array()), "legs", "must hold 1 to 100 legs"},
      {"only an exit", onlyExit, "legs", "must include at least one entry leg"},
      {"exit above entry", exitAboveEntry, "legs", "must not exit more than the total entry quantity"},
      {"zero price", with(validBody(), P("/legs/1/price"), "0"), "legs[1].price", "must be a number greater than 0"},
      {"exponent price", with(validBody(), P("/legs/0/price"), "6.5e4"), "legs[0].price",
       "must be a number greater than 0"},
      {"negative quantity", with(validBody(), P("/legs/0/quantity"), "-1"), "legs[0].quantity",
       "must be a number greater than 0"},
      {"missing price", without(validBody(), P("/legs/1/price")), "legs[1].price", "is required"},
      {"negative fees", with(validBody(), P("/legs/0/fees"), "-0.01"), "legs[0].fees",
       "must be a number of at least 0"},
      {"bad time", with(validBody(), P("/legs/0/executed_at"), "yesterday"), "legs[0].executed_at",
       "must be a date and time in ISO 8601"},
      {"leg type", with(validBody(), P("/legs/0/leg_type"), "add"), "legs[0].leg_type", "must be entry or exit"},
      {"planned stop", with(validBody(), P("/legs/0/planned_sl"), "0"), "legs[0].planned_sl",
       "must be a number greater than 0"},
      {"long title", with(validBody(), P("/title"), std::string(201, 't')), "title", "must be at most 200 characters"},
      {"long journal", with(validBody(), P("/journal"), std::string(20001, 'j')), "journal",
       "must be at most 20000 characters"},
      {"six links", with(validBody(), P("/chart_links"), json::array({"a", "b", "c", "d", "e", "f"})), "chart_links",
       "must hold at most 5 links"},
      {"script link", with(validBody(), P("/chart_links"), json::array({"javascript:alert(1)"})), "chart_links[0]",
       "must be an http or https link"},
      {"control character", with(validBody(), P("/chart_links"), json::array({"https://x.test/\n"})), "chart_links[0]",
       "must not contain control characters"},
      {"long link", with(validBody(), P("/chart_links"), json::array({"https://x.test/" + std::string(2040, 'a')})),
       "chart_links[0]", "must be at most 2048 characters"},
      {"unknown emotion", with(validBody(), P("/emotion_id"), "emo-other"), "emotion_id",
       "must be an emotion of your catalog"},
      {"unknown strategy", with(validBody(), P("/strategy_id"), "x"), "strategy_id",
       "must be a strategy of your catalog"},
      {"unknown tag", with(validBody(), P("/tag_ids"), json::array({"tag-a", "tag-z"})), "tag_ids[1]",
       "must be a tag of your catalog"},
      {"leverage", with(validBody(), P("/futures/leverage"), 201), "futures.leverage",
       "must be a number from 1 to 200"},
      {"margin", with(validBody(), P("/futures/margin_type"), "full"), "futures.margin_type",
       "must be cross or isolated"},
      {"futures on spot", spotWithFutures, "futures", "is only allowed for futures trades"},
      {"blank before a script link", with(validBody(), P("/chart_links"), json::array({" javascript:alert(1)"})),
       "chart_links[0]", "must be an http or https link"},
      {"blanks around a script link",
       with(validBody(), P("/chart_links"), json::array({"https://x.test/", "   JavaScript:alert(1)  "})),
       "chart_links[1]", "must be an http or https link"},
      {"exit before the entry", with(validBody(), P("/legs/1/executed_at"), "2026-06-25T10:00:00Z"),
       "legs[1].executed_at", "must not be before the first entry leg"},
      {"empty futures settings", with(validBody(), P("/futures"), json::object()), "futures.leverage", "is required"},
      {"futures without margin type", without(validBody(), P("/futures/margin_type")), "futures.margin_type",
       "is required"},
      {"number with an exponent", with(validBody(), P("/legs/0/quantity"), 1e-9), "legs[0].quantity",
       "must be written as text, such as \"0.00000001\": a number this small or large is not read exactly"},
  };
  // Each row breaks one rule of an otherwise valid body, and only the first reported error is
  // checked. A rule that fires ahead of the intended one would therefore fail the row.
  for (const auto& c : cases) {
    const auto result = readNewTrade(c.body, kCatalog);
    ASSERT_FALSE(result.ok()) << c.name;
    EXPECT_EQ(result.error().kind, InputErrorKind::Invalid) << c.name;
    ASSERT_FALSE(result.error().errors.empty()) << c.name;
    EXPECT_EQ(result.error().errors[0].field, c.field) << c.name;
    EXPECT_EQ(result.error().errors[0].message, c.message) << c.name;
  }
}

TEST(TradeRequestTest, WrongJsonTypesAreMalformedRequests) {
  using P = json::json_pointer;
  // A value of the wrong JSON type gives WrongType rather than Invalid, even deep inside a leg or
  // a list.
  for (const auto& body :
       {json::array(), with(validBody(), P("/legs"), "x"), with(validBody(), P("/symbol"), 5),
        with(validBody(), P("/legs/0/price"), true), with(validBody(), P("/tag_ids"), json::array({1})),
        with(validBody(), P("/followed_plan"), "yes")}) {
    const auto result = readNewTrade(body, kCatalog);
    ASSERT_FALSE(result.ok()) << body.dump();
    EXPECT_EQ(result.error().kind, InputErrorKind::WrongType) << body.dump();
  }
}

TEST(TradeRequestTest, KeepsWhatTheRulesAllow) {
  using P = json::json_pointer;
  // A repeated tag id is dropped, keeping first order. Links without a scheme are accepted and
  // planned levels on an exit leg are dropped. Blank fees read as zero, and the side is
  // lower-cased.
  json body = with(validBody(), P("/tag_ids"), json::array({"tag-a", "tag-b", "tag-a"}));
  body["chart_links"] = json::array({"tradingview.com/x/abc", "https://x.test/c", "example.com:8080/c"});
  body["legs"][1]["planned_sl"] = "1";  // planned levels are kept on entry legs only
  body["legs"][0]["fees"] = "";
  body["side"] = "Short";
  const auto fields = readNewTrade(body, kCatalog);
  ASSERT_TRUE(fields.ok()) << fields.error().detail();
  EXPECT_EQ(fields->tagIds, (std::vector<std::string>{"tag-a", "tag-b"}));
  EXPECT_EQ(fields->chartLinks.size(), 3u);
  EXPECT_FALSE(fields->legs[1].plannedSl);
  EXPECT_EQ(fields->legs[0].fees, Decimal());
  EXPECT_EQ(fields->side, "short");
}

// Gives the legs ids so patches can name them. It also sets an emotion and a journal, so tests can
// see that keys left out of a patch survive.
TradeFields storedTrade() {
  TradeFields fields = readNewTrade(validBody(), kCatalog).value();
  fields.legs[0].id = "leg-entry";
  fields.legs[1].id = "leg-exit";
  fields.emotionId = "emo-calm";
  fields.journal = "Pre-trade: breakout.";
  return fields;
}

TEST(TradeRequestTest, PatchChangesOnlyTheKeysGiven) {
  // An empty planned_sl clears the stop and clear_emotion_id removes the emotion. A leg in the
  // patch changes only the keys it lists.
  const json patch{{"title", "Retest"},
                   {"clear_emotion_id", true},
                   {"legs", json::array({{{"id", "leg-entry"},
                                          {"price", "65500"},
                                          {"quantity", "0.1"},
                                          {"planned_sl", ""},
                                          {"planned_tp", "68000"}}})}};
  const auto fields = applyTradePatch(storedTrade(), patch, kCatalog);
  ASSERT_TRUE(fields.ok()) << fields.error().detail();
  EXPECT_EQ(fields->title, "Retest");
  EXPECT_FALSE(fields->emotionId);
  EXPECT_EQ(fields->journal, "Pre-trade: breakout.");
  EXPECT_EQ(fields->legs[0].price.toString(), "65500");
  EXPECT_FALSE(fields->legs[0].plannedSl);
  EXPECT_EQ(fields->legs[0].plannedTp->toString(), "68000");
  // (66500 − 65500) × 0.1 − 10 in fees.
  EXPECT_EQ(deriveTrade(*fields).pnl->toString(), "90");
}

TEST(TradeRequestTest, PatchCorrectsTheInstrumentKeepingWhatIsLeftOut) {
  // The side is lower-cased, but the symbol keeps its case after trimming. The exchange and
  // futures settings stay as stored.
  const auto corrected = applyTradePatch(
      storedTrade(), json{{"side", "SHORT"}, {"symbol", " eth/usdt "}, {"contract_size", "0.5"}}, kCatalog);
  ASSERT_TRUE(corrected.ok()) << corrected.error().detail();
  EXPECT_EQ(corrected->side, "short");
  EXPECT_EQ(corrected->symbol, "eth/usdt");
  EXPECT_EQ(corrected->exchange, storedTrade().exchange);
  EXPECT_EQ(corrected->contractSize.toString(), "0.5");
  ASSERT_TRUE(corrected->futures);

  // Switching to spot drops the stored futures settings, yet sending futures in the same patch is
  // refused.
  const auto spot = applyTradePatch(storedTrade(), json{{"market_type", "spot"}}, kCatalog);
  ASSERT_TRUE(spot.ok()) << spot.error().detail();
  EXPECT_EQ(spot->marketType, "spot");
  EXPECT_FALSE(spot->futures);

  const auto spotWithFutures = applyTradePatch(
      storedTrade(), json{{"market_type", "spot"}, {"futures", {{"leverage", 5}, {"margin_type", "cross"}}}}, kCatalog);
  ASSERT_FALSE(spotWithFutures.ok());
  EXPECT_EQ(spotWithFutures.error().errors[0].field, "futures");

  // The 1 to 200 leverage range applies to patched settings too.
  const auto leverage =
      applyTradePatch(storedTrade(), json{{"futures", {{"leverage", 500}, {"margin_type", "cross"}}}}, kCatalog);
  ASSERT_FALSE(leverage.ok());
  EXPECT_EQ(leverage.error().errors[0].field, "futures.leverage");
}

TEST(TradeRequestTest, PatchRefusesForeignLegsAndResultsThatBreakTheRules) {
  // A leg id the stored trade does not hold gives NotFound instead of Invalid.
  const auto foreign = applyTradePatch(
      storedTrade(), json{{"legs", json::array({{{"id", "leg-of-another-trade"}, {"price", "1"}}})}}, kCatalog);
  ASSERT_FALSE(foreign.ok());
  EXPECT_EQ(foreign.error().kind, InputErrorKind::NotFound);

  // Exiting 0.5 against 0.1 entered breaks the whole-trade quantity rule, which is reported on
  // legs.
  const auto tooMuchExit = applyTradePatch(
      storedTrade(), json{{"legs", json::array({{{"id", "leg-exit"}, {"quantity", "0.5"}}})}}, kCatalog);
  ASSERT_FALSE(tooMuchExit.ok());
  EXPECT_EQ(tooMuchExit.error().errors[0].field, "legs");

  // Value errors name the leg by its place in the patch array, here legs[0], although it is the
  // second stored leg.
  const auto badPrice =
      applyTradePatch(storedTrade(), json{{"legs", json::array({{{"id", "leg-exit"}, {"price", "-3"}}})}}, kCatalog);
  ASSERT_FALSE(badPrice.ok());
  EXPECT_EQ(badPrice.error().errors[0].field, "legs[0].price");

  const auto otherEmotion = applyTradePatch(storedTrade(), json{{"emotion_id", "emo-of-someone-else"}}, kCatalog);
  ASSERT_FALSE(otherEmotion.ok());
  EXPECT_EQ(otherEmotion.error().errors[0].field, "emotion_id");
}

TEST(TradeRequestTest, PatchNamesEachLegOnceByIdAndKeepsExitsAfterTheEntry) {
  const struct {
    const char* name;
    json legs;
    std::string field;
    std::string message;
  } cases[] = {
      {"same leg twice",
       json::array({{{"id", "leg-exit"}, {"price", "66000"}}, {{"id", "leg-exit"}, {"price", "67000"}}}), "legs[1].id",
       "names a leg already changed in this request"},
      {"leg without id", json::array({{{"price", "66000"}}}), "legs[0].id", "is required"},
      {"exit moved before the entry", json::array({{{"id", "leg-exit"}, {"executed_at", "2026-06-25T00:00:00Z"}}}),
       "legs[1].executed_at", "must not be before the first entry leg"},
      {"entry moved after the exit", json::array({{{"id", "leg-entry"}, {"executed_at", "2026-06-28T00:00:00Z"}}}),
       "legs[1].executed_at", "must not be before the first entry leg"},
  };
  // Duplicate and missing ids are named by their place in the patch. Time-order errors are named
  // by place in the merged leg list, so moving the entry after the exit reports legs[1] just as
  // moving the exit does.
  for (const auto& c : cases) {
    const auto result = applyTradePatch(storedTrade(), json{{"legs", c.legs}}, kCatalog);
    ASSERT_FALSE(result.ok()) << c.name;
    EXPECT_EQ(result.error().kind, InputErrorKind::Invalid) << c.name;
    EXPECT_EQ(result.error().errors[0].field, c.field) << c.name;
    EXPECT_EQ(result.error().errors[0].message, c.message) << c.name;
  }
  // A tab before the scheme is refused like the blanks in the create cases.
  const auto link =
      applyTradePatch(storedTrade(), json{{"chart_links", json::array({"\tjavascript:alert(1)"})}}, kCatalog);
  ASSERT_FALSE(link.ok());
  EXPECT_EQ(link.error().errors[0].field, "chart_links[0]");
}

// Drops the exit and raises the entry to 0.3, leaving 0.3 open for the close tests.
TradeFields openTrade() {
  TradeFields fields = storedTrade();
  fields.legs.pop_back();
  fields.legs[0].quantity = Decimal::parse("0.3").value();
  return fields;
}

// Amounts are kept exactly as typed: one with more places than are stored, or too long
// to read, is refused with its field wherever it comes in, never rounded.
TEST(TradeRequestTest, RefusesAmountsThatWouldNotBeKeptExactly) {
  using P = json::json_pointer;
  // Nine places is one more than is kept, and 200000 characters is far beyond the 40-character
  // cap.
  const std::string nineplaces = "0.123456789";
  const std::string huge(200000, '9');
  const struct {
    json body;
    std::string field;
    std::string message;
  } creates[] = {
      {with(validBody(), P("/legs/0/price"), "0.000000001"), "legs[0].price", "must have at most 8 decimal places"},
      {with(validBody(), P("/legs/1/quantity"), nineplaces), "legs[1].quantity", "must have at most 8 decimal places"},
      {with(validBody(), P("/legs/0/fees"), nineplaces), "legs[0].fees", "must have at most 8 decimal places"},
      {with(validBody(), P("/legs/0/planned_sl"), "64000.000000001"), "legs[0].planned_sl",
       "must have at most 8 decimal places"},
      {with(validBody(), P("/legs/0/planned_tp"), huge), "legs[0].planned_tp", "must be at most 40 characters"},
      {with(validBody(), P("/contract_size"), nineplaces), "contract_size", "must have at most 8 decimal places"},
      {with(validBody(), P("/futures/funding_fees"), "-1.000000005"), "futures.funding_fees",
       "must have at most 8 decimal places"},
      {with(validBody(), P("/futures/leverage"), 10.123456789), "futures.leverage",
       "must have at most 8 decimal places"},
      {with(validBody(), P("/legs/0/price"), huge), "legs[0].price", "must be at most 40 characters"},
  };
  for (const auto& c : creates) {
    const auto result = readNewTrade(c.body, kCatalog);
    ASSERT_FALSE(result.ok()) << c.field;
    EXPECT_EQ(result.error().kind, InputErrorKind::Invalid) << c.field;
    EXPECT_EQ(result.error().errors[0].field, c.field);
    EXPECT_EQ(result.error().errors[0].message, c.message) << c.field;
  }

  // A patch runs the same exactness rule and names the leg by its patch position.
  const auto patched = applyTradePatch(
      storedTrade(), json{{"legs", json::array({{{"id", "leg-exit"}, {"price", "66500.000000001"}}})}}, kCatalog);
  ASSERT_FALSE(patched.ok());
  EXPECT_EQ(patched.error().errors[0].field, "legs[0].price");
  EXPECT_EQ(patched.error().errors[0].message, "must have at most 8 decimal places");

  // A close body is a single exit, so its field names carry no leg prefix.
  const auto closed = applyTradeClose(
      openTrade(), json{{"price", "66000"}, {"quantity", "0.000000001"}, {"executed_at", "2026-06-28"}}, kCatalog);
  ASSERT_FALSE(closed.ok());
  EXPECT_EQ(closed.error().errors[0].field, "quantity");
  EXPECT_EQ(closed.error().errors[0].message, "must have at most 8 decimal places");
}

TEST(TradeRequestTest, CloseAddsAnExitAndAppendsTheReflection) {
  const json body{{"price", "66000"},
                  {"quantity", "0.1"},
                  {"fees", "1"},
                  {"executed_at", "2026-06-28T10:00:00.000Z"},
                  {"journal", "  Took profit at resistance.  "},
                  {"followed_plan", false},
                  {"emotion_id", "emo-mine"}};
  // The close note is trimmed and appended after a blank line, and followed_plan and emotion_id
  // replace the stored ones. Closing 0.1 of 0.3 leaves the trade open.
  const auto partial = applyTradeClose(openTrade(), body, kCatalog);
  ASSERT_TRUE(partial.ok()) << partial.error().detail();
  EXPECT_EQ(partial->journal, "Pre-trade: breakout.\n\nTook profit at resistance.");
  EXPECT_EQ(partial->followedPlan, false);
  EXPECT_EQ(partial->emotionId, "emo-mine");
  const TradeDerived afterPartial = deriveTrade(*partial);
  EXPECT_EQ(afterPartial.status, TradeStatus::Open);
  // (66000 − 65000) × 0.1 − 5 − 1.
  EXPECT_EQ(afterPartial.pnl->toString(), "94");

  // The second close takes the remaining 0.2. With no journal key it leaves the notes as they
  // were.
  json rest = body;
  rest["quantity"] = "0.2";
  rest.erase("journal");
  const auto closed = applyTradeClose(*partial, rest, kCatalog);
  ASSERT_TRUE(closed.ok()) << closed.error().detail();
  EXPECT_EQ(deriveTrade(*closed).status, TradeStatus::Closed);
  EXPECT_EQ(closed->journal, partial->journal);
}

TEST(TradeRequestTest, CloseRefusesMoreThanTheOpenQuantity) {
  // 0.30000001 is one unit of the eighth place above the open 0.3, and the message states the open
  // quantity.
  const json body{{"price", "66000"}, {"quantity", "0.30000001"}, {"executed_at", "2026-06-28T10:00:00Z"}};
  const auto result = applyTradeClose(openTrade(), body, kCatalog);
  ASSERT_FALSE(result.ok());
  EXPECT_EQ(result.error().errors[0].field, "quantity");
  EXPECT_EQ(result.error().errors[0].message, "must not exceed the open quantity of 0.3");

  // With no stored journal, the note becomes the whole journal with no leading blank line.
  const auto noNotes = applyTradeClose(
      [] {
        TradeFields f = openTrade();
        f.journal.reset();
        return f;
      }(),
      json{{"price", "1"}, {"quantity", "0.3"}, {"executed_at", "2026-06-28"}, {"journal", "Out."}}, kCatalog);
  ASSERT_TRUE(noNotes.ok());
  EXPECT_EQ(noNotes->journal, "Out.");
}

TEST(TradeRequestTest, CloseRefusesATimeBeforeTheTradeOpened) {
  // One second before the demo entry's time is refused, while exactly that time is accepted, so
  // the bound is inclusive.
  const json before{{"price", "66000"}, {"quantity", "0.1"}, {"executed_at", "2026-06-26T09:59:59Z"}};
  const auto result = applyTradeClose(openTrade(), before, kCatalog);
  ASSERT_FALSE(result.ok());
  EXPECT_EQ(result.error().errors[0].field, "executed_at");
  EXPECT_EQ(result.error().errors[0].message, "must not be before the trade opened");
  json atOpening = before;
  atOpening["executed_at"] = "2026-06-26T10:00:00Z";
  EXPECT_TRUE(applyTradeClose(openTrade(), atOpening, kCatalog).ok());
}

}  // namespace
}  // namespace keldran::http
