/*
 * Reads an account's closed trades that are not trashed, for performance figures and day recounts.
 * closedWithin returns the light figures for a half-open closing-time range. visitClosed streams
 * whole trades to a callback, with their tags loaded first and then joined by trade id.
 * idsWithStops lists the account's trades that have a planned stop on any leg.
 */
#include "storage/closed_trades_repository.h"

#include <soci/soci.h>

#include <unordered_map>

#include "storage/statement.h"

namespace keldran::storage {
namespace {

// A macro rather than a constant, so it joins the neighbouring string literals into one constant
// query at compile time.
#define KELDRAN_CLOSED_LIVE " FROM trades WHERE user_id = :user_id AND deleted_at IS NULL AND status = 'closed'"
constexpr const char* kSelectClosedWithin = "SELECT opened_at, closed_at, pnl, r_multiple" KELDRAN_CLOSED_LIVE
                                            " AND closed_at >= :from AND closed_at < :to ORDER BY closed_at, id";
constexpr const char* kSelectAllClosed =
    "SELECT id, market_type, side, symbol, exchange, emotion_id, strategy_id, opened_at, closed_at, pnl,"
    " r_multiple" KELDRAN_CLOSED_LIVE " ORDER BY closed_at, id";
constexpr const char* kSelectClosedTags =
    "SELECT g.trade_id, g.tag_id FROM trade_tags g JOIN trades t ON t.id = g.trade_id"
    " WHERE t.user_id = :user_id AND t.deleted_at IS NULL AND t.status = 'closed' ORDER BY g.trade_id, g.position";
constexpr const char* kSelectIdsWithStops =
    "SELECT DISTINCT t.id FROM trades t JOIN trade_legs l ON l.trade_id = t.id"
    " WHERE t.user_id = :user_id AND l.planned_sl IS NOT NULL";

// Calls value() on the parse result, so stored text that does not parse is not turned into an
// empty value.
Decimal decimalFrom(const std::string& text) { return Decimal::parse(text).value(); }

std::optional<Decimal> optionalDecimal(const std::string& text, soci::indicator indicator) {
  return indicator == soci::i_ok ? std::optional(decimalFrom(text)) : std::nullopt;
}

std::optional<std::string> optionalText(const std::string& text, soci::indicator indicator) {
  return indicator == soci::i_ok ? std::optional(text) : std::nullopt;
}

}  // namespace

std::vector<PerformanceTrade> ClosedTradesRepository::closedWithin(const std::string& userId, EpochMillis from,
                                                                   EpochMillis to) {
  PerformanceTrade trade;
  std::string pnl, r;
  soci::indicator rSet = soci::i_null;
  Statement statement(tx_, kSelectClosedWithin);
  statement.bind(soci::into(trade.openedAt), soci::into(trade.closedAt), soci::into(pnl), soci::into(r, rSet),
                 soci::use(userId, "user_id"), soci::use(from, "from"), soci::use(to, "to"));
  statement.execute(false);
  std::vector<PerformanceTrade> trades;
  while (statement.fetch()) {
    trade.pnl = decimalFrom(pnl);
    trade.rMultiple = optionalDecimal(r, rSet);
    trades.push_back(trade);
  }
  return trades;
}

void ClosedTradesRepository::visitClosed(const std::string& userId, const std::function<void(const Trade&)>& visit) {
  std::unordered_map<std::string, std::vector<std::string>> tags;
  {
    std::string tradeId, tagId;
    Statement statement(tx_, kSelectClosedTags);
    statement.bind(soci::into(tradeId), soci::into(tagId), soci::use(userId, "user_id"));
    statement.execute(false);
    while (statement.fetch()) tags[tradeId].push_back(tagId);
  }
  Trade trade;
  trade.userId = userId;
  // Every row read here is closed, so the status is set once for the reused Trade.
  trade.derived.status = TradeStatus::Closed;
  std::string emotion, strategy, pnl, r;
  long long closedAt = 0;
  soci::indicator emotionSet = soci::i_null, strategySet = soci::i_null, rSet = soci::i_null;
  Statement statement(tx_, kSelectAllClosed);
  TradeFields& f = trade.fields;
  statement.bind(soci::into(trade.id), soci::into(f.marketType), soci::into(f.side), soci::into(f.symbol),
                 soci::into(f.exchange), soci::into(emotion, emotionSet), soci::into(strategy, strategySet),
                 soci::into(trade.derived.openedAt), soci::into(closedAt), soci::into(pnl), soci::into(r, rSet),
                 soci::use(userId, "user_id"));
  statement.execute(false);
  while (statement.fetch()) {
    f.emotionId = optionalText(emotion, emotionSet);
    f.strategyId = optionalText(strategy, strategySet);
    const auto found = tags.find(trade.id);
    // The Trade object is reused across rows, so a trade without tags has its list reset rather
    // than keeping the previous trade's tags.
    f.tagIds = found == tags.end() ? std::vector<std::string>{} : found->second;
    // closed_at is fetched into a plain integer and assigned on each row.
    trade.derived.closedAt = closedAt;
    trade.derived.pnl = decimalFrom(pnl);
    trade.derived.rMultiple = optionalDecimal(r, rSet);
    visit(trade);
  }
}

std::vector<std::string> ClosedTradesRepository::idsWithStops(const std::string& userId) {
  std::string id;
  Statement statement(tx_, kSelectIdsWithStops);
  statement.bind(soci::into(id), soci::use(userId, "user_id"));
  statement.execute(false);
  std::vector<std::string> ids;
  while (statement.fetch()) ids.push_back(id);
  return ids;
}

}  // namespace keldran::storage
