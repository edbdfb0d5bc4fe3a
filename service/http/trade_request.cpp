/*
 * Turns request bodies into TradeFields for three cases: a new trade, a partial correction of a
 * stored trade, and closing part or all of a trade with an exit leg. Each case reads keys through
 * a JsonReader that records every problem in one Problems list instead of stopping at the first. A
 * correction starts from a copy of the current fields, patches legs by id, removes legs, then
 * appends new ones. All three end in finish, which applies the trade rules only to a cleanly read
 * body and returns either the sorted fields or every problem as one InputError.
 */
#include "http/trade_request.h"

#include <algorithm>
#include <cctype>
#include <set>

#include "common/text.h"
#include "domain/json_reader.h"
#include "domain/trade_derivation.h"

namespace keldran::http {
namespace {

// An optional note: an empty text means none.
std::optional<std::string> readNote(JsonReader& in, std::string_view key) {
  auto value = in.text(key);
  if (value && value->empty()) return std::nullopt;
  return value;
}

// With keepAbsent set, as in corrections, a level whose key is missing keeps its stored value;
// otherwise each level takes whatever in.decimal reads, absent or not.
void readPlannedLevels(JsonReader& in, TradeLeg& leg, bool keepAbsent) {
  for (auto [key, level] : {std::pair{"planned_sl", &leg.plannedSl}, std::pair{"planned_tp", &leg.plannedTp}}) {
    if (keepAbsent && !in.has(key)) continue;
    *level = in.decimal(key, DecimalRule::AboveZero);
  }
  // Exit legs never carry planned levels: any given are read, so bad values are still reported,
  // then dropped.
  if (leg.type == LegType::Exit) leg.plannedSl = leg.plannedTp = std::nullopt;
}

std::optional<TradeLeg> readNewLeg(const nlohmann::json& item, const std::string& path, Problems& problems) {
  // A non-object item records a problem and yields no leg, so the list keeps reading.
  if (!item.is_object()) {
    problems.wrongType(path, "must be an object");
    return std::nullopt;
  }
  JsonReader in(item, path, problems);
  // Marks each missing key as required before reading, so one body reports all its missing keys at
  // once.
  for (const char* key : {"leg_type", "price", "quantity", "executed_at"}) in.required(key);
  TradeLeg leg;
  const auto type = readChoice(in, "leg_type", {"entry", "exit"}, "must be entry or exit");
  const auto price = in.decimal("price", DecimalRule::AboveZero);
  const auto quantity = in.decimal("quantity", DecimalRule::AboveZero);
  const auto fees = in.decimal("fees", DecimalRule::AtLeastZero);
  const auto executedAt = in.instant("executed_at");
  // Any failed read drops the leg; the problems already hold why. Fees alone may be absent and
  // default to zero.
  if (!type || !price || !quantity || !executedAt) return std::nullopt;
  leg.type = *type == "entry" ? LegType::Entry : LegType::Exit;
  leg.price = *price;
  leg.quantity = *quantity;
  leg.fees = fees.value_or(Decimal());
  leg.executedAt = *executedAt;
  readPlannedLevels(in, leg, false);
  return leg;
}

std::vector<TradeLeg> readNewLegs(JsonReader& in, std::string_view key) {
  std::vector<TradeLeg> legs;
  const auto* list = in.array(key);
  if (!list) return legs;
  // Reads at most kMaxLegs + 1 items, one past the limit; later items are never read or reported.
  // Refused legs are skipped, so leg positions can differ from request indexes.
  for (std::size_t i = 0; i < list->size() && i < kMaxLegs + 1; ++i) {
    if (auto leg = readNewLeg((*list)[i], indexedField(key, i), in.problems())) legs.push_back(std::move(*leg));
  }
  return legs;
}

std::optional<FuturesSettings> readFutures(JsonReader& in) {
  const auto* object = in.object("futures");
  // A missing futures object means none, not defaults.
  if (!object) return std::nullopt;
  JsonReader futures(*object, "futures", in.problems());
  // An empty or partial object is a mistake, not a wish for defaults.
  for (const char* key : {"leverage", "margin_type"}) futures.required(key);
  FuturesSettings settings;
  const auto leverage = futures.decimal("leverage", DecimalRule::Any);
  // The bounds are inclusive: 1 and 200 pass, 0.5 and 201 are refused.
  if (leverage && (*leverage < Decimal(1) || *leverage > Decimal(200)))
    in.problems().invalid("futures.leverage", "must be a number from 1 to 200");
  // Defaults fill in only where a read failed or a key was missing, both already recorded as
  // problems; funding fees may have any sign and default to zero.
  settings.leverage = leverage.value_or(Decimal(1));
  settings.marginType =
      readChoice(futures, "margin_type", {"cross", "isolated"}, "must be cross or isolated").value_or("cross");
  settings.fundingFees = futures.decimal("funding_fees", DecimalRule::Any).value_or(Decimal());
  return settings;
}

void readCatalogChoices(JsonReader& in, TradeFields& fields) {
  // Only keys that read a value set a choice; tag ids lose duplicates.
  if (auto emotion = in.text("emotion_id")) fields.emotionId = std::move(emotion);
  if (auto strategy = in.text("strategy_id")) fields.strategyId = std::move(strategy);
  if (auto tags = in.textList("tag_ids")) fields.tagIds = withoutDuplicates(*tags);
}

common::Result<TradeFields, InputError> finish(TradeFields fields, const VisibleCatalog& catalog, Problems& problems) {
  // Rules run only on a body read without problems, so they never see placeholder values.
  if (!problems.any()) checkTradeRules(fields, catalog, problems);
  if (problems.any()) return common::fail(problems.take());
  // Sorting comes after the checks, so problem paths keep the request's leg order.
  sortLegsByExecution(fields);
  return fields;
}

// Used by each entry point when the body is not a JSON object.
common::Result<TradeFields, InputError> wrongBody() {
  Problems problems;
  problems.wrongType("body", "must be a JSON object");
  return common::fail(problems.take());
}

void patchLeg(const nlohmann::json& item, const std::string& path, TradeFields& fields, std::set<std::string>& patched,
              Problems& problems) {
  if (!item.is_object()) {
    problems.wrongType(path, "must be an object");
    return;
  }
  JsonReader in(item, path, problems);
  // Legs are matched by id; an item without one cannot be applied.
  if (!in.has("id")) {
    problems.invalid(path + ".id", "is required");
    return;
  }
  const auto id = in.text("id");
  if (!id) return;
  // A second item naming the same leg is refused, not merged.
  if (!patched.insert(*id).second) {
    problems.invalid(path + ".id", "names a leg already changed in this request");
    return;
  }
  const auto leg = std::find_if(fields.legs.begin(), fields.legs.end(), [&](const TradeLeg& l) { return l.id == *id; });
  if (leg == fields.legs.end()) {
    problems.notFound(path + ".id", "is not a leg of this trade");
    return;
  }
  // A blank text for these keys reports the key as required instead of keeping the old value.
  for (const char* key : {"price", "quantity", "executed_at"})
    if (in.isBlankText(key)) in.required(key);
  // Keys that are absent or fail to read leave the leg's value unchanged.
  if (auto price = in.decimal("price", DecimalRule::AboveZero)) leg->price = *price;
  if (auto quantity = in.decimal("quantity", DecimalRule::AboveZero)) leg->quantity = *quantity;
  // A present fees key replaces the stored fees, falling to zero when it yields no value.
  if (in.has("fees")) leg->fees = in.decimal("fees", DecimalRule::AtLeastZero).value_or(Decimal());
  if (in.has("executed_at")) {
    if (auto executedAt = in.instant("executed_at")) leg->executedAt = *executedAt;
  }
  // Missing planned levels keep their stored values; the exit-leg rule still clears them.
  readPlannedLevels(in, *leg, true);
}

// Drops the legs named in `removed_leg_ids`; a leg changed by the same request may not go.
void removeLegs(JsonReader& in, TradeFields& fields, const std::set<std::string>& patched, Problems& problems) {
  const auto ids = in.textList("removed_leg_ids");
  if (!ids) return;
  std::set<std::string> removed;
  for (std::size_t i = 0; i < ids->size(); ++i) {
    const std::string& id = (*ids)[i];
    const std::string path = indexedField("removed_leg_ids", i);
    // Patching runs first, so a leg named in both lists is always reported here, on the removal.
    if (patched.contains(id)) {
      problems.invalid(path, "names a leg already changed in this request");
    } else if (std::none_of(fields.legs.begin(), fields.legs.end(), [&](const TradeLeg& l) { return l.id == id; })) {
      problems.notFound(path, "is not a leg of this trade");
    } else {
      // Repeated ids collapse in the set, so naming a leg twice removes it once without a problem.
      removed.insert(id);
    }
  }
  // Removal waits until every id is checked, so the lookups above see the untouched leg list.
  std::erase_if(fields.legs, [&](const TradeLeg& leg) { return removed.contains(leg.id); });
}

// The market, side, instrument and futures settings a correction may change; a key left out
// keeps its value. Moving a trade to spot drops its futures settings unless new ones are given,
// which the rules then refuse.
void patchInstrument(const nlohmann::json& patch, JsonReader& in, TradeFields& fields) {
  if (patch.contains("market_type")) {
    const auto market = readChoice(in, "market_type", {"spot", "futures"}, "must be spot or futures");
    if (market) fields.marketType = *market;
    // Compares the optional to "spot"; a refused market leaves it empty and keeps the futures.
    if (market == "spot" && !patch.contains("futures")) fields.futures.reset();
  }
  if (patch.contains("side")) {
    // A refused side keeps the current one; the recorded problem still fails the request.
    fields.side = readChoice(in, "side", {"long", "short", "buy", "sell"}, "must be long, short, buy or sell")
                      .value_or(fields.side);
  }
  if (patch.contains("symbol")) fields.symbol = common::trimSpace(in.text("symbol").value_or(fields.symbol));
  if (patch.contains("exchange")) fields.exchange = common::trimSpace(in.text("exchange").value_or(fields.exchange));
  if (patch.contains("contract_size")) {
    if (auto size = in.decimal("contract_size", DecimalRule::AboveZero)) fields.contractSize = *size;
  }
  // A given futures key replaces the settings whole, and clears them whenever readFutures finds no
  // object.
  if (patch.contains("futures")) fields.futures = readFutures(in);
}

// Sets or clears an optional catalog choice from `key` and its `clear_key` flag.
// A null value clears it as well.
void patchChoice(const nlohmann::json& patch, JsonReader& in, std::string_view key, std::string_view clearKey,
                 std::optional<std::string>& target) {
  // The clear flag wins over a value sent alongside it.
  if (in.boolean(clearKey).value_or(false) || (patch.contains(key) && patch[key].is_null())) {
    target.reset();
  } else if (in.has(key)) {
    target = in.text(key);
  }
}

}  // namespace

std::optional<std::string> readChoice(JsonReader& in, std::string_view key,
                                      std::initializer_list<std::string_view> choices, std::string_view message) {
  const auto raw = in.text(key);
  // An absent key adds no problem here; required keys are marked by the callers.
  if (!raw) return std::nullopt;
  // Matching ignores surrounding space and case: " Long " reads as "long", and the lowered text is
  // what callers store.
  const std::string value = common::asciiLower(common::trimSpace(*raw));
  if (std::find(choices.begin(), choices.end(), value) == choices.end()) {
    in.problems().invalid(in.pathOf(key), std::string(message));
    return std::nullopt;
  }
  return value;
}

common::Result<TradeFields, InputError> readNewTrade(const nlohmann::json& body, const VisibleCatalog& catalog) {
  if (!body.is_object()) return wrongBody();
  Problems problems;
  JsonReader in(body, "", problems);
  // Declares all required keys first so each missing one is reported in the same reply.
  for (const char* key : {"market_type", "side", "symbol", "exchange", "legs"}) in.required(key);
  TradeFields fields;
  // Empty placeholders stand in for refused choices; the recorded problems keep finish from using
  // them.
  fields.marketType = readChoice(in, "market_type", {"spot", "futures"}, "must be spot or futures").value_or("");
  fields.side =
      readChoice(in, "side", {"long", "short", "buy", "sell"}, "must be long, short, buy or sell").value_or("");
  fields.symbol = common::trimSpace(in.text("symbol").value_or(""));
  fields.exchange = common::trimSpace(in.text("exchange").value_or(""));
  // Without the key the contract size keeps the default of TradeFields.
  if (in.has("contract_size"))
    fields.contractSize = in.decimal("contract_size", DecimalRule::AboveZero).value_or(Decimal(1));
  fields.title = readNote(in, "title");
  fields.journal = readNote(in, "journal");
  fields.followedPlan = in.boolean("followed_plan");
  if (auto links = in.textList("chart_links")) fields.chartLinks = std::move(*links);
  readCatalogChoices(in, fields);
  fields.futures = readFutures(in);
  fields.legs = readNewLegs(in, "legs");
  return finish(std::move(fields), catalog, problems);
}

common::Result<TradeFields, InputError> applyTradePatch(const TradeFields& current, const nlohmann::json& patch,
                                                        const VisibleCatalog& catalog) {
  if (!patch.is_object()) return wrongBody();
  Problems problems;
  JsonReader in(patch, "", problems);
  // Keys left out keep the current values; only present keys are read.
  TradeFields fields = current;
  patchInstrument(patch, in, fields);
  if (patch.contains("title")) fields.title = readNote(in, "title");
  if (patch.contains("journal")) fields.journal = readNote(in, "journal");
  if (patch.contains("followed_plan")) fields.followedPlan = in.boolean("followed_plan");
  // Chart links and tag ids, when given, replace the whole list.
  if (auto links = in.textList("chart_links")) fields.chartLinks = std::move(*links);
  if (auto tags = in.textList("tag_ids")) fields.tagIds = withoutDuplicates(*tags);
  patchChoice(patch, in, "emotion_id", "clear_emotion_id", fields.emotionId);
  patchChoice(patch, in, "strategy_id", "clear_strategy_id", fields.strategyId);
  // Shared by leg patching and removal so a leg cannot be changed and removed in one request.
  std::set<std::string> patched;
  if (const auto* legs = in.array("legs")) {
    for (std::size_t i = 0; i < legs->size(); ++i)
      patchLeg((*legs)[i], indexedField("legs", i), fields, patched, problems);
  }
  removeLegs(in, fields, patched, problems);
  // New legs go after the kept ones, so `legs[i]` in a refusal counts kept legs first.
  for (auto& leg : readNewLegs(in, "new_legs")) fields.legs.push_back(std::move(leg));
  return finish(std::move(fields), catalog, problems);
}

common::Result<TradeFields, InputError> applyTradeClose(const TradeFields& current, const nlohmann::json& body,
                                                        const VisibleCatalog& catalog) {
  if (!body.is_object()) return wrongBody();
  Problems problems;
  JsonReader in(body, "", problems);
  for (const char* key : {"price", "quantity", "executed_at"}) in.required(key);
  const auto price = in.decimal("price", DecimalRule::AboveZero);
  const auto quantity = in.decimal("quantity", DecimalRule::AboveZero);
  const auto fees = in.decimal("fees", DecimalRule::AtLeastZero);
  const auto executedAt = in.instant("executed_at");
  const auto reflection = in.text("journal");
  const auto followedPlan = in.boolean("followed_plan");
  const auto emotionId = in.text("emotion_id");
  TradeFields fields = current;
  // Example: with 3 open, a close of 5 is refused with "must not exceed the open quantity of 3";
  // closing all 3 is allowed.
  const Decimal open = openQuantity(current);
  if (quantity && *quantity > open)
    problems.invalid("quantity", "must not exceed the open quantity of " + open.toString());
  // An exit stamped before the first entry is refused; the same instant is allowed.
  if (executedAt && *executedAt < firstEntryTime(current))
    problems.invalid("executed_at", "must not be before the trade opened");
  // Returns before finish, so the rules never see a leg built from missing values.
  if (problems.any() || !price || !quantity || !executedAt) return common::fail(problems.take());
  // The exit leg is built with an empty id and no planned levels.
  fields.legs.push_back(TradeLeg{"", LegType::Exit, *price, *quantity, fees.value_or(Decimal()), std::nullopt,
                                 std::nullopt, *executedAt, std::nullopt});
  const std::string note(common::trimSpace(reflection.value_or("")));
  // The reflection is appended after a blank line: journal "plan A" and note "left early" give
  // "plan A\n\nleft early".
  if (!note.empty())
    fields.journal = fields.journal && !fields.journal->empty() ? *fields.journal + "\n\n" + note : note;
  // Plan and emotion change only when given; absent keys keep the trade's values.
  if (followedPlan) fields.followedPlan = followedPlan;
  if (emotionId) fields.emotionId = emotionId;
  return finish(std::move(fields), catalog, problems);
}

}  // namespace keldran::http
