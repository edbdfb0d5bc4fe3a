/*
 * Reads trade and fill import bodies into batches, gathering every field problem instead of
 * stopping at the first. Each reader takes dry_run, checks the list holds 1 to its maximum, then
 * reads each element under its indexed path. Problems pile up in one Problems object and are moved
 * into a single FieldErrors list after the body and after each element, so each is listed once
 * under the path it was found at. Any gathered problem fails the whole batch as Invalid; otherwise
 * every element read is returned.
 */
#include "http/import_request.h"

#include "common/text.h"
#include "domain/json_reader.h"
#include "domain/text.h"
#include "http/trade_request.h"

namespace keldran::http {
namespace {

// Adds the problems of one element of a list under its path ("trades[3].legs").
void addUnder(const std::string& path, InputError error, FieldErrors& all) {
  for (FieldError& problem : error.errors) {
    const bool whole = problem.field.empty() || problem.field == "body";
    // With path "trades[3]", a problem on "legs[0].price" becomes "trades[3].legs[0].price" and
    // one on the whole element (empty or "body") becomes "trades[3]"; with an empty path the field
    // is kept as it is.
    std::string field = path.empty() ? std::move(problem.field) : whole ? path : path + "." + problem.field;
    all.push_back({std::move(field), std::move(problem.message)});
  }
}

// The list member `key` holding 1 to `max` elements, or nothing with a problem.
const nlohmann::json* readBatch(JsonReader& in, std::string_view key, std::size_t max, std::string_view noun) {
  in.required(key);
  const auto* list = in.array(key);
  if (list && (list->empty() || list->size() > max))
    in.problems().invalid(std::string(key), "must hold 1 to " + std::to_string(max) + " " + std::string(noun));
  // An empty or oversized list gives null after recording its problem, so the caller reads no
  // elements of it.
  return list && !list->empty() && list->size() <= max ? list : nullptr;
}

std::optional<std::string> readSourceId(JsonReader& in, bool required) {
  if (required) in.required("source_id");
  auto id = in.text("source_id");
  // An empty id or one over 200 characters is refused; an absent optional id stays nullopt without
  // a problem.
  if (id && (id->empty() || characterCount(*id) > 200)) {
    in.problems().invalid(in.pathOf("source_id"), "must be 1 to 200 characters");
    return std::nullopt;
  }
  return id;
}

// A trade pair written BASE/QUOTE, both parts present.
bool isPair(std::string_view symbol) {
  const auto slash = symbol.find('/');
  // Exactly one slash with text on both sides: "BTC/USDT" passes, "/USDT", "BTC/" and "A/B/C"
  // fail.
  return slash != std::string_view::npos && slash > 0 && slash + 1 < symbol.size() &&
         symbol.find('/', slash + 1) == std::string_view::npos;
}

std::optional<Fill> readFill(const nlohmann::json& item, const std::string& path, Problems& problems) {
  if (!item.is_object()) {
    problems.invalid(path, "must be an object");
    return std::nullopt;
  }
  JsonReader in(item, path, problems);
  for (const char* key : {"symbol", "market_type", "exchange", "side", "price", "quantity", "executed_at"})
    in.required(key);
  Fill fill;
  const auto sourceId = readSourceId(in, true);
  fill.symbol = common::trimSpace(in.text("symbol").value_or(""));
  // An empty symbol gets no pair check here.
  if (!fill.symbol.empty() && (!isPair(fill.symbol) || characterCount(fill.symbol) > 32))
    problems.invalid(in.pathOf("symbol"), "must be a pair written BASE/QUOTE of at most 32 characters");
  const auto market = readChoice(in, "market_type", {"spot", "futures"}, "must be spot or futures");
  fill.exchange = common::trimSpace(in.text("exchange").value_or(""));
  if (characterCount(fill.exchange) > 64) problems.invalid(in.pathOf("exchange"), "must be 1 to 64 characters");
  const auto side = readChoice(in, "side", {"buy", "sell"}, "must be buy or sell");
  const auto price = in.decimal("price", DecimalRule::AboveZero);
  const auto quantity = in.decimal("quantity", DecimalRule::AboveZero);
  const auto fee = in.decimal("fee", DecimalRule::AtLeastZero);
  fill.feeAsset = common::trimSpace(in.text("fee_asset").value_or(""));
  // A positive fee needs an asset; a zero or absent fee does not.
  if (fee && fee->sign() > 0 && fill.feeAsset.empty())
    problems.invalid(in.pathOf("fee_asset"), "is required with a fee");
  if (characterCount(fill.feeAsset) > 20) problems.invalid(in.pathOf("fee_asset"), "must be at most 20 characters");
  const auto executedAt = in.instant("executed_at");
  // The caller empties the shared problems before each fill, so problems.any() catches this fill's
  // rule failures that still left values set, such as a bad symbol or fee asset.
  if (!sourceId || !market || !side || !price || !quantity || !executedAt || problems.any()) return std::nullopt;
  fill.sourceId = *sourceId;
  fill.marketType = *market;
  fill.side = *side == "buy" ? FillSide::Buy : FillSide::Sell;
  fill.price = *price;
  fill.quantity = *quantity;
  // An absent fee is stored as a default Decimal.
  fill.fee = fee.value_or(Decimal());
  fill.executedAt = *executedAt;
  return fill;
}

InputError invalidAll(FieldErrors errors) { return InputError{InputErrorKind::Invalid, std::move(errors)}; }

// Moves every problem found so far into `all`, whatever its kind.
void addBodyProblems(Problems& problems, FieldErrors& all) {
  if (problems.any()) addUnder("", problems.takeEvery(), all);
}

}  // namespace

bool tradeImportRefersToCatalog(const nlohmann::json& body) {
  const auto trades = body.find("trades");
  if (trades == body.end() || !trades->is_array()) return false;
  for (const auto& trade : *trades)
    if (trade.is_object() &&
        (trade.contains("emotion_id") || trade.contains("strategy_id") || trade.contains("tag_ids")))
      return true;
  return false;
}

common::Result<TradeImport, InputError> readTradeImport(const nlohmann::json& body, const VisibleCatalog& catalog) {
  Problems problems;
  JsonReader in(body, "", problems);
  TradeImport import;
  import.dryRun = in.boolean("dry_run").value_or(false);
  const auto* list = readBatch(in, "trades", kMaxImportedTrades, "trades");
  FieldErrors all;
  // Body-level problems are moved out first, so they are listed before any element's.
  addBodyProblems(problems, all);
  for (std::size_t i = 0; list && i < list->size(); ++i) {
    const std::string path = indexedField("trades", i);
    const nlohmann::json& item = (*list)[i];
    // readNewTrade returns its own problems in its error, while source_id goes through the shared
    // Problems; both are gathered for the same index.
    auto fields = readNewTrade(item, catalog);
    std::optional<std::string> sourceId;
    if (item.is_object()) {
      // source_id is read only from objects; a non-object element's problem comes from
      // readNewTrade.
      JsonReader trade(item, path, problems);
      sourceId = readSourceId(trade, false);
    }
    if (!fields) addUnder(path, fields.error(), all);
    addBodyProblems(problems, all);
    // An element with problems is left out, but `all` is then non-empty and the batch fails
    // anyway.
    if (fields) import.trades.push_back({std::move(*fields), std::move(sourceId)});
  }
  if (!all.empty()) return common::fail(invalidAll(std::move(all)));
  return import;
}

common::Result<FillImport, InputError> readFillImport(const nlohmann::json& body) {
  Problems problems;
  JsonReader in(body, "", problems);
  FillImport import;
  import.dryRun = in.boolean("dry_run").value_or(false);
  const auto* list = readBatch(in, "fills", kMaxImportedFills, "fills");
  FieldErrors all;
  addBodyProblems(problems, all);
  for (std::size_t i = 0; list && i < list->size(); ++i) {
    // Each fill's problems are moved out right after it is read, which keeps the next fill's
    // problems.any() check to its own.
    auto fill = readFill((*list)[i], indexedField("fills", i), problems);
    addBodyProblems(problems, all);
    if (fill) import.fills.push_back(std::move(*fill));
  }
  if (!all.empty()) return common::fail(invalidAll(std::move(all)));
  return import;
}

}  // namespace keldran::http
