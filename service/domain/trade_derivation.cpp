/*
 * Computes a trade's derived values from its legs: average entry price, realised P&L, status, open
 * and close times, and reward-to-risk figures. deriveTrade computes the exact average entry first
 * and feeds it to the P&L, and through the P&L to the R multiple; only the stored average is
 * rounded. Quantities are summed per leg type. For symbols quoted in a non-dollar currency,
 * amounts are divided by a price so they come out in dollars.
 */
#include "domain/trade_derivation.h"

#include <algorithm>
#include <cctype>
#include <string>

#include "common/text.h"

namespace keldran {
namespace {

bool isDollarCurrency(std::string_view code) { return code == "USD" || code == "USDT" || code == "USDC"; }

Decimal sumQuantities(const TradeFields& fields, LegType type) {
  Decimal total;
  for (const auto& leg : fields.legs)
    if (leg.type == type) total += leg.quantity;
  return total;
}

// Example: long, average entry 100, an exit of 2 at 110 and contract size 1 give 20, and a short
// gives -20. For a foreign-quoted symbol exiting at 30, that 20 becomes 20/30.
Decimal exitGross(const TradeFields& fields, const TradeLeg& exit, const Decimal& avgEntry) {
  Decimal gross = (exit.price - avgEntry) * exit.quantity * fields.contractSize;
  if (directionOf(fields.side) < 0) gross = -gross;
  if (quotesInForeignCurrency(fields.symbol)) gross /= exit.price;
  return gross;
}

// There is no P&L until some leg exits. After that, the fees of every leg (entries included) and
// any futures funding fees come off the exit gross before rounding.
std::optional<Decimal> realisedPnl(const TradeFields& fields, const Decimal& avgEntry) {
  const bool anyExit = std::any_of(fields.legs.begin(), fields.legs.end(),
                                   [](const TradeLeg& leg) { return leg.type == LegType::Exit; });
  if (!anyExit) return std::nullopt;
  Decimal pnl;
  for (const auto& leg : fields.legs) {
    if (leg.type == LegType::Exit) pnl += exitGross(fields, leg, avgEntry);
    pnl -= leg.fees;
  }
  if (fields.futures) pnl -= fields.futures->fundingFees;
  return pnl.rounded();
}

// Relies on at least one entry leg. Picks the earliest one, and the first listed among legs at the
// same time.
const TradeLeg& firstEntry(const TradeFields& fields) {
  const TradeLeg* first = nullptr;
  for (const auto& leg : fields.legs)
    if (leg.type == LegType::Entry && (!first || leg.executedAt < first->executedAt)) first = &leg;
  return *first;
}

// The risk is what the position would lose at the stop, in dollars like the P&L.
void deriveRewardToRisk(const TradeFields& fields, TradeDerived& derived) {
  // Example: entry 100, stop 95, entry quantity 2 and contract size 1 give a risk of 10, so a P&L
  // of 20 is 2R; a target of 115 gives a planned 3. With no stop, or a stop at the entry price,
  // all three stay unset. Without a target, the realised figure stays unset.
  const TradeLeg& entry = firstEntry(fields);
  if (!entry.plannedSl || *entry.plannedSl == entry.price) return;
  const Decimal stopDistance = (entry.price - *entry.plannedSl).abs();
  if (derived.pnl) {
    Decimal risk = stopDistance * entryQuantity(fields) * fields.contractSize;
    if (quotesInForeignCurrency(fields.symbol)) risk /= *entry.plannedSl;
    derived.rMultiple = (*derived.pnl / risk).rounded(kRewardToRiskDecimals);
  }
  if (!entry.plannedTp) return;
  derived.plannedRr = ((*entry.plannedTp - entry.price).abs() / stopDistance).rounded(kRewardToRiskDecimals);
  derived.realizedRr = derived.rMultiple;
}

}  // namespace

int directionOf(std::string_view side) { return side == "short" || side == "sell" ? -1 : 1; }

bool quotesInForeignCurrency(std::string_view symbol) {
  const auto slash = symbol.find('/');
  if (slash == std::string_view::npos || symbol.find('/', slash + 1) != std::string_view::npos) return false;
  const std::string base = common::asciiUpper(symbol.substr(0, slash));
  const std::string quote = common::asciiUpper(symbol.substr(slash + 1));
  return isDollarCurrency(base) && !isDollarCurrency(quote);
}

Decimal entryQuantity(const TradeFields& fields) { return sumQuantities(fields, LegType::Entry); }
Decimal exitQuantity(const TradeFields& fields) { return sumQuantities(fields, LegType::Exit); }
Decimal openQuantity(const TradeFields& fields) { return entryQuantity(fields) - exitQuantity(fields); }

Decimal exactAverageEntry(const TradeFields& fields) {
  Decimal notional;
  for (const auto& leg : fields.legs)
    if (leg.type == LegType::Entry) notional += leg.price * leg.quantity;
  return notional / entryQuantity(fields);
}

TradeDerived deriveTrade(const TradeFields& fields) {
  // The unrounded average goes into the P&L, so rounding happens once, on the final amount.
  const Decimal avgEntry = exactAverageEntry(fields);
  TradeDerived derived;
  derived.avgEntryPrice = avgEntry.rounded();
  derived.pnl = realisedPnl(fields, avgEntry);
  // The trade is closed only when exits exactly match entries. A partial exit leaves it open and
  // closedAt empty.
  derived.status = exitQuantity(fields) == entryQuantity(fields) ? TradeStatus::Closed : TradeStatus::Open;
  std::optional<EpochMillis> opened;
  std::optional<EpochMillis> lastExit;
  for (const auto& leg : fields.legs) {
    if (leg.type == LegType::Entry && (!opened || leg.executedAt < *opened)) opened = leg.executedAt;
    if (leg.type == LegType::Exit && (!lastExit || leg.executedAt > *lastExit)) lastExit = leg.executedAt;
  }
  derived.openedAt = *opened;
  if (derived.status == TradeStatus::Closed) derived.closedAt = lastExit;
  deriveRewardToRisk(fields, derived);
  return derived;
}

}  // namespace keldran
