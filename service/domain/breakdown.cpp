/*
 * Sorts trades into breakdown groups by one key, such as symbol, weekday or hold time, and sums
 * their figures per group. A trade gives one group for each key, except by tag, where it lands in
 * each of its tags. breakdownTotalsOf makes one trade's totals; these add up with +=, negated
 * undoes them, and breakdownFigures derives rates and averages from the sums. sortBreakdownRows
 * orders the finished rows.
 */
#include "domain/breakdown.h"

#include <algorithm>
#include <array>
#include <compare>
#include <utility>

#include "domain/performance.h"

namespace keldran {
namespace {

// The order here is also the order allBreakdownKeys gives.
constexpr std::array<std::pair<BreakdownKey, const char*>, kBreakdownKeyCount> kKeyNames{{
    {BreakdownKey::Symbol, "symbol"},
    {BreakdownKey::Strategy, "strategy"},
    {BreakdownKey::Tag, "tag"},
    {BreakdownKey::Emotion, "emotion"},
    {BreakdownKey::Side, "side"},
    {BreakdownKey::MarketType, "market_type"},
    {BreakdownKey::Exchange, "exchange"},
    {BreakdownKey::Weekday, "weekday"},
    {BreakdownKey::Hour, "hour"},
    {BreakdownKey::HoldTime, "hold_time"},
}};

constexpr long long kMinute = 60, kHour = 60 * kMinute, kDay = 24 * kHour;

const Decimal kHundred(100);

std::vector<std::optional<std::string>> one(std::optional<std::string> group) { return {std::move(group)}; }

}  // namespace

// Each bound is an exclusive upper limit in seconds, checked in order; the last bucket has no
// bound and takes everything longer.
const std::vector<HoldTimeBucket> kHoldTimeBuckets{
    {"under_5m", 5 * kMinute}, {"5m_to_1h", kHour},    {"1h_to_4h", 4 * kHour},
    {"4h_to_1d", kDay},        {"1d_to_1w", 7 * kDay}, {"1w_or_more", std::nullopt},
};

std::optional<BreakdownKey> breakdownKeyFromName(std::string_view name) {
  for (const auto& [key, keyName] : kKeyNames)
    if (name == keyName) return key;
  return std::nullopt;
}

const char* breakdownKeyName(BreakdownKey key) {
  for (const auto& [candidate, name] : kKeyNames)
    if (candidate == key) return name;
  // A key missing from the table gives an empty name.
  return "";
}

const std::vector<BreakdownKey>& allBreakdownKeys() {
  // Built once, on first call, from the name table.
  static const std::vector<BreakdownKey> keys = [] {
    std::vector<BreakdownKey> all;
    all.reserve(kKeyNames.size());
    for (const auto& entry : kKeyNames) all.push_back(entry.first);
    return all;
  }();
  return keys;
}

const char* holdTimeBucketOf(EpochMillis holdMillis) {
  for (const auto& bucket : kHoldTimeBuckets)
    if (!bucket.belowSeconds || holdMillis < *bucket.belowSeconds * 1000) return bucket.name;
  return kHoldTimeBuckets.back().name;
}

std::vector<std::optional<std::string>> breakdownGroupsOf(BreakdownKey key, const Trade& trade,
                                                          const LocalCalendar& calendar) {
  const TradeFields& f = trade.fields;
  switch (key) {
    case BreakdownKey::Symbol:
      return one(f.symbol);
    case BreakdownKey::Strategy:
      return one(f.strategyId);
    case BreakdownKey::Tag: {
      // A trade without tags goes into the single no-group; one with several tags counts once in
      // each tag's group.
      if (f.tagIds.empty()) return one(std::nullopt);
      return {f.tagIds.begin(), f.tagIds.end()};
    }
    case BreakdownKey::Emotion:
      return one(f.emotionId);
    case BreakdownKey::Side:
      // Sell counts as short and anything else as long, so spot and futures sides share two
      // groups.
      return one(f.side == "short" || f.side == "sell" ? "short" : "long");
    case BreakdownKey::MarketType:
      return one(f.marketType);
    case BreakdownKey::Exchange:
      return one(f.exchange);
    case BreakdownKey::Weekday:
      // The ISO number of the local opening day, 1 for Monday to 7 for Sunday.
      return one(std::to_string(date::weekday(calendar.dayOf(trade.derived.openedAt)).iso_encoding()));
    case BreakdownKey::Hour:
      return one(std::to_string(calendar.hourOf(trade.derived.openedAt)));
    case BreakdownKey::HoldTime:
      // A trade without a closing time holds for zero, which lands it in "under_5m".
      return one(holdTimeBucketOf(trade.derived.closedAt.value_or(trade.derived.openedAt) - trade.derived.openedAt));
  }
  return one(std::nullopt);
}

BreakdownTotals& BreakdownTotals::operator+=(const BreakdownTotals& other) {
  trades += other.trades;
  wins += other.wins;
  pnl += other.pnl;
  grossProfit += other.grossProfit;
  grossLoss += other.grossLoss;
  rTrades += other.rTrades;
  totalR += other.totalR;
  return *this;
}

BreakdownTotals BreakdownTotals::negated() const {
  // Every count and sum flips sign, so adding the result takes a trade back out of a group's
  // totals.
  return {-trades, -wins, -pnl, -grossProfit, -grossLoss, -rTrades, -totalR};
}

BreakdownTotals breakdownTotalsOf(const Decimal& pnl, const std::optional<Decimal>& rMultiple) {
  BreakdownTotals totals;
  totals.trades = 1;
  // Only a positive P&L wins; a zero P&L is neither a win nor a loss in the gross sums.
  totals.wins = pnl.sign() > 0 ? 1 : 0;
  totals.pnl = pnl;
  if (pnl.sign() > 0) totals.grossProfit = pnl;
  if (pnl.sign() < 0) totals.grossLoss = -pnl;
  if (rMultiple) {
    totals.rTrades = 1;
    totals.totalR = *rMultiple;
  }
  return totals;
}

BreakdownFigures breakdownFigures(const BreakdownTotals& totals) {
  BreakdownFigures figures;
  const Decimal trades(totals.trades);
  // E.g. 3 wins of 4 trades gives 300 / 4 = 75.
  figures.winRate = (Decimal(totals.wins) * kHundred / trades).toNumber();
  figures.avgPnl = totals.pnl / trades;
  // Profit factor is left unset when the group has no losses, as is average R when no trade has an
  // R multiple.
  if (totals.grossLoss.sign() > 0)
    figures.profitFactor = (totals.grossProfit / totals.grossLoss).toNumber(kRatioDecimals);
  if (totals.rTrades > 0) figures.avgR = (totals.totalR / Decimal(totals.rTrades)).toNumber(kRatioDecimals);
  return figures;
}

void sortBreakdownRows(std::vector<BreakdownRow>& rows) {
  std::sort(rows.begin(), rows.end(), [](const BreakdownRow& a, const BreakdownRow& b) {
    // Highest P&L first; at equal P&L, rows with a key come before the one without, then keys in
    // ascending order.
    const auto byPnl = b.totals.pnl <=> a.totals.pnl;
    if (std::is_neq(byPnl)) return std::is_lt(byPnl);
    if (a.key.has_value() != b.key.has_value()) return a.key.has_value();
    return a.key < b.key;
  });
}

}  // namespace keldran
