/*
 * Tests reading JSON bodies into trade and fill imports. readTradeImport and readFillImport return
 * either the items or an InputError listing every problem with a field path such as
 * trades[1].side. validFill() is one complete fill. with() replaces a single value at a JSON
 * pointer, and fieldsOf() flattens the errors into "field message" strings for comparison.
 */
#include "http/import_request.h"

#include <gtest/gtest.h>

#include "support/demo_trade.h"

namespace keldran::http {
namespace {

using nlohmann::json;

// Market type and side are written in mixed case, so reading them checks that they come out as
// spot and FillSide::Sell.
json validFill() {
  return {{"source_id", "8812"},   {"symbol", "BTC/USDT"},
          {"market_type", "Spot"}, {"exchange", "Binance"},
          {"side", "SELL"},        {"price", "65000"},
          {"quantity", "0.01"},    {"fee", "0.65"},
          {"fee_asset", "USDT"},   {"executed_at", "2026-03-01T10:00:00Z"}};
}

// body arrives by value, so each case edits its own copy. A nullptr value writes JSON null, which
// the reader treats like a missing field.
json with(json body, const json::json_pointer& pointer, json value) {
  body[pointer] = std::move(value);
  return body;
}

std::vector<std::string> fieldsOf(const InputError& error) {
  std::vector<std::string> fields;
  for (const auto& problem : error.errors) fields.push_back(problem.field + " " + problem.message);
  return fields;
}

TEST(ImportRequestTest, ReadsTradesWithTheirSourceIds) {
  json second = testing::demoTradeBody();
  second["source_id"] = "row-2";
  // The demo body carries no source_id, so the first trade has none while the second keeps the one
  // set above.
  const auto import = readTradeImport({{"trades", {testing::demoTradeBody(), second}}, {"dry_run", true}}, {});
  ASSERT_TRUE(import.ok()) << import.error().detail();
  EXPECT_TRUE(import->dryRun);
  ASSERT_EQ(import->trades.size(), 2u);
  EXPECT_EQ(import->trades[0].sourceId, std::nullopt);
  EXPECT_EQ(import->trades[1].sourceId, "row-2");
}

TEST(ImportRequestTest, ListsEveryProblemOfEveryTradeUnderItsIndex) {
  json broken = with(testing::demoTradeBody(), "/legs/0/price"_json_pointer, "-1");
  broken["source_id"] = std::string(201, 'x');
  const json body = {
      {"trades", {testing::demoTradeBody(), broken, 7, with(testing::demoTradeBody(), "/side"_json_pointer, 3)}}};
  const auto import = readTradeImport(body, {});
  ASSERT_FALSE(import.ok());
  EXPECT_EQ(import.error().kind, InputErrorKind::Invalid);
  // Errors follow trade order. A trade that is not an object gets one error at its index rather
  // than field errors. The 201-character source id breaks the limit of 200.
  EXPECT_EQ(fieldsOf(import.error()),
            (std::vector<std::string>{"trades[1].legs[0].price must be a number greater than 0",
                                      "trades[1].source_id must be 1 to 200 characters",
                                      "trades[2] must be a JSON object", "trades[3].side must be text"}));
}

TEST(ImportRequestTest, RefusesBatchesOfTheWrongSize) {
  const struct {
    std::string name;
    json body;
    std::string expected;
  } cases[] = {
      {"no trades", json{{"trades", json::array()}}, "trades must hold 1 to 1000 trades"},
      {"too many trades", json{{"trades", json(1001, testing::demoTradeBody())}}, "trades must hold 1 to 1000 trades"},
      {"trades missing", json::object(), "trades is required"},
      {"fills not a list", json{{"fills", "x"}}, "fills must be a list"},
      {"too many fills", json{{"fills", json(5001, validFill())}}, "fills must hold 1 to 5000 fills"},
  };
  for (const auto& c : cases) {
    // A body holding a fills key is read as a fill import, and anything else as a trade import.
    // Only the first error is compared with the expected text.
    const bool fills = c.body.contains("fills");
    const auto error = fills ? readFillImport(c.body).error() : readTradeImport(c.body, {}).error();
    ASSERT_FALSE(error.errors.empty()) << c.name;
    EXPECT_EQ(fieldsOf(error).front(), c.expected) << c.name;
  }
}

TEST(ImportRequestTest, ReadsAFill) {
  const auto import = readFillImport({{"fills", {validFill()}}});
  ASSERT_TRUE(import.ok()) << import.error().detail();
  const Fill& fill = import->fills.at(0);
  EXPECT_EQ(fill.marketType, "spot");
  EXPECT_EQ(fill.side, FillSide::Sell);
  EXPECT_EQ(fill.fee.toString(), "0.65");
  EXPECT_EQ(fill.sourceId, "8812");
}

TEST(ImportRequestTest, RefusesBrokenFills) {
  const struct {
    std::string name;
    json fill;
    std::string expected;
  } cases[] = {
      {"no source id", with(validFill(), "/source_id"_json_pointer, nullptr), "fills[0].source_id is required"},
      {"a symbol without a quote", with(validFill(), "/symbol"_json_pointer, "BTCUSDT"),
       "fills[0].symbol must be a pair written BASE/QUOTE of at most 32 characters"},
      {"a long side", with(validFill(), "/side"_json_pointer, "long"), "fills[0].side must be buy or sell"},
      {"a zero quantity", with(validFill(), "/quantity"_json_pointer, "0"),
       "fills[0].quantity must be a number greater than 0"},
      {"a fee without its asset", with(validFill(), "/fee_asset"_json_pointer, ""),
       "fills[0].fee_asset is required with a fee"},
      {"a negative fee", with(validFill(), "/fee"_json_pointer, "-1"), "fills[0].fee must be a number of at least 0"},
      {"a time that is not one", with(validFill(), "/executed_at"_json_pointer, "yesterday"),
       "fills[0].executed_at must be a date and time in ISO 8601"},
  };
  for (const auto& c : cases) {
    // The broken fill goes second, after a valid one, so its errors carry index 1. Valid
    // neighbours must add no errors.
    const auto import = readFillImport({{"fills", {validFill(), c.fill}}});
    ASSERT_FALSE(import.ok()) << c.name;
    std::vector<std::string> expected{c.expected};
    // The first eight characters are exactly "fills[0]", so replace moves the expected path to the
    // second fill.
    expected[0].replace(0, 8, "fills[1]");
    EXPECT_EQ(fieldsOf(import.error()), expected) << c.name;
  }
}

}  // namespace
}  // namespace keldran::http
