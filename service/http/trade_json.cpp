/*
 * Writes trade JSON text by hand, appending to one string. appendTradeFields emits the keys.
 * appendTradeJson gives it a stored row without legs. tradeJson first turns a Trade into a stored
 * row through storedTradeOf and passes its legs too. Decimals go out as quoted normalised text,
 * except leverage and r_multiple, which go out as numbers.
 */
#include "http/trade_json.h"

#include <nlohmann/json.hpp>

#include "http/json_text.h"

namespace keldran::http {
namespace {

using namespace std::string_view_literals;

// The normalised decimal goes out inside quotes, as a JSON string.
void appendDecimal(std::string& out, std::string_view stored) {
  out += '"';
  appendNormalisedDecimal(out, stored);
  out += '"';
}

// Writes null for an empty optional, otherwise hands the value to the given appender.
template <class T, class Append>
void appendOrNull(std::string& out, const std::optional<T>& value, Append append) {
  if (value) {
    append(out, *value);
  } else {
    out += "null"sv;
  }
}

void appendInstantString(std::string& out, EpochMillis instant) {
  out += '"';
  appendInstant(out, instant);
  out += '"';
}

// A comma precedes each item but the first; an empty list gives [].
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
  // Skips the JSON parse for the common empty case.
  if (stored == "[]") {
    out += "[]"sv;
    return;
  }
  // Any other stored text is parsed; text that is not an array of strings makes nlohmann throw.
  appendStrings(out, nlohmann::json::parse(stored).get<std::vector<std::string>>());
}

// Keys in byte order, as Response::json writes objects.
void appendTradeFields(std::string& out, const storage::StoredTrade& t, const std::vector<TradeLeg>* legs) {
  out += "{\"avg_entry_price\":"sv;
  appendDecimal(out, t.avgEntryPrice);
  out += ",\"chart_links\":"sv;
  appendChartLinks(out, t.chartLinks);
  out += ",\"closed_at\":"sv;
  appendOrNull(out, t.closedAt, appendInstantString);
  out += ",\"contract_size\":"sv;
  appendDecimal(out, t.contractSize);
  out += ",\"created_at\":"sv;
  appendInstantString(out, t.createdAt);
  // Only a trashed trade carries deleted_at; others leave the key out entirely.
  if (t.deletedAt) {
    out += ",\"deleted_at\":"sv;
    appendInstantString(out, *t.deletedAt);
  }
  out += ",\"emotion_id\":"sv;
  appendOrNull(out, t.emotionId, appendJsonString);
  out += ",\"exchange\":"sv;
  appendJsonString(out, t.exchange);
  out += ",\"followed_plan\":"sv;
  // An unset followed_plan goes out as null.
  if (t.followedPlan) {
    out += *t.followedPlan ? "true" : "false";
  } else {
    out += "null"sv;
  }
  out += ",\"futures\":"sv;
  // Leverage decides whether futures settings exist; funding fees and margin type are dereferenced
  // unchecked, so they must be set whenever leverage is.
  if (t.leverage) {
    out += "{\"funding_fees\":"sv;
    appendDecimal(out, *t.fundingFees);
    out += ",\"leverage\":"sv;
    appendDecimalAsNumber(out, *t.leverage);
    out += ",\"margin_type\":"sv;
    appendJsonString(out, *t.marginType);
    out += '}';
  } else {
    out += "null"sv;
  }
  out += ",\"id\":"sv;
  appendJsonString(out, t.id);
  out += ",\"journal\":"sv;
  appendOrNull(out, t.journal, appendJsonString);
  // Legs come only from tradeJson; the key sits between journal and market_type to keep byte
  // order.
  if (legs) {
    out += ",\"legs\":["sv;
    for (std::size_t i = 0; i < legs->size(); ++i) {
      const TradeLeg& leg = (*legs)[i];
      // The leading comma is written for every leg after the first.
      out += i ? ",{\"executed_at\":" : "{\"executed_at\":";
      appendInstantString(out, leg.executedAt);
      out += ",\"fees\":"sv;
      appendDecimal(out, leg.fees.toString());
      out += ",\"id\":"sv;
      appendJsonString(out, leg.id);
      out += ",\"leg_type\":"sv;
      appendJsonString(out, legTypeName(leg.type));
      // Adapts an optional Decimal to appendDecimal, which takes stored text.
      const auto decimal = [](std::string& text, const Decimal& value) { appendDecimal(text, value.toString()); };
      out += ",\"planned_sl\":"sv;
      appendOrNull(out, leg.plannedSl, decimal);
      out += ",\"planned_tp\":"sv;
      appendOrNull(out, leg.plannedTp, decimal);
      out += ",\"price\":"sv;
      appendDecimal(out, leg.price.toString());
      out += ",\"quantity\":"sv;
      appendDecimal(out, leg.quantity.toString());
      out += '}';
    }
    out += ']';
  }
  out += ",\"market_type\":"sv;
  appendJsonString(out, t.marketType);
  out += ",\"opened_at\":"sv;
  appendInstantString(out, t.openedAt);
  out += ",\"pnl\":"sv;
  appendOrNull(out, t.pnl, appendDecimal);
  out += ",\"r_multiple\":"sv;
  appendOrNull(out, t.rMultiple, appendDecimalAsNumber);
  out += ",\"side\":"sv;
  appendJsonString(out, t.side);
  out += ",\"status\":"sv;
  // A status this program does not know reads as open, as it does everywhere else.
  appendJsonString(out, statusName(statusFromName(t.status).value_or(TradeStatus::Open)));
  out += ",\"strategy_id\":"sv;
  appendOrNull(out, t.strategyId, appendJsonString);
  out += ",\"symbol\":"sv;
  appendJsonString(out, t.symbol);
  out += ",\"tag_ids\":"sv;
  // tag_ids is dereferenced without a check, so the stored row must hold a list.
  appendStrings(out, *t.tagIds);
  out += ",\"title\":"sv;
  appendOrNull(out, t.title, appendJsonString);
  out += ",\"updated_at\":"sv;
  appendInstantString(out, t.updatedAt);
  out += '}';
}

}  // namespace

void appendTradeJson(std::string& out, const storage::StoredTrade& trade) { appendTradeFields(out, trade, nullptr); }

std::string tradeJson(const Trade& trade) {
  // texts is handed to storedTradeOf and lives until the fields are written.
  storage::StoredTradeTexts texts;
  std::string out;
  appendTradeFields(out, storage::storedTradeOf(trade, texts), &trade.fields.legs);
  return out;
}

}  // namespace keldran::http
