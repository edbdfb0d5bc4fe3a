#include "http/trade_json.h"

#include <nlohmann/json.hpp>

#include "http/json_text.h"

namespace keldran::http {
namespace {

void appendDecimal(std::string& out, std::string_view stored) {
  out += '"';
  appendNormalisedDecimal(out, stored);
  out += '"';
}

template <class T, class Append>
void appendOrNull(std::string& out, const std::optional<T>& value, Append append) {
  if (value) {
    append(out, *value);
  } else {
    out += "null";
  }
}

void appendInstantString(std::string& out, EpochMillis instant) {
  out += '"';
  appendInstant(out, instant);
  out += '"';
}

void appendStrings(std::string& out, const std::vector<std::string>& values) {
  out += '[';
  for (std::size_t i = 0; i < values.size(); ++i) {
    if (i) out += ',';
    appendJsonString(out, values[i]);
  }
  out += ']';
}

// Chart links are stored as the JSON array the serialiser wrote; most trades have none.
void appendChartLinks(std::string& out, std::string_view stored) {
  if (stored == "[]") {
    out += "[]";
    return;
  }
  appendStrings(out, nlohmann::json::parse(stored).get<std::vector<std::string>>());
}

// Leverage and the R-multiple are written as numbers: the double nearest to the decimal text.
void appendNumber(std::string& out, std::string_view stored) {
  std::string text;
  appendNormalisedDecimal(text, stored);
  appendJsonNumber(out, std::strtod(text.c_str(), nullptr));
}

// Keys in byte order, as Response::json writes objects.
void appendTradeFields(std::string& out, const storage::StoredTrade& t, const std::vector<TradeLeg>* legs) {
  out += "{\"avg_entry_price\":";
  appendDecimal(out, t.avgEntryPrice);
  out += ",\"chart_links\":";
  appendChartLinks(out, t.chartLinks);
  out += ",\"closed_at\":";
  appendOrNull(out, t.closedAt, appendInstantString);
  out += ",\"contract_size\":";
  appendDecimal(out, t.contractSize);
  out += ",\"created_at\":";
  appendInstantString(out, t.createdAt);
  if (t.deletedAt) {
    out += ",\"deleted_at\":";
    appendInstantString(out, *t.deletedAt);
  }
  out += ",\"emotion_id\":";
  appendOrNull(out, t.emotionId, appendJsonString);
  out += ",\"exchange\":";
  appendJsonString(out, t.exchange);
  out += ",\"followed_plan\":";
  if (t.followedPlan) {
    out += *t.followedPlan ? "true" : "false";
  } else {
    out += "null";
  }
  out += ",\"futures\":";
  if (t.leverage) {
    out += "{\"funding_fees\":";
    appendDecimal(out, *t.fundingFees);
    out += ",\"leverage\":";
    appendNumber(out, *t.leverage);
    out += ",\"margin_type\":";
    appendJsonString(out, *t.marginType);
    out += '}';
  } else {
    out += "null";
  }
  out += ",\"id\":";
  appendJsonString(out, t.id);
  out += ",\"journal\":";
  appendOrNull(out, t.journal, appendJsonString);
  if (legs) {
    out += ",\"legs\":[";
    for (std::size_t i = 0; i < legs->size(); ++i) {
      const TradeLeg& leg = (*legs)[i];
      out += i ? ",{\"executed_at\":" : "{\"executed_at\":";
      appendInstantString(out, leg.executedAt);
      out += ",\"fees\":";
      appendDecimal(out, leg.fees.toString());
      out += ",\"id\":";
      appendJsonString(out, leg.id);
      out += ",\"leg_type\":";
      appendJsonString(out, legTypeName(leg.type));
      const auto decimal = [](std::string& text, const Decimal& value) { appendDecimal(text, value.toString()); };
      out += ",\"planned_sl\":";
      appendOrNull(out, leg.plannedSl, decimal);
      out += ",\"planned_tp\":";
      appendOrNull(out, leg.plannedTp, decimal);
      out += ",\"price\":";
      appendDecimal(out, leg.price.toString());
      out += ",\"quantity\":";
      appendDecimal(out, leg.quantity.toString());
      out += '}';
    }
    out += ']';
  }
  out += ",\"market_type\":";
  appendJsonString(out, t.marketType);
  out += ",\"opened_at\":";
  appendInstantString(out, t.openedAt);
  out += ",\"pnl\":";
  appendOrNull(out, t.pnl, appendDecimal);
  out += ",\"r_multiple\":";
  appendOrNull(out, t.rMultiple, appendNumber);
  out += ",\"side\":";
  appendJsonString(out, t.side);
  out += ",\"status\":";
  // A status this program does not know reads as open, as it does everywhere else.
  appendJsonString(out, statusName(statusFromName(t.status).value_or(TradeStatus::Open)));
  out += ",\"strategy_id\":";
  appendOrNull(out, t.strategyId, appendJsonString);
  out += ",\"symbol\":";
  appendJsonString(out, t.symbol);
  out += ",\"tag_ids\":";
  appendStrings(out, *t.tagIds);
  out += ",\"title\":";
  appendOrNull(out, t.title, appendJsonString);
  out += ",\"updated_at\":";
  appendInstantString(out, t.updatedAt);
  out += '}';
}

}  // namespace

void appendTradeJson(std::string& out, const storage::StoredTrade& trade) { appendTradeFields(out, trade, nullptr); }

std::string tradeJson(const Trade& trade) {
  storage::StoredTradeTexts texts;
  std::string out;
  appendTradeFields(out, storage::storedTradeOf(trade, texts), &trade.fields.legs);
  return out;
}

}  // namespace keldran::http
