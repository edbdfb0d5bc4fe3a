/*
 * Tests groupFills, which turns numbered fills and the journal's open trades into grouped trades
 * and unmatched fills. fill() and openLong() build inputs at minute offsets from one fixed
 * instant. numbered() gives each fill its request index. describe() and describeAll() flatten the
 * result into strings, so each case compares one list. Cases cover positions kept apart per market
 * and symbol, reversal of a futures position, spot sells without a position, continuing open
 * trades, where fees go, and the leg limit.
 */
#include "domain/fill_grouping.h"

#include <gtest/gtest.h>

#include "domain/execution_time.h"
#include "domain/trade_derivation.h"
#include "domain/trade_rules.h"

namespace keldran {
namespace {

// value() stops the test on text that does not parse, so only pass valid numbers.
Decimal dec(std::string_view text) { return Decimal::parse(text).value(); }

// A fill at minute `minute` of one day; fees in USDT unless given.
Fill fill(std::string source, std::string side, std::string_view quantity, std::string_view price, int minute,
          std::string market = "futures", std::string_view fee = "0", std::string feeAsset = "USDT",
          std::string symbol = "BTC/USDT") {
  Fill f;
  f.sourceId = std::move(source);
  f.symbol = std::move(symbol);
  f.marketType = std::move(market);
  f.exchange = "Binance";
  // Any side other than "buy" becomes a sell.
  f.side = side == "buy" ? FillSide::Buy : FillSide::Sell;
  f.price = dec(price);
  f.quantity = dec(quantity);
  f.fee = dec(fee);
  f.feeAsset = std::move(feeAsset);
  // The offset is in milliseconds: minute 5 lies 300,000 after the base instant, and the LL suffix
  // keeps the product 64-bit.
  f.executedAt = parseExecutionTime("2026-03-01T10:00:00Z").value() + minute * 60'000LL;
  return f;
}

std::vector<NumberedFill> numbered(std::vector<Fill> fills) {
  std::vector<NumberedFill> out;
  // The index is the position in the given vector. Unmatched entries and errors report it, even
  // when execution time reorders the fills.
  for (std::size_t i = 0; i < fills.size(); ++i) out.push_back({i, std::move(fills[i])});
  return out;
}

// "long open: entry 1@100 fee 0 (a), exit ..." — what a trader would check of a trade.
std::string describe(const GroupedTrade& trade) {
  // A continued trade is prefixed with the journal id it extends. A trade reads as open while
  // openQuantity is non-zero.
  std::string text = trade.continuedId ? "continues " + *trade.continuedId + " " : "";
  text += trade.fields.side + (openQuantity(trade.fields).sign() == 0 ? " closed:" : " open:");
  for (const TradeLeg& leg : trade.fields.legs)
    text += std::string(" ") + legTypeName(leg.type) + " " + leg.quantity.toString() + "@" + leg.price.toString() +
            " fee " + leg.fees.toString() + " (" + leg.sourceId.value_or("") + ")";
  return text;
}

std::vector<std::string> describeAll(const FillGrouping& grouping) {
  std::vector<std::string> all;
  for (const auto& trade : grouping.trades) all.push_back(describe(trade));
  // Unmatched fills come after all trades, each with its request index and reason code.
  for (const auto& unmatched : grouping.unmatched)
    all.push_back("unmatched " + std::to_string(unmatched.index) + " " + unmatched.reason);
  return all;
}

// A journal trade already open with one entry at price 100. Spot uses side buy and other markets
// long. The journal text lets fee notes be checked for being appended below it.
OpenTrade openLong(std::string id, std::string_view quantity, int minute, std::string market = "futures") {
  TradeFields fields;
  fields.marketType = market;
  fields.side = market == "spot" ? "buy" : "long";
  fields.symbol = "BTC/USDT";
  fields.exchange = "Binance";
  fields.journal = "Bought the breakout";
  TradeLeg leg;
  leg.price = dec("100");
  leg.quantity = dec(quantity);
  leg.executedAt = parseExecutionTime("2026-03-01T10:00:00Z").value() + minute * 60'000LL;
  fields.legs.push_back(leg);
  // The third value is the opening time. Fills before it start from flat, and later ones continue
  // this trade.
  return {std::move(id), std::move(fields), leg.executedAt};
}

TEST(FillGroupingTest, GroupsFillsIntoTradesByPosition) {
  const struct {
    std::string name;
    std::vector<Fill> fills;
    std::vector<OpenTrade> open;
    std::vector<std::string> expected;
  } cases[] = {
      {"scale-in and partial exits make one closed trade",
       {fill("a", "buy", "1", "100", 0), fill("b", "buy", "1", "110", 1), fill("c", "sell", "0.5", "120", 2),
        fill("d", "sell", "1.5", "130", 3)},
       {},
       {"long closed: entry 1@100 fee 0 (a) entry 1@110 fee 0 (b) exit 0.5@120 fee 0 (c) exit 1.5@130 fee 0 (d)"}},
      {"a partial exit leaves the trade open",
       {fill("a", "sell", "2", "100", 0), fill("b", "buy", "0.5", "90", 1)},
       {},
       {"short open: entry 2@100 fee 0 (a) exit 0.5@90 fee 0 (b)"}},
      {"a futures position crossing zero closes and opens the reverse trade, the fee split",
       {fill("a", "buy", "1", "100", 0, "futures", "0.1"), fill("b", "sell", "3", "90", 1, "futures", "0.3")},
       {},
       {"long closed: entry 1@100 fee 0.1 (a) exit 1@90 fee 0.1 (b)", "short open: entry 2@90 fee 0.2 ()"}},
      {"a spot sell without a position is unmatched",
       {fill("a", "sell", "1", "100", 0, "spot"), fill("b", "buy", "1", "100", 1, "spot")},
       {},
       {"buy open: entry 1@100 fee 0 (b)", "unmatched 0 no_open_position"}},
      {"a spot sell beyond the position is unmatched and leaves the position",
       {fill("a", "buy", "1", "100", 0, "spot"), fill("b", "sell", "2", "110", 1, "spot"),
        fill("c", "sell", "1", "120", 2, "spot")},
       {},
       {"buy closed: entry 1@100 fee 0 (a) exit 1@120 fee 0 (c)", "unmatched 1 beyond_open_position"}},
      {"an open trade of the journal is continued by later fills",
       {fill("a", "sell", "1", "120", 5)},
       {openLong("t1", "1", 0)},
       {"continues t1 long closed: entry 1@100 fee 0 () exit 1@120 fee 0 (a)"}},
      {"fills before the open trade's opening start from flat, later ones continue it",
       {fill("a", "buy", "1", "90", 0), fill("b", "sell", "1", "95", 1), fill("c", "buy", "2", "120", 10)},
       {openLong("t1", "1", 5)},
       {"long closed: entry 1@90 fee 0 (a) exit 1@95 fee 0 (b)",
        "continues t1 long open: entry 1@100 fee 0 () entry 2@120 fee 0 (c)"}},
      {"an open trade without later fills is left as it was",
       {fill("a", "buy", "1", "90", 0)},
       {openLong("t1", "1", 5)},
       {"long open: entry 1@90 fee 0 (a)"}},
      {"two identical fills both count",
       {fill("a", "buy", "1", "100", 0, "spot"), fill("b", "buy", "1", "100", 0, "spot")},
       {},
       {"buy open: entry 1@100 fee 0 (a) entry 1@100 fee 0 (b)"}},
      {"fills are taken in execution order, not request order",
       {fill("b", "sell", "1", "110", 1, "spot"), fill("a", "buy", "1", "100", 0, "spot")},
       {},
       {"buy closed: entry 1@100 fee 0 (a) exit 1@110 fee 0 (b)"}},
      {"markets are apart: spot and futures, and each symbol",
       {fill("a", "buy", "1", "100", 0, "spot"), fill("b", "sell", "1", "100", 1, "futures"),
        fill("c", "buy", "1", "3", 2, "spot", "0", "USDT", "ETH/USDT")},
       {},
       {"buy open: entry 1@100 fee 0 (a)", "short open: entry 1@100 fee 0 (b)", "buy open: entry 1@3 fee 0 (c)"}},
  };
  // Each case groups afresh. ok() is asserted first, since a refusal has no trades to describe.
  for (const auto& c : cases) {
    const auto grouping = groupFills(numbered(c.fills), c.open);
    ASSERT_TRUE(grouping.ok()) << c.name;
    EXPECT_EQ(describeAll(*grouping), c.expected) << c.name;
  }
}

TEST(FillGroupingTest, PutsFeesOnLegsOrInTheNotes) {
  const struct {
    std::string name;
    std::vector<Fill> fills;
    std::vector<OpenTrade> open;
    std::vector<std::string> legFees;
    std::optional<std::string> notes;
  } cases[] = {
      {"a fee in the quote asset goes on its leg",
       {fill("a", "buy", "2", "100", 0, "spot", "0.2", "usdt")},
       {},
       {"0.2"},
       std::nullopt},
      {"a fee in the base asset is converted at the fill's price",
       {fill("a", "buy", "2", "100", 0, "spot", "0.002", "BTC")},
       {},
       {"0.2"},
       std::nullopt},
      {"fees in another asset are summed into one note line per asset",
       {fill("a", "buy", "1", "100", 0, "spot", "0.001", "BNB"),
        fill("b", "sell", "1", "110", 1, "spot", "0.002", "BNB"),
        fill("c", "buy", "1", "100", 0, "spot", "0.5", "USDT", "BTC/USDT")},
       {},
       {"0", "0.5", "0"},
       "Fee paid in BNB: 0.003"},
      {"a continued trade keeps its notes and gets the line below them",
       {fill("a", "sell", "1", "120", 5, "futures", "0.003", "BNB")},
       {openLong("t1", "1", 0)},
       {"0", "0"},
       "Bought the breakout\nFee paid in BNB: 0.003"},
  };
  // In the third case fill c shares minute 0 with a and comes after it, so the legs read a, c, b
  // and its fee of 0.5 sits in the middle.
  for (const auto& c : cases) {
    const auto grouping = groupFills(numbered(c.fills), c.open);
    ASSERT_TRUE(grouping.ok()) << c.name;
    // Every case must end in exactly one trade, so trades[0] is the only one inspected.
    ASSERT_EQ(grouping->trades.size(), 1u) << c.name;
    const TradeFields& trade = grouping->trades[0].fields;
    std::vector<std::string> fees;
    for (const TradeLeg& leg : trade.legs) fees.push_back(leg.fees.toString());
    EXPECT_EQ(fees, c.legFees) << c.name;
    EXPECT_EQ(trade.journal, c.notes) << c.name;
  }
}

// kMaxLegs + 1 buys of one position are built. The expected field, fills[100], and the message
// both imply kMaxLegs is 100. The last fill is refused, and the whole grouping fails with one
// error.
TEST(FillGroupingTest, RefusesAFillThatWouldGiveItsTradeTooManyLegs) {
  std::vector<Fill> fills;
  for (int i = 0; i <= static_cast<int>(kMaxLegs); ++i) fills.push_back(fill(std::to_string(i), "buy", "1", "100", i));
  const auto grouping = groupFills(numbered(fills), {});
  ASSERT_FALSE(grouping.ok());
  ASSERT_EQ(grouping.error().errors.size(), 1u);
  EXPECT_EQ(grouping.error().errors[0].field, "fills[100]");
  EXPECT_EQ(grouping.error().errors[0].message, "would give its trade more than 100 legs");
}

}  // namespace
}  // namespace keldran
