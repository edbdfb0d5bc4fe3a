#include "storage/trade_filter_sql.h"

#include "domain/search_fold.h"

namespace keldran::storage {
namespace {

void equal(FilterSql& sql, const std::optional<std::string>& value, const char* column, const char* name) {
  if (!value) return;
  sql.conditions += std::string(" AND ") + column + " = :" + name;
  sql.texts.emplace_back(std::string(":") + name, *value);
}

}  // namespace

std::string FilterSql::from(std::string_view trades) const {
  std::string from = " FROM ";
  if (byTag) from += "trade_tags g JOIN ";
  from += trades;
  if (byTag) from += " ON t.id = g.trade_id";
  return from;
}

FilterSql filterSql(const TradeFilter& filter, Backend backend, std::optional<EpochMillis> openedFrom,
                    std::optional<EpochMillis> openedBefore) {
  FilterSql sql;
  // PostgreSQL plans the tag's rows badly on a journal it has not analysed yet (a whole
  // scan and a sort); there a tag is looked up for each trade walked in order instead.
  sql.byTag = filter.tagId.has_value() && backend == Backend::Sqlite;
  sql.walksAccount = !filter.symbol && !filter.strategyId && !filter.tagId;
  sql.openedBefore = openedBefore;
  equal(sql, filter.symbol, "LOWER(t.symbol)", "f_symbol");
  // Written out, not bound: the closed trades' partial index names the status, and
  // SQLite plans a statement anew at every run whose bound value could choose that index.
  if (filter.status)
    sql.conditions += *filter.status == "closed" ? " AND t.status = 'closed'" : " AND t.status = 'open'";
  if (filter.side)
    sql.conditions += *filter.side == "long" ? " AND t.side IN ('long', 'buy')" : " AND t.side IN ('short', 'sell')";
  equal(sql, filter.marketType, "t.market_type", "f_market_type");
  equal(sql, filter.exchange, "LOWER(t.exchange)", "f_exchange");
  equal(sql, filter.strategyId, "t.strategy_id", "f_strategy_id");
  equal(sql, filter.emotionId, "t.emotion_id", "f_emotion_id");
  if (filter.tagId) {
    sql.conditions += sql.byTag
                          ? " AND g.tag_id = :f_tag_id"
                          : " AND EXISTS (SELECT 1 FROM trade_tags g WHERE g.trade_id = t.id AND g.tag_id = :f_tag_id)";
    sql.texts.emplace_back(":f_tag_id", *filter.tagId);
  }
  if (openedFrom) {
    sql.conditions += std::string(" AND ") + sql.openedAtColumn() + " >= :f_opened_from";
    sql.numbers.emplace_back(":f_opened_from", *openedFrom);
  }
  // Both sides folded alike (domain/search_fold.h): by search_match on SQLite, by
  // translate with the same table on PostgreSQL, so a word matches the same on both.
  // A word is looked for as it is, with no pattern characters (and SQLite keeps the
  // statement's plan, which it makes anew for each LIKE pattern bound).
  if (!filter.words.empty() && backend == Backend::Postgresql) {
    sql.texts.emplace_back(":f_fold_from", searchFoldTable().from);
    sql.texts.emplace_back(":f_fold_to", searchFoldTable().to);
  }
  for (std::size_t i = 0; i < filter.words.size(); ++i) {
    const std::string name = ":f_word" + std::to_string(i);
    if (backend == Backend::Sqlite) {
      sql.conditions += " AND search_match(" + name + ", t.symbol, t.title, t.journal)";
    } else {
      std::string any;
      for (const char* column : {"t.symbol", "t.title", "t.journal"})
        any += (any.empty() ? "" : " OR ") + std::string("strpos(translate(") + column +
               ", :f_fold_from, :f_fold_to), " + name + ") > 0";
      sql.conditions += " AND (" + any + ")";
    }
    sql.texts.emplace_back(name, searchFolded(filter.words[i]));
  }
  return sql;
}

}  // namespace keldran::storage
