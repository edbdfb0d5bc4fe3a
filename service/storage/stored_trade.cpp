/*
 * Converts a Trade to and from StoredTrade, the flat row form that the storage layer binds and
 * reads. storedTradeOf renders each decimal and the chart links as text into the caller's
 * StoredTradeTexts and fills the row from those texts. The row's tag ids point into the trade's
 * own vector. tradeOf parses the texts back, using JSON for the chart links and Decimal::parse for
 * the amounts.
 */
#include "storage/stored_trade.h"

#include <nlohmann/json.hpp>

namespace keldran::storage {
namespace {

std::optional<std::string> decimalText(const std::optional<Decimal>& value) {
  return value ? std::optional(value->toString()) : std::nullopt;
}

// .value() throws std::bad_optional_access when the stored text is not a decimal, so an unreadable
// amount fails the read.
Decimal decimalFrom(std::string_view text) { return Decimal::parse(text).value(); }

std::optional<Decimal> decimalFrom(const std::optional<std::string_view>& text) {
  return text ? std::optional(decimalFrom(*text)) : std::nullopt;
}

std::optional<std::string> textFrom(const std::optional<std::string_view>& text) {
  return text ? std::optional<std::string>(*text) : std::nullopt;
}

}  // namespace

// The texts are kept in the caller's StoredTradeTexts rather than in locals, since the row is
// filled from them after this call returns.
StoredTrade storedTradeOf(const Trade& trade, StoredTradeTexts& texts) {
  const TradeFields& f = trade.fields;
  const TradeDerived& d = trade.derived;
  texts.contractSize = f.contractSize.toString();
  texts.avgEntryPrice = d.avgEntryPrice.toString();
  texts.chartLinks = nlohmann::json(f.chartLinks).dump();
  texts.pnl = decimalText(d.pnl);
  texts.plannedRr = decimalText(d.plannedRr);
  texts.realizedRr = decimalText(d.realizedRr);
  texts.rMultiple = decimalText(d.rMultiple);
  StoredTrade stored;
  stored.id = trade.id;
  stored.userId = trade.userId;
  stored.marketType = f.marketType;
  stored.side = f.side;
  stored.symbol = f.symbol;
  stored.exchange = f.exchange;
  stored.contractSize = texts.contractSize;
  stored.status = statusName(d.status);
  stored.avgEntryPrice = texts.avgEntryPrice;
  stored.chartLinks = texts.chartLinks;
  stored.title = f.title;
  stored.journal = f.journal;
  stored.emotionId = f.emotionId;
  stored.strategyId = f.strategyId;
  stored.pnl = texts.pnl;
  stored.plannedRr = texts.plannedRr;
  stored.realizedRr = texts.realizedRr;
  stored.rMultiple = texts.rMultiple;
  // Leverage, margin type and funding fees are set only for futures trades; tradeOf treats a
  // present leverage as the sign that futures settings exist.
  if (f.futures) {
    texts.leverage = f.futures->leverage.toString();
    texts.fundingFees = f.futures->fundingFees.toString();
    stored.leverage = texts.leverage;
    stored.marginType = f.futures->marginType;
    stored.fundingFees = texts.fundingFees;
  }
  stored.followedPlan = f.followedPlan;
  stored.openedAt = d.openedAt;
  stored.closedAt = d.closedAt;
  stored.createdAt = trade.createdAt;
  stored.updatedAt = trade.updatedAt;
  stored.deletedAt = trade.deletedAt;
  stored.sourceId = trade.sourceId;
  // This is a pointer into the trade, not a copy, so the trade must stay alive while the row is
  // used.
  stored.tagIds = &f.tagIds;
  return stored;
}

Trade tradeOf(const StoredTrade& stored) {
  Trade trade;
  trade.id = stored.id;
  trade.userId = stored.userId;
  TradeFields& f = trade.fields;
  f.marketType = stored.marketType;
  f.side = stored.side;
  f.symbol = stored.symbol;
  f.exchange = stored.exchange;
  f.contractSize = decimalFrom(stored.contractSize);
  f.title = textFrom(stored.title);
  f.journal = textFrom(stored.journal);
  f.emotionId = textFrom(stored.emotionId);
  f.strategyId = textFrom(stored.strategyId);
  f.followedPlan = stored.followedPlan;
  // Chart links are stored as a JSON array of strings; nlohmann throws on malformed JSON or on
  // items that are not strings.
  f.chartLinks = nlohmann::json::parse(stored.chartLinks).get<std::vector<std::string>>();
  if (stored.leverage)
    f.futures = FuturesSettings{decimalFrom(*stored.leverage), std::string(stored.marginType.value_or("")),
                                decimalFrom(stored.fundingFees.value_or(""))};
  TradeDerived& d = trade.derived;
  // A status name that statusFromName does not know reads as Open rather than failing.
  d.status = statusFromName(stored.status).value_or(TradeStatus::Open);
  d.pnl = decimalFrom(stored.pnl);
  d.avgEntryPrice = decimalFrom(stored.avgEntryPrice);
  d.openedAt = stored.openedAt;
  d.closedAt = stored.closedAt;
  d.plannedRr = decimalFrom(stored.plannedRr);
  d.realizedRr = decimalFrom(stored.realizedRr);
  d.rMultiple = decimalFrom(stored.rMultiple);
  trade.createdAt = stored.createdAt;
  trade.updatedAt = stored.updatedAt;
  trade.deletedAt = stored.deletedAt;
  trade.sourceId = textFrom(stored.sourceId);
  return trade;
}

}  // namespace keldran::storage
