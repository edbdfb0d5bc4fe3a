/*
 * Checks a whole trade against the service's limits and records every failure in Problems instead
 * of stopping at the first. checkTradeRules runs the text fields, the futures setting, the legs,
 * the chart links and the catalog references in turn. The legs check goes from counts to totals to
 * timing, and once an earlier check fails it skips the later ones, so one cause is not reported
 * twice. The helpers outside the anonymous namespace name list elements, order legs and drop
 * repeated strings.
 */
#include "domain/trade_rules.h"

#include <algorithm>
#include <cctype>
#include <limits>
#include <optional>

#include "common/text.h"
#include "domain/trade_derivation.h"

namespace keldran {
namespace {

// True when the length is within bounds; otherwise records the problem.
bool checkLength(std::string_view field, std::string_view text, std::size_t min, std::size_t max, Problems& problems) {
  // Example: min 1 and max 32 with an empty symbol give "must be 1 to 32 characters"; with min 0
  // the message reads "at most".
  const std::size_t count = characterCount(text);
  if (count >= min && count <= max) return true;
  problems.invalid(std::string(field),
                   min == 0 ? "must be at most " + std::to_string(max) + " characters"
                            : "must be " + std::to_string(min) + " to " + std::to_string(max) + " characters");
  return false;
}

// A blank title is allowed (it shows as none); any other single-line text is held
// to the rule.
void checkSingleLine(std::string_view field, std::string_view text, std::size_t min, std::size_t max,
                     Problems& problems) {
  // The single-line rule is skipped after a length failure, so a field gets one message. It is
  // also skipped for a blank value when blanks are allowed.
  if (!checkLength(field, text, min, max, problems) || (min == 0 && common::trimSpace(text).empty())) return;
  if (auto problem = singleLineTextProblem(text)) problems.invalid(std::string(field), *problem);
}

// The scheme of a link such as "javascript:..." or "https://...", lower-cased; empty when
// the link has none. "example.com:8080/x" counts as a host with a port, not a scheme.
std::string schemeOf(std::string_view link) {
  const auto colon = link.find(':');
  if (colon == std::string_view::npos || colon == 0) return "";
  const std::string_view candidate = link.substr(0, colon);
  if (!std::isalpha(static_cast<unsigned char>(candidate.front()))) return "";
  for (char c : candidate)
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '+' && c != '-' && c != '.') return "";
  const bool hasAuthority = link.substr(colon + 1).starts_with("//");
  if (candidate.find('.') != std::string_view::npos && !hasAuthority) return "";
  return common::asciiLower(candidate);
}

// The link as a browser's URL parser reads it: blanks and control characters at
// either end removed, tabs and line breaks anywhere removed.
std::string asBrowserReadsIt(std::string_view link) {
  // Bytes at or below 0x20 are trimmed from both ends, and tabs and line breaks anywhere are
  // dropped. A link that starts with a space and has a tab inside its scheme is therefore read
  // with the scheme joined up.
  const auto isEdge = [](char c) { return static_cast<unsigned char>(c) <= 0x20; };
  while (!link.empty() && isEdge(link.front())) link.remove_prefix(1);
  while (!link.empty() && isEdge(link.back())) link.remove_suffix(1);
  std::string read;
  for (char c : link)
    if (c != '\t' && c != '\n' && c != '\r') read += c;
  return read;
}

void checkChartLinks(const std::vector<std::string>& links, Problems& problems) {
  // Too many links stops here, so no per-link messages follow.
  if (links.size() > kMaxChartLinks) {
    problems.invalid("chart_links", "must hold at most 5 links");
    return;
  }
  for (std::size_t i = 0; i < links.size(); ++i) {
    const std::string field = indexedField("chart_links", i);
    // The scheme is taken from the link as a browser reads it, while length and control characters
    // are judged on the raw text. A link with no scheme passes. Each link gets at most one
    // message, the first that applies.
    const std::string scheme = schemeOf(asBrowserReadsIt(links[i]));
    if (characterCount(links[i]) > 2048) {
      problems.invalid(field, "must be at most 2048 characters");
    } else if (hasControlCharacter(links[i])) {
      problems.invalid(field, "must not contain control characters");
    } else if (!scheme.empty() && scheme != "http" && scheme != "https") {
      problems.invalid(field, "must be an http or https link");
    }
  }
}

// The first exit, by its place in the list, that sells more than was held at its
// time: legs taken in execution order, entries first among legs of the same moment.
std::optional<std::size_t> firstOverdrawnExit(const TradeFields& fields) {
  std::vector<std::size_t> order(fields.legs.size());
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
  // Legs at the same millisecond put entries before exits, so an exit at the same moment as an
  // entry may sell it. Otherwise the stable sort keeps list order.
  std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
    const TradeLeg& first = fields.legs[a];
    const TradeLeg& second = fields.legs[b];
    if (first.executedAt != second.executedAt) return first.executedAt < second.executedAt;
    return first.type == LegType::Entry && second.type == LegType::Exit;
  });
  Decimal held;
  for (std::size_t i : order) {
    const TradeLeg& leg = fields.legs[i];
    if (leg.type == LegType::Entry) {
      held += leg.quantity;
    } else {
      held -= leg.quantity;
      // Example: entries of 1 at times 10 and 30 and an exit of 2 at time 20 match in total, but
      // held drops to -1 at 20. The exit's index in the original list is returned.
      if (held.sign() < 0) return i;
    }
  }
  return std::nullopt;
}

