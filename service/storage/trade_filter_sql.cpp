#include "storage/trade_filter_sql.h"

#include "domain/search_fold.h"

namespace keldran::storage {
namespace {

// LIKE's own characters in a word are matched as themselves.
std::string likePattern(std::string_view word) {
  std::string pattern = "%";
  for (const char c : word) {
    if (c == '%' || c == '_' || c == '\\') pattern += '\\';
    pattern += c;
  }
  return pattern + "%";
}

void equal(FilterSql& sql, const std::optional<std::string>& value, const char* column, const char* name) {
  if (!value) return;
  sql.conditions += std::string(" AND ") + column + " = :" + name;
  sql.texts.emplace_back(std::string(":") + name, *value);
}

}  // namespace

FilterSql filterSql(const TradeFilter& filter, Backend backend, std::optional<EpochMillis> openedFrom,
                    std::optional<EpochMillis> openedBefore) {
  FilterSql sql;
  equal(sql, filter.symbol, "LOWER(t.symbol)", "f_symbol");
  equal(sql, filter.status, "t.status", "f_status");
  if (filter.side)
    sql.conditions += *filter.side == "long" ? " AND t.side IN ('long', 'buy')" : " AND t.side IN ('short', 'sell')";
  equal(sql, filter.marketType, "t.market_type", "f_market_type");
  equal(sql, filter.exchange, "LOWER(t.exchange)", "f_exchange");
  equal(sql, filter.strategyId, "t.strategy_id", "f_strategy_id");
  equal(sql, filter.emotionId, "t.emotion_id", "f_emotion_id");
  if (filter.tagId) {
    sql.conditions += " AND EXISTS (SELECT 1 FROM trade_tags g WHERE g.trade_id = t.id AND g.tag_id = :f_tag_id)";
    sql.texts.emplace_back(":f_tag_id", *filter.tagId);
  }
  if (openedFrom) {
    sql.conditions += " AND t.opened_at >= :f_opened_from";
    sql.numbers.emplace_back(":f_opened_from", *openedFrom);
  }
  if (openedBefore) {
    sql.conditions += " AND t.opened_at < :f_opened_before";
    sql.numbers.emplace_back(":f_opened_before", *openedBefore);
  }
  // Both sides folded alike (domain/search_fold.h): by search_fold on SQLite, by
  // translate with the same table on PostgreSQL, so a word matches the same on both.
  if (!filter.words.empty() && backend == Backend::Postgresql) {
    sql.texts.emplace_back(":f_fold_from", searchFoldTable().from);
    sql.texts.emplace_back(":f_fold_to", searchFoldTable().to);
  }
  for (std::size_t i = 0; i < filter.words.size(); ++i) {
    const std::string name = ":f_word" + std::to_string(i);
    std::string any;
    for (const char* column : {"t.symbol", "t.title", "t.journal"}) {
      const std::string folded = backend == Backend::Postgresql
                                     ? std::string("translate(") + column + ", :f_fold_from, :f_fold_to)"
                                     : std::string("search_fold(") + column + ")";
      any += (any.empty() ? "" : " OR ") + folded + " LIKE " + name + " ESCAPE '\\'";
    }
    sql.conditions += " AND (" + any + ")";
    sql.texts.emplace_back(name, likePattern(searchFolded(filter.words[i])));
  }
  return sql;
}

}  // namespace keldran::storage
