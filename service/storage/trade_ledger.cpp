#include "storage/trade_ledger.h"

#include "domain/analytics.h"
#include "storage/trade_totals_repository.h"
#include "storage/trades_repository.h"

namespace keldran::storage {

void TradeLedger::create(const Trade& trade) {
  TradesRepository(tx_).insert(trade);
  count(trade, +1);
}

namespace {

// Everything about a trade that its totals depend on.
struct CountedFacts {
  bool live = false;
  std::optional<ClosedTradeFacts> closed;
  std::optional<Decimal> plannedRr;
  std::optional<Decimal> realizedRr;

  friend bool operator==(const CountedFacts&, const CountedFacts&) = default;
};

CountedFacts countedFactsOf(const Trade& trade) {
  return {!trade.deletedAt, closedFactsOf(trade), trade.derived.plannedRr, trade.derived.realizedRr};
}

}  // namespace

void TradeLedger::change(const Trade& before, const Trade& after) {
  TradesRepository(tx_).update(before, after);
  // Most changes (a title, notes, tags) leave every total as it was: nothing to write then.
  if (countedFactsOf(before) == countedFactsOf(after)) return;
  count(before, -1);
  count(after, +1);
}

void TradeLedger::count(const Trade& trade, int sign) {
  if (!trade.deletedAt) TradeTotalsRepository(tx_).addLiveTrades(trade.userId, sign);
  const auto facts = closedFactsOf(trade);
  if (!facts) return;
  const bool win = facts->pnl.sign() > 0;
  TotalsChange change{dayLabel(calendar_.dayOf(facts->closedAt)), facts->emotionId.value_or(""),
                      sign > 0 ? facts->pnl : -facts->pnl, sign, win ? sign : 0};
  TradeTotalsRepository(tx_).apply(trade.userId, change);
  const auto& planned = trade.derived.plannedRr;
  const auto& realized = trade.derived.realizedRr;
  if (planned && realized)
    TradeTotalsRepository(tx_).addRewardToRisk(
        trade.userId, RrTotals{sign, sign > 0 ? *planned : -*planned, sign > 0 ? *realized : -*realized});
}

void TradeLedger::recountDays(Transaction& tx, const std::string& userId, const LocalCalendar& calendar) {
  const auto closed = TradesRepository(tx).closedLive(userId);
  TradeTotalsRepository(tx).replaceDays(userId, dayTotalsOf(closed, calendar));
}

}  // namespace keldran::storage
