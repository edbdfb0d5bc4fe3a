#pragma once

#include <nlohmann/json.hpp>

namespace keldran::testing {

// The demo trade as the interface sends it: a closed long BTC/USDT futures trade,
// entry 65000 and exit 66500 of 0.1 with 5 in fees on each leg, so a P&L of 140.
inline nlohmann::json demoTradeBody() {
  using nlohmann::json;
  return {{"title", "BTC/USDT · long (demo)"},
          {"journal", "Pre-trade: Breakout setup on 4H. Waited for retest."},
          {"market_type", "futures"},
          {"side", "long"},
          {"symbol", "BTC/USDT"},
          {"exchange", "Binance"},
          {"followed_plan", true},
          {"legs", json::array({{{"leg_type", "entry"},
                                 {"price", "65000"},
                                 {"quantity", "0.1"},
                                 {"fees", "5"},
                                 {"planned_sl", "64000"},
                                 {"planned_tp", "67000"},
                                 {"executed_at", "2026-06-26T10:00:00.000Z"}},
                                {{"leg_type", "exit"},
                                 {"price", "66500"},
                                 {"quantity", "0.1"},
                                 {"fees", "5"},
                                 {"executed_at", "2026-06-27T10:00:00.000Z"}}})},
          {"futures", {{"leverage", 10}, {"margin_type", "cross"}, {"funding_fees", "0"}}}};
}

}  // namespace keldran::testing
