/*
 * Reads and writes an account's trades for backup, with each column carried as optional text.
 * visitTrades reads trades by ascending id in pages of kPageSize, fetches the legs and tags of
 * each page with the same filter, and hands each trade to the visitor complete. The taken* methods
 * report which given ids already exist, and insert writes trades first and then their legs and
 * tags. SQLite and PostgreSQL get separate readers and separate id-list queries.
 */
#include "storage/backup_repository.h"

#include <soci/soci.h>

#include <map>

#include "storage/row_insert.h"
#include "storage/sqlite_query.h"
#include "storage/statement.h"
#include "storage/trade_columns.h"

namespace keldran::storage {
namespace {

// The backup's columns (with how each is written out) are those of the trades table
// but the owner, in its order: a column added to the table must be added to both.
constexpr bool sameColumnsAsTheTable() {
  // Runs at compile time: the table's columns, with user_id skipped, must equal kTradeColumns name
  // for name and in order. For a table of id, user_id, opened_at, the only list that passes is id,
  // opened_at.
  std::array<std::string_view, trade_columns::kCount> names{};
  trade_columns::forEachColumn(
      [&](const auto& column, int index) { names[static_cast<std::size_t>(index)] = column.name; });
  std::size_t next = 0;
  for (const std::string_view name : names) {
    if (name == "user_id") continue;
    if (next == kTradeColumns.size() || kTradeColumns[next].name != name) return false;
    ++next;
  }
  // This final check also fails when kTradeColumns has more entries than the table.
  return next == kTradeColumns.size();
}
static_assert(sameColumnsAsTheTable(), "kTradeColumns (domain/trade_columns.h) must list the trades table's columns");

// Trades are read this many at a time: memory stays flat however many the account has.
constexpr int kPageSize = 500;

// Joins the column names with ", ", putting `prefix` before each name.
template <std::size_t N>
std::string columnList(const std::array<Column, N>& columns, std::string_view prefix) {
  std::string list;
  for (const Column& column : columns) {
    if (!list.empty()) list += ", ";
    list += prefix;
    list += column.name;
  }
  return list;
}

// The page of an account's trades after a given id; its legs and tags come by the same filter.
#define KELDRAN_BACKUP_PAGE " FROM trades WHERE user_id = :user_id AND id > :after ORDER BY id LIMIT :limit"
// Keyset paging: each page holds the ids after `:after`, in id order, at most `:limit` of them.
const std::string kSelectPage = "SELECT " + columnList(kTradeColumns, "") + KELDRAN_BACKUP_PAGE;
// On PostgreSQL the page's ids go in as an array: with "IN (SELECT ...)" the planner
// hashes the page and reads every row of the table for each page.
std::string pageOf(std::string_view select, std::string_view order, Backend backend) {
  // The legs and tags queries select by the trade ids of the same page subquery, so they return
  // rows for exactly the page's trades.
  const std::string ids = backend == Backend::Postgresql ? " = ANY(ARRAY(SELECT id" KELDRAN_BACKUP_PAGE "))"
                                                         : " IN (SELECT id" KELDRAN_BACKUP_PAGE ")";
  return std::string(select) + ids + std::string(order);
}
const std::string kLegsSelect = "SELECT trade_id, " + columnList(kLegColumns, "") + " FROM trade_legs WHERE trade_id";
constexpr std::string_view kTagsSelect = "SELECT trade_id, tag_id FROM trade_tags WHERE trade_id";
constexpr std::string_view kByPosition = " ORDER BY trade_id, position";
// All four statements are built once, when the program starts.
const std::string kSelectPageLegs = pageOf(kLegsSelect, kByPosition, Backend::Sqlite);
const std::string kSelectPageTags = pageOf(kTagsSelect, kByPosition, Backend::Sqlite);
const std::string kSelectPageLegsPostgresql = pageOf(kLegsSelect, kByPosition, Backend::Postgresql);
const std::string kSelectPageTagsPostgresql = pageOf(kTagsSelect, kByPosition, Backend::Postgresql);
// Legs and tags are keyed by trade id, so visitTrades can attach them to their trades.
struct Page {
  std::vector<BackupTrade> trades;
  std::map<std::string, std::vector<ColumnValues>> legs;
  std::map<std::string, std::vector<std::string>> tags;
};

std::optional<std::string> sqliteValue(const SqliteQuery& row, int column) {
  if (row.isNull(column)) return std::nullopt;
  return std::string(row.text(column));
}

void readSqlitePage(Transaction& tx, const std::string& userId, const std::string& after, Page& page) {
  const auto bind = [&](SqliteQuery& query) {
    query.bind(":user_id", userId);
    query.bind(":after", after);
    query.bind(":limit", static_cast<long long>(kPageSize));
  };
  SqliteQuery trades(tx, kSelectPage);
  bind(trades);
  while (trades.next()) {
    BackupTrade& trade = page.trades.emplace_back();
    // Values follow the order of kTradeColumns; visitTrades takes column 0 as the trade's id.
    for (std::size_t i = 0; i < kTradeColumns.size(); ++i) trade.values.push_back(sqliteValue(trades, int(i)));
  }
  SqliteQuery legs(tx, kSelectPageLegs);
  bind(legs);
  while (legs.next()) {
    ColumnValues& leg = page.legs[std::string(legs.text(0))].emplace_back();
    // Column 0 of a leg row is trade_id, so the leg's own values start at column 1.
    for (std::size_t i = 0; i < kLegColumns.size(); ++i) leg.push_back(sqliteValue(legs, int(i + 1)));
  }
  SqliteQuery tags(tx, kSelectPageTags);
  bind(tags);
  while (tags.next()) page.tags[std::string(tags.text(0))].emplace_back(tags.text(1));
}

// Text and indicator for every column of a row, bound into a statement.
struct RowBuffer {
  // Every column starts as NULL until a fetch sets its indicator.
  explicit RowBuffer(std::size_t columns) : texts(columns), indicators(columns, soci::i_null) {}
  void bindInto(Statement& statement) {
    for (std::size_t i = 0; i < texts.size(); ++i) statement.bind(soci::into(texts[i], indicators[i]));
  }
  // `from` drops leading columns: the legs reader passes 1 to leave out trade_id.
  ColumnValues values(std::size_t from = 0) const {
    ColumnValues row;
    for (std::size_t i = from; i < texts.size(); ++i)
      row.push_back(indicators[i] == soci::i_ok ? std::optional(texts[i]) : std::nullopt);
    return row;
  }
  std::vector<std::string> texts;
  std::vector<soci::indicator> indicators;
};

void readPostgresqlPage(Transaction& tx, const std::string& userId, const std::string& after, Page& page) {
  int limit = kPageSize;
  const auto bind = [&](Statement& statement) {
    statement.bind(soci::use(userId, "user_id"), soci::use(after, "after"), soci::use(limit, "limit"));
  };
  {
    RowBuffer row(kTradeColumns.size());
    Statement trades(tx, kSelectPage);
    row.bindInto(trades);
    bind(trades);
    // execute(false) only runs the statement; each fetch then fills the bound buffers with the
    // next row.
    trades.execute(false);
    while (trades.fetch()) page.trades.push_back({row.values(), {}, {}});
  }
  {
    RowBuffer row(kLegColumns.size() + 1);
    Statement legs(tx, kSelectPageLegsPostgresql);
    row.bindInto(legs);
    bind(legs);
    legs.execute(false);
    while (legs.fetch()) page.legs[row.texts[0]].push_back(row.values(1));
  }
  std::string tradeId, tagId;
  Statement tags(tx, kSelectPageTagsPostgresql);
  tags.bind(soci::into(tradeId), soci::into(tagId));
  bind(tags);
  tags.execute(false);
  while (tags.fetch()) page.tags[tradeId].push_back(tagId);
}

// A list of named placeholders: a count of 3 gives ":i0, :i1, :i2".
std::string inList(std::size_t count) {
  std::string list;
  for (std::size_t i = 0; i < count; ++i) list += (i ? ", :i" : ":i") + std::to_string(i);
  return list;
}

// The ids as a PostgreSQL array of texts, each quoted.
std::string textArray(const std::vector<std::string>& ids) {
  std::string array = "{";
  for (const std::string& id : ids) {
    array += array.size() == 1 ? "\"" : ",\"";
    for (const char c : id) {
      if (c == '"' || c == '\\') array += '\\';
      array += c;
    }
    array += '"';
  }
  return array + "}";
}

// Runs `query` (a SELECT whose filter ends with the column to match) for `ids`, with
// `bindMore` binding the rest and `onRow` called for each row: on PostgreSQL once,
// the ids going in as one array; on SQLite once per slice of them, as an IN list.
template <class Bind, class Row>
void forIdsIn(Transaction& tx, const std::string& query, const std::vector<std::string>& ids, Bind bindMore,
              Row onRow) {
  // With no ids, no query runs and onRow is never called.
  if (ids.empty()) return;
  const auto run = [&](Statement& statement) {
    bindMore(statement);
    statement.execute(false);
    while (statement.fetch()) onRow();
  };
  if (tx.backend() == Backend::Postgresql) {
    const std::string array = textArray(ids);
    Statement statement(tx, query + " = ANY(CAST(:ids AS text[]))");
    statement.bind(soci::use(array, "ids"));
    run(statement);
    return;
  }
  // On SQLite the ids go in slices of at most 200 placeholders: 450 ids take three statements, of
  // 200, 200 and 50.
  constexpr std::size_t kSlice = 200;
  for (std::size_t start = 0; start < ids.size(); start += kSlice) {
    const std::size_t count = std::min(kSlice, ids.size() - start);
    // The placeholder names are kept in `names` until `run` has finished with the statement.
    std::vector<std::string> names(count);
    Statement statement(tx, query + " IN (" + inList(count) + ")");
    for (std::size_t i = 0; i < count; ++i) {
      names[i] = "i" + std::to_string(i);
      statement.bind(soci::use(ids[start + i], names[i]));
    }
    run(statement);
  }
}

}  // namespace

void BackupRepository::visitTrades(const std::string& userId, const std::function<void(BackupTrade&&)>& visit) {
  std::string after;
  while (true) {
    Page page;
    if (tx_.backend() == Backend::Sqlite) {
      readSqlitePage(tx_, userId, after, page);
    } else {
      readPostgresqlPage(tx_, userId, after, page);
    }
    // The last id of this page becomes the lower bound of the next.
    if (!page.trades.empty()) after = *page.trades.back().values[0];
    for (BackupTrade& trade : page.trades) {
      const std::string& id = *trade.values[0];
      // A trade with no legs or no tags keeps its empty list.
      if (auto legs = page.legs.find(id); legs != page.legs.end()) trade.legs = std::move(legs->second);
      if (auto tags = page.tags.find(id); tags != page.tags.end()) trade.tagIds = std::move(tags->second);
      visit(std::move(trade));
    }
    // A short page ends the loop. A full page always leads to one more read, so 1000 trades are
    // read as 500, 500 and 0.
    if (page.trades.size() < static_cast<std::size_t>(kPageSize)) return;
  }
}

// Ids owned by this account go into `own` and ids owned by another account into `others`; ids that
// do not exist go into neither.
void BackupRepository::takenTradeIds(const std::string& userId, const std::vector<std::string>& ids,
                                     std::set<std::string>& own, std::set<std::string>& others) {
  std::string id, owner;
  forIdsIn(
      tx_, "SELECT id, user_id FROM trades WHERE id", ids,
      [&](Statement& statement) { statement.bind(soci::into(id), soci::into(owner)); },
      [&] { (owner == userId ? own : others).insert(id); });
}

std::set<std::string> BackupRepository::takenLegIds(const std::vector<std::string>& ids) {
  std::set<std::string> taken;
  std::string id;
  forIdsIn(
      tx_, "SELECT id FROM trade_legs WHERE id", ids, [&](Statement& statement) { statement.bind(soci::into(id)); },
      [&] { taken.insert(id); });
  return taken;
}

// `ofLegs` picks whether the source ids are looked up among this account's legs or among its
// trades.
std::set<std::string> BackupRepository::takenSourceIds(const std::string& userId, bool ofLegs,
                                                       const std::vector<std::string>& ids) {
  std::set<std::string> taken;
  std::string id;
  forIdsIn(
      tx_,
      ofLegs ? "SELECT source_id FROM trade_legs WHERE source_user_id = :user_id AND source_id"
             : "SELECT source_id FROM trades WHERE user_id = :user_id AND source_id",
      ids, [&](Statement& statement) { statement.bind(soci::into(id), soci::use(userId, "user_id")); },
      [&] { taken.insert(id); });
  return taken;
}

void BackupRepository::insert(const std::string& userId, const std::vector<const BackupTrade*>& trades,
                              const std::function<void()>& whileStoring) {
  static const std::string kTradesHead = "INSERT INTO trades (user_id, " + columnList(kTradeColumns, "") + ") VALUES ";
  std::vector<BoundValue> tradeRows;
  // Each trade row holds user_id followed by every column of kTradeColumns.
  tradeRows.reserve(trades.size() * (kTradeColumns.size() + 1));
  for (const BackupTrade* trade : trades) {
    tradeRows.push_back(textValue(userId));
    appendColumns(tradeRows, kTradeColumns, trade->values);
  }
  // The legs' and tags' rows are made while the database stores the trades.
  constexpr std::size_t kOpenedAt = columnIndex(kTradeColumns, "opened_at");
  LegAndTagRows rows;
  insertRows(tx_, kTradesHead, kTradeColumns.size() + 1, tradeRows, {}, [&] {
    for (const BackupTrade* trade : trades) {
      const std::string& tradeId = *trade->values[0];
      // A leg's position is its index in the backup, so legs are stored in the order they are
      // listed.
      for (std::size_t i = 0; i < trade->legs.size(); ++i) rows.addLeg(userId, tradeId, i, trade->legs[i]);
      const EpochMillis openedAt = std::stoll(trade->values[kOpenedAt].value());
      for (std::size_t i = 0; i < trade->tagIds.size(); ++i) rows.addTag(tradeId, trade->tagIds[i], i, openedAt);
    }
    if (whileStoring) whileStoring();
  });
  // Legs and tags are inserted only after insertRows has stored the trades they belong to.
  rows.insert(tx_);
}

}  // namespace keldran::storage
