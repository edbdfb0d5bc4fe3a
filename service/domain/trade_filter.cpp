/*
 * Reads a trade-list filter from query values. Each key is fetched through the caller's lookup,
 * trimmed, checked and stored. Every problem is collected before failing, so one reply names all
 * the bad keys. Symbol and exchange are lower-cased for matching; the catalog ids are kept as
 * given.
 */
#include "domain/trade_filter.h"

#include <sstream>

#include "common/text.h"
#include "domain/text.h"

namespace keldran {
namespace {

constexpr std::size_t kMaxFilterText = 200;

using Query = std::function<std::optional<std::string>(std::string_view)>;

// Values made only of whitespace count as absent, like missing keys.
std::optional<std::string> given(const Query& query, std::string_view key) {
  auto value = query(key);
  if (!value) return std::nullopt;
  std::string text(common::trimSpace(*value));
  if (text.empty()) return std::nullopt;
  return text;
}

// A value that must be one of `allowed`.
std::optional<std::string> oneOf(const Query& query, const char* key, std::initializer_list<const char*> allowed,
                                 const char* message, FieldErrors& errors) {
  // Matching is exact and case-sensitive after trimming, so "Open" is rejected.
  auto value = given(query, key);
  if (!value) return std::nullopt;
  for (const char* candidate : allowed)
    if (*value == candidate) return value;
  errors.push_back({key, message});
  return std::nullopt;
}

std::optional<std::string> text(const Query& query, const char* key, FieldErrors& errors) {
  auto value = given(query, key);
  // The length is measured with characterCount. A longer value records an error and is dropped.
  if (value && characterCount(*value) > kMaxFilterText) {
    errors.push_back({key, "must be at most 200 characters"});
    return std::nullopt;
  }
  return value;
}

std::optional<LocalDay> day(const Query& query, const char* key, FieldErrors& errors) {
  const auto value = given(query, key);
  if (!value) return std::nullopt;
  const auto parsed = parseDayLabel(*value);
  // An unparsable day is reported and left absent, so the order check in readTradeFilter is
  // skipped for it.
  if (!parsed) errors.push_back({key, "must be a date written YYYY-MM-DD"});
  return parsed;
}

std::vector<std::string> wordsOf(const std::string& text) {
  std::vector<std::string> words;
  std::istringstream in(text);
  // Splits on whitespace: "  btc   long " gives two words.
  for (std::string word; in >> word;) words.push_back(word);
  return words;
}

}  // namespace

bool TradeFilter::empty() const {
  return !symbol && !status && !side && !marketType && !exchange && !strategyId && !tagId && !emotionId &&
         !openedFrom && !openedTo && words.empty();
}

common::Result<TradeFilter, FieldErrors> readTradeFilter(const Query& query) {
  FieldErrors errors;
  TradeFilter filter;
  // text() runs before the lower-casing, so the 200-character limit applies to the value as sent.
  if (auto symbol = text(query, "symbol", errors)) filter.symbol = common::asciiLower(*symbol);
  filter.status = oneOf(query, "status", {"open", "closed"}, "must be open or closed", errors);
  filter.side = oneOf(query, "side", {"long", "short"}, "must be long or short", errors);
  filter.marketType = oneOf(query, "market_type", {"spot", "futures"}, "must be spot or futures", errors);
  if (auto exchange = text(query, "exchange", errors)) filter.exchange = common::asciiLower(*exchange);
  filter.strategyId = text(query, "strategy_id", errors);
  filter.tagId = text(query, "tag_id", errors);
  filter.emotionId = text(query, "emotion_id", errors);
  filter.openedFrom = day(query, "from", errors);
  filter.openedTo = day(query, "to", errors);
  // Checked only when both days parsed; equal days are allowed.
  if (filter.openedFrom && filter.openedTo && *filter.openedTo < *filter.openedFrom)
    errors.push_back({"to", "must not be before from"});
  if (auto q = text(query, "q", errors)) {
    filter.words = wordsOf(*q);
    // The words are still stored when there are too many, but the recorded error makes the whole
    // read fail.
    if (filter.words.size() > kMaxFilterWords) errors.push_back({"q", "must hold at most 10 words"});
  }
  if (!errors.empty()) return common::fail(std::move(errors));
  return filter;
}

}  // namespace keldran
