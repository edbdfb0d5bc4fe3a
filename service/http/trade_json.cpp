#include "http/trade_json.h"

namespace keldran::http {
namespace {

template <class T, class Convert>
nlohmann::json orNull(const std::optional<T>& value, Convert convert) {
  return value ? nlohmann::json(convert(*value)) : nlohmann::json(nullptr);
}

nlohmann::json decimalOrNull(const std::optional<Decimal>& value) {
  return orNull(value, [](const Decimal& d) { return d.toString(); });
}

nlohmann::json instantOrNull(const std::optional<EpochMillis>& value) { return orNull(value, formatInstant); }

nlohmann::json textOrNull(const std::optional<std::string>& value) {
  return orNull(value, [](const std::string& s) { return s; });
}

nlohmann::json legJson(const TradeLeg& leg) {
  return {{"id", leg.id},
          {"leg_type", legTypeName(leg.type)},
          {"price", leg.price.toString()},
          {"quantity", leg.quantity.toString()},
          {"fees", leg.fees.toString()},
          {"planned_sl", decimalOrNull(leg.plannedSl)},
          {"planned_tp", decimalOrNull(leg.plannedTp)},
          {"executed_at", formatInstant(leg.executedAt)}};
}

nlohmann::json futuresJson(const std::optional<FuturesSettings>& futures) {
  if (!futures) return nullptr;
  return {{"leverage", futures->leverage.toNumber()},
          {"margin_type", futures->marginType},
          {"funding_fees", futures->fundingFees.toString()}};
}

}  // namespace

nlohmann::json tradeJson(const Trade& trade, bool withLegs) {
  const TradeFields& f = trade.fields;
  const TradeDerived& d = trade.derived;
  nlohmann::json json = {{"id", trade.id},
                         {"symbol", f.symbol},
                         {"side", f.side},
                         {"market_type", f.marketType},
                         {"exchange", f.exchange},
                         {"status", statusName(d.status)},
                         {"pnl", decimalOrNull(d.pnl)},
                         {"avg_entry_price", d.avgEntryPrice.toString()},
                         {"opened_at", formatInstant(d.openedAt)},
                         {"closed_at", instantOrNull(d.closedAt)},
                         {"title", textOrNull(f.title)},
                         {"journal", textOrNull(f.journal)},
                         {"emotion_id", textOrNull(f.emotionId)},
                         {"strategy_id", textOrNull(f.strategyId)},
                         {"tag_ids", f.tagIds},
                         {"followed_plan", f.followedPlan ? nlohmann::json(*f.followedPlan) : nlohmann::json(nullptr)},
                         {"chart_links", f.chartLinks},
                         {"contract_size", f.contractSize.toString()},
                         {"futures", futuresJson(f.futures)},
                         {"created_at", formatInstant(trade.createdAt)},
                         {"updated_at", formatInstant(trade.updatedAt)}};
  if (trade.deletedAt) json["deleted_at"] = formatInstant(*trade.deletedAt);
  if (withLegs) {
    nlohmann::json legs = nlohmann::json::array();
    for (const auto& leg : f.legs) legs.push_back(legJson(leg));
    json["legs"] = std::move(legs);
  }
  return json;
}

}  // namespace keldran::http