void checkLegs(const TradeFields& fields, Problems& problems) {
  // Zero legs, or more than kMaxLegs, stops all other leg checks.
  if (fields.legs.empty() || fields.legs.size() > kMaxLegs) {
    problems.invalid("legs", "must hold 1 to 100 legs");
    return;
  }
  const bool anyEntry = std::any_of(fields.legs.begin(), fields.legs.end(),
                                    [](const TradeLeg& leg) { return leg.type == LegType::Entry; });
  if (!anyEntry) {
    problems.invalid("legs", "must include at least one entry leg");
  } else if (exitQuantity(fields) > entryQuantity(fields)) {
    problems.invalid("legs", "must not exit more than the total entry quantity");
  }
  // Without an entry there is no opening time to compare exits to.
  if (!anyEntry) return;
  const EpochMillis opened = firstEntryTime(fields);
  bool exitBeforeEntry = false;
  for (std::size_t i = 0; i < fields.legs.size(); ++i)
    if (fields.legs[i].type == LegType::Exit && fields.legs[i].executedAt < opened) {
      problems.invalid(indexedField("legs", i) + ".executed_at", "must not be before the first entry leg");
      exitBeforeEntry = true;
    }
  // The running-position check runs only when the totals and timing passed, so an excess already
  // reported is not repeated as an overdrawn exit.
  if (exitBeforeEntry || exitQuantity(fields) > entryQuantity(fields)) return;
  if (const auto overdrawn = firstOverdrawnExit(fields))
    problems.invalid(indexedField("legs", *overdrawn) + ".quantity",
                     "must not exit more than the position held at that time");
}

void checkCatalogRefs(const TradeFields& fields, const VisibleCatalog& catalog, Problems& problems) {
  if (fields.emotionId && !catalog.emotionIds.contains(*fields.emotionId))
    problems.invalid("emotion_id", "must be an emotion of your catalog");
  if (fields.strategyId && !catalog.strategyIds.contains(*fields.strategyId))
    problems.invalid("strategy_id", "must be a strategy of your catalog");
  // An overlong tag list is reported, and its tags are still checked one by one.
  if (fields.tagIds.size() > kMaxTags) problems.invalid("tag_ids", "must hold at most 20 tags");
  for (std::size_t i = 0; i < fields.tagIds.size(); ++i)
    if (!catalog.tagIds.contains(fields.tagIds[i]))
      problems.invalid(indexedField("tag_ids", i), "must be a tag of your catalog");
}

}  // namespace

EpochMillis firstEntryTime(const TradeFields& fields) {
  // Starts at the largest EpochMillis, so any entry replaces it.
  EpochMillis first = std::numeric_limits<EpochMillis>::max();
  for (const TradeLeg& leg : fields.legs)
    if (leg.type == LegType::Entry) first = std::min(first, leg.executedAt);
  return first;
}

std::string indexedField(std::string_view list, std::size_t index) {
  return std::string(list) + "[" + std::to_string(index) + "]";
}

std::vector<std::string> withoutDuplicates(const std::vector<std::string>& items) {
  std::vector<std::string> unique;
  for (const auto& item : items)
    if (std::find(unique.begin(), unique.end(), item) == unique.end()) unique.push_back(item);
  return unique;
}

void sortLegsByExecution(TradeFields& fields) {
  std::stable_sort(fields.legs.begin(), fields.legs.end(),
                   [](const TradeLeg& a, const TradeLeg& b) { return a.executedAt < b.executedAt; });
}

void checkTradeRules(const TradeFields& fields, const VisibleCatalog& catalog, Problems& problems) {
  checkSingleLine("symbol", fields.symbol, 1, 32, problems);
  checkSingleLine("exchange", fields.exchange, 1, 64, problems);
  // The title may be blank. The journal is held only to its length, so it may span lines.
  if (fields.title) checkSingleLine("title", *fields.title, 0, 200, problems);
  if (fields.journal) checkLength("journal", *fields.journal, 0, 20000, problems);
  // Futures settings on a trade of any other market type are a problem.
  if (fields.futures && fields.marketType != "futures")
    problems.invalid("futures", "is only allowed for futures trades");
  checkLegs(fields, problems);
  checkChartLinks(fields.chartLinks, problems);
  checkCatalogRefs(fields, catalog, problems);
}

}  // namespace keldran
