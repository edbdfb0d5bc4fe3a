/*
 * Checks deriveTrade, which reads the side, symbol, contract size, legs and optional futures
 * settings of a TradeFields. It returns a TradeDerived with the P&L, average entry price, status,
 * opening and closing times and reward-to-risk figures. Small builders turn text literals into
 * Decimal and EpochMillis values and assemble legs and trades, so each table row states its inputs
 * as typed text. Results are compared through toString, so each expectation also fixes the
 * canonical text of the number.
 */
#include "domain/trade_derivation.h"

#include <gtest/gtest.h>

#include "domain/execution_time.h"

namespace keldran {
namespace {

// Both helpers unwrap with value(), on the assumption that every literal in this file parses.
Decimal dec(std::string_view text) { return Decimal::parse(text).value(); }
EpochMillis at(std::string_view text) { return parseExecutionTime(text).value(); }

TradeLeg leg(LegType type, std::string_view price, std::string_view quantity, std::string_view fees,
             std::string_view time) {
  // The leg keeps an empty id and leaves every optional member unset. Tests that need planned
  // levels set them afterwards.
  return TradeLeg{"", type, dec(price), dec(quantity), dec(fees), std::nullopt, std::nullopt, at(time), std::nullopt};
}
// The default times put the exit a day after the entry, so rows that do not care about time still
// have their legs in order.
TradeLeg entry(std::string_view price, std::string_view quantity, std::string_view fees = "0",
               std::string_view time = "2026-03-01T10:00:00Z") {
  return leg(LegType::Entry, price, quantity, fees, time);
}
TradeLeg exitLeg(std::string_view price, std::string_view quantity, std::string_view fees = "0",
                 std::string_view time = "2026-03-02T10:00:00Z") {
  return leg(LegType::Exit, price, quantity, fees, time);
}

// Passing a funding amount makes the trade futures, with leverage 10 and cross margin. Leaving it
// out makes it spot with no futures settings.
TradeFields trade(std::string side, std::string symbol, std::vector<TradeLeg> legs, std::string_view contractSize = "1",
                  std::optional<std::string_view> funding = std::nullopt) {
  TradeFields fields;
  fields.marketType = funding ? "futures" : "spot";
  fields.side = std::move(side);
  fields.symbol = std::move(symbol);
  fields.exchange = "Binance";
  fields.contractSize = dec(contractSize);
  fields.legs = std::move(legs);
  if (funding) fields.futures = FuturesSettings{Decimal(10), "cross", dec(*funding)};
  return fields;
}

TEST(TradeDerivationTest, ComputesPnlAverageEntryAndStatusFromTheLegs) {
  const struct {
    std::string name;
    TradeFields fields;
    std::optional<std::string> pnl;
    std::string avgEntry;
    TradeStatus status;
  } cases[] = {
      // (66500 − 65000) × 0.1 = 150, minus 5 + 5 fees.
      {"long with fees on both legs",
       trade("long", "BTC/USDT", {entry("65000", "0.1", "5"), exitLeg("66500", "0.1", "5")}, "1", "0"), "140", "65000",
       TradeStatus::Closed},
      // −(90 − 100) × 2 = 20.
      {"short gains when the price falls", trade("short", "ETH/USDT", {entry("100", "2"), exitLeg("90", "2")}), "20",
       "100", TradeStatus::Closed},
      // sell counts as short: −(55 − 50) × 1 = −5, minus 1 in fees.
      {"spot sell counts as short", trade("sell", "SOL/USDT", {entry("50", "1", "0.5"), exitLeg("55", "1", "0.5")}),
       "-6", "50", TradeStatus::Closed},
      {"spot buy counts as long", trade("buy", "SOL/USDT", {entry("50", "1"), exitLeg("55", "1")}), "5", "50",
       TradeStatus::Closed},
      // avg (100 × 1 + 110 × 3) ÷ 4 = 107.5; (120 − 107.5) × 4 = 50; fees 1 + 1 + 2.
      {"several entries at different prices",
       trade("long", "BTC/USDT", {entry("100", "1", "1"), entry("110", "3", "1"), exitLeg("120", "4", "2")}), "46",
       "107.5", TradeStatus::Closed},
      // avg 302 ÷ 3 is no finite decimal, yet (102 − 302/3) × 3 is exactly 4.
      {"average entry kept exact inside the P&L",
       trade("long", "BTC/USDT", {entry("100", "1"), entry("101", "2"), exitLeg("102", "3")}), "4", "100.66666667",
       TradeStatus::Closed},
      // (110 − 100) × 1 of 2 entered.
      {"partial exit leaves the trade open", trade("long", "BTC/USDT", {entry("100", "2"), exitLeg("110", "1")}), "10",
       "100", TradeStatus::Open},
      // 10 × 1 + 20 × 1.
      {"second exit closes it",
       trade("long", "BTC/USDT",
             {entry("100", "2"), exitLeg("110", "1"), exitLeg("120", "1", "0", "2026-03-03T10:00:00Z")}),
       "30", "100", TradeStatus::Closed},
      {"funding paid lowers the P&L", trade("long", "BTC/USDT", {entry("100", "1"), exitLeg("110", "1")}, "1", "2.5"),
       "7.5", "100", TradeStatus::Closed},
      {"funding received raises it", trade("long", "BTC/USDT", {entry("100", "1"), exitLeg("110", "1")}, "1", "-1"),
       "11", "100", TradeStatus::Closed},
      // 0.005 × 0.5 × 100000 = 250, minus 3.
      {"contract size of a forex lot",
       trade("long", "EUR/USD", {entry("1.1000", "0.5", "1.5"), exitLeg("1.1050", "0.5", "1.5")}, "100000"), "247",
       "1.1", TradeStatus::Closed},
      // 3 × 100 = 300 lira, ÷ 33 = 9.0909… dollars, minus 10 fees.
      {"quote currency taken back to dollars",
       trade("long", "USDT/TRY", {entry("30", "100", "5"), exitLeg("33", "100", "5")}), "-0.90909091", "30",
       TradeStatus::Closed},
      {"lower-case symbol converts too", trade("long", "usdt/try", {entry("30", "100"), exitLeg("33", "100")}),
       "9.09090909", "30", TradeStatus::Closed},
      {"dollar quote is not converted", trade("long", "USDC/USDT", {entry("1", "100"), exitLeg("1.01", "100")}), "1",
       "1", TradeStatus::Closed},
      {"no exit means no P&L", trade("long", "BTC/USDT", {entry("100", "1", "3")}), std::nullopt, "100",
       TradeStatus::Open},
  };
  // Each row is derived on its own. pnl is compared as optional text, so a trade with no exit must
  // give no P&L rather than zero. An open trade with a partial exit still gets the P&L of the
  // quantity already exited.
  for (const auto& c : cases) {
    const TradeDerived derived = deriveTrade(c.fields);
    EXPECT_EQ(derived.pnl ? std::optional(derived.pnl->toString()) : std::nullopt, c.pnl) << c.name;
    EXPECT_EQ(derived.avgEntryPrice.toString(), c.avgEntry) << c.name;
    EXPECT_EQ(derived.status, c.status) << c.name;
  }
}

TEST(TradeDerivationTest, OpenedAtIsTheFirstEntryAndClosedAtTheLastExitOnceClosed) {
  TradeFields fields =
      trade("long", "BTC/USDT",
            {entry("100", "1", "0", "2026-03-05T08:00:00Z"), entry("100", "1", "0", "2026-03-01T09:00:00Z"),
             exitLeg("110", "1", "0", "2026-03-07T12:00:00Z")});
  // openedAt is the earliest entry time, not the first entry in list order. closedAt stays empty
  // while one of the two entered units is still held.
  TradeDerived derived = deriveTrade(fields);
  EXPECT_EQ(derived.openedAt, at("2026-03-01T09:00:00Z"));
  EXPECT_FALSE(derived.closedAt);

  // This exit is earlier than the one already there, yet once both units are out closedAt becomes
  // the latest exit time.
  fields.legs.push_back(exitLeg("110", "1", "0", "2026-03-06T12:00:00Z"));
  derived = deriveTrade(fields);
  EXPECT_EQ(derived.closedAt, at("2026-03-07T12:00:00Z"));
}

TEST(TradeDerivationTest, RewardToRiskComesFromTheFirstEntryLegsPlannedLevels) {
  // withPlan sets both planned levels and withStop only the stop, so rows can compare a full plan
  // with a stop that has no target.
  const auto withPlan = [](TradeLeg leg, std::string_view sl, std::string_view tp) {
    leg.plannedSl = dec(sl);
    leg.plannedTp = dec(tp);
    return leg;
  };
  const auto withStop = [](TradeLeg leg, std::string_view sl) {
    leg.plannedSl = dec(sl);
    return leg;
  };
  const struct {
    std::string name;
    TradeFields fields;
    std::optional<std::string> planned;
    std::optional<std::string> realized;
    std::optional<std::string> r;  // the R-multiple: the realised ratio, also without a target
  } cases[] = {
      // planned 15 ÷ 5 = 3; P&L 20 ÷ (5 × 2) = 2.
      {"long win", trade("long", "BTC/USDT", {withPlan(entry("100", "2"), "95", "115"), exitLeg("110", "2")}), "3", "2",
       "2"},
      // planned 10 ÷ 5 = 2; P&L −2 ÷ 5 = −0.4.
      {"short loss", trade("short", "BTC/USDT", {withPlan(entry("100", "1"), "105", "90"), exitLeg("102", "1")}), "2",
       "-0.4", "-0.4"},
      // risk 3 × 100 lira at the stop of 27 is 300 ÷ 27 dollars; P&L 300 ÷ 33; ratio 27 ÷ 33.
      {"foreign quote", trade("long", "USDT/TRY", {withPlan(entry("30", "100"), "27", "36"), exitLeg("33", "100")}),
       "2", "0.8182", "0.8182"},
      // 0.00014999 ÷ 3 is 0.0000499966…: 0 at four places, though it would pass through
      // 0.00005 if it were rounded to eight places first.
      {"rounded once",
       trade("long", "BTC/USDT", {withPlan(entry("100", "1"), "97", "100.00014999"), exitLeg("100.00014999", "1")}),
       "0", "0", "0"},
      // 1 ÷ 3 and 2 ÷ 3 of the risk.
      {"thirds", trade("long", "BTC/USDT", {withPlan(entry("100", "1"), "97", "101"), exitLeg("102", "1")}), "0.3333",
       "0.6667", "0.6667"},
      {"stop at the entry price has no ratio",
       trade("long", "BTC/USDT", {withPlan(entry("100", "1"), "100", "110"), exitLeg("105", "1")}), std::nullopt,
       std::nullopt, std::nullopt},
      {"open trade has a plan but no result", trade("long", "BTC/USDT", {withPlan(entry("100", "1"), "90", "120")}),
       "2", std::nullopt, std::nullopt},
      {"no plan", trade("long", "BTC/USDT", {entry("100", "1"), exitLeg("105", "1")}), std::nullopt, std::nullopt,
       std::nullopt},
      // risk 5 × 2 with no target: no planned ratio, the result still in units of the risk.
      {"stop without a target", trade("long", "BTC/USDT", {withStop(entry("100", "2"), "95"), exitLeg("93", "2")}),
       std::nullopt, std::nullopt, "-1.4"},
  };
  // The ratios use the planned levels of the first entry leg. The planned ratio is the target
  // distance over the stop distance. The realised ratio and the R-multiple divide the P&L by the
  // risk, which is stop distance times quantity. Each is rounded to four places once. The realised
  // ratio needs a target, the R-multiple does not, and neither exists before an exit. A stop equal
  // to the entry price means zero risk and so no ratio at all.
  for (const auto& c : cases) {
    const TradeDerived derived = deriveTrade(c.fields);
    EXPECT_EQ(derived.plannedRr ? std::optional(derived.plannedRr->toString()) : std::nullopt, c.planned) << c.name;
    EXPECT_EQ(derived.realizedRr ? std::optional(derived.realizedRr->toString()) : std::nullopt, c.realized) << c.name;
    EXPECT_EQ(derived.rMultiple ? std::optional(derived.rMultiple->toString()) : std::nullopt, c.r) << c.name;
  }
}

}  // namespace
}  // namespace keldran
