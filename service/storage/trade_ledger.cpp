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

// Hands what one trade adds to (sign +1) or takes from (−1) its account's totals to
// `totals`: the number of live trades, the day and emotion sums of a closed one and
// its reward-to-risk ratios. TradeLedger writes them at once, TradeLedgerBatch gathers them.
template <class Totals>
void countTrade(const Trade& trade, int sign, const LocalCalendar& calendar, Totals& totals) {
  if (!trade.deletedAt) totals.addLiveTrades(trade.userId, sign);
  const auto facts = closedFactsOf(trade);
  if (!facts) return;
  const bool win = facts->pnl.sign() > 0;
  TotalsChange change{dayLabel(calendar.dayOf(facts->closedAt)), facts->emotionId.value_or(""),
                      sign > 0 ? facts->pnl : -facts->pnl, sign, win ? sign : 0};
  totals.apply(trade.userId, change);
  const auto& planned = trade.derived.plannedRr;
  const auto& realized = trade.derived.realizedRr;
  if (planned && realized)
    totals.addRewardToRisk(trade.userId,
                           RrTotals{sign, sign > 0 ? *planned : -*planned, sign > 0 ? *realized : -*realized});
}

void TradeLedger::count(const Trade& trade, int sign) {
  TradeTotalsRepository totals(tx_);
  countTrade(trade, sign, calendar_, totals);
}

// Gathers totals for TradeLedgerBatch.
struct GatheredTotals {
  long long& liveTrades;
  std::map<std::string, TotalsChange>& days;
  std::map<std::string, TotalsChange>& emotions;
  RrTotals& rewardToRisk;

  void addLiveTrades(const std::string&, long long delta) { liveTrades += delta; }
  void apply(const std::string&, const TotalsChange& change) {
    add(days, change.day, change);
    add(emotions, change.emotionKey, change);
  }
  void addRewardToRisk(const std::string&, const RrTotals& change) {
    rewardToRisk.rows += change.rows;
    rewardToRisk.plannedSum = rewardToRisk.plannedSum + change.plannedSum;
    rewardToRisk.realizedSum = rewardToRisk.realizedSum + change.realizedSum;
  }
  static void add(std::map<std::string, TotalsChange>& sums, const std::string& key, const TotalsChange& change) {
    TotalsChange& sum = sums[key];
    sum.pnl = sum.pnl + change.pnl;
    sum.trades += change.trades;
    sum.wins += change.wins;
  }
};

void TradeLedgerBatch::created(const Trade& trade) {
  GatheredTotals totals{liveTrades_, days_, emotions_, rewardToRisk_};
  countTrade(trade, +1, calendar_, totals);
}

void TradeLedgerBatch::write() {
  TradeTotalsRepository totals(tx_);
  if (liveTrades_ != 0) totals.addLiveTrades(userId_, liveTrades_);
  for (auto& [day, change] : days_) {
    change.day = day;
    totals.addDay(userId_, change);
  }
  for (auto& [emotion, change] : emotions_) {
    change.emotionKey = emotion;
    totals.addEmotion(userId_, change);
  }
  if (rewardToRisk_.rows != 0) totals.addRewardToRisk(userId_, rewardToRisk_);
}

void TradeLedger::recountDays(Transaction& tx, const std::string& userId, const LocalCalendar& calendar) {
  const auto closed = TradesRepository(tx).closedLive(userId);
  TradeTotalsRepository(tx).replaceDays(userId, dayTotalsOf(closed, calendar));
}

}  // namespace keldran::storage
