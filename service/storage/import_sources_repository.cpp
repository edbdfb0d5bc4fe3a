/*
 * Answers, inside the caller's transaction, what an import needs to know of an account's existing
 * data: which of its source ids already map to trades, which already appear on trade legs, and
 * which open trade of a market was opened last. Lists of ids travel as one JSON array text that
 * each database expands into rows, so one prepared statement serves any number of ids. On
 * PostgreSQL, lockAccount takes a row lock on the account's users row before the reads; on SQLite
 * it returns at once.
 */
#include "storage/import_sources_repository.h"

#include <nlohmann/json.hpp>

#include "storage/statement.h"

namespace keldran::storage {
namespace {

// Locks the account's users row until the transaction ends; a second transaction asking the same
// lock on that row waits for the first to commit or roll back.
constexpr const char* kLockAccountPostgresql = "SELECT id FROM users WHERE id = :user_id FOR NO KEY UPDATE";

// The ids are handed over as one JSON array, read back as rows by each database.
#define KELDRAN_SOURCE_IDS_SQLITE "(SELECT value FROM json_each(:ids))"
// The bound parameter arrives as text, so it is cast to json before json_array_elements_text turns
// each element into a text row.
#define KELDRAN_SOURCE_IDS_POSTGRESQL "(SELECT json_array_elements_text(CAST(:ids AS json)))"
// Ends with IN so that one of the two id subqueries below can be appended to it.
#define KELDRAN_TRADES_BY_SOURCE \
  "SELECT source_id, id FROM trades WHERE user_id = :user_id AND source_id IS NOT NULL AND source_id IN "
#define KELDRAN_KNOWN_FILLS \
  "SELECT source_id FROM trade_legs WHERE source_user_id = :user_id AND source_id IS NOT NULL AND source_id IN "
// Adjacent string literals join at compile time, giving one complete query per backend without
// building strings at run time.
constexpr const char* kTradesBySourceSqlite = KELDRAN_TRADES_BY_SOURCE KELDRAN_SOURCE_IDS_SQLITE;
constexpr const char* kTradesBySourcePostgresql = KELDRAN_TRADES_BY_SOURCE KELDRAN_SOURCE_IDS_POSTGRESQL;
constexpr const char* kKnownFillsSqlite = KELDRAN_KNOWN_FILLS KELDRAN_SOURCE_IDS_SQLITE;
constexpr const char* kKnownFillsPostgresql = KELDRAN_KNOWN_FILLS KELDRAN_SOURCE_IDS_POSTGRESQL;

// The open trades of the market are found first and only they are ordered: asked for the
// order directly, SQLite without statistics walks the account's whole list, which is in
// that order, instead of the few open trades' index.
constexpr const char* kOpenTradeOf =
    "SELECT id FROM trades WHERE id IN (SELECT id FROM trades WHERE user_id = :user_id AND symbol = :symbol"
    " AND exchange = :exchange AND market_type = :market_type AND deleted_at IS NULL AND status = 'open')"
    " ORDER BY opened_at DESC, id DESC LIMIT 1";

}  // namespace

void ImportSourcesRepository::lockAccount(const std::string& userId) {
  if (tx_.backend() != Backend::Postgresql) return;
  std::string id;
  // The selected id is not used; the row lock taken by the query is what matters. An unknown
  // userId selects no row and locks nothing.
  Statement(tx_, kLockAccountPostgresql).bind(soci::use(userId, "user_id"), soci::into(id)).execute(true);
}

std::unordered_map<std::string, std::string> ImportSourcesRepository::tradesBySource(
    const std::string& userId, const std::vector<std::string>& sourceIds) {
  std::unordered_map<std::string, std::string> found;
  // An empty list returns before any query is prepared.
  if (sourceIds.empty()) return found;
  // For example, {"a","b"} becomes the text ["a","b"], bound as the single :ids parameter.
  const std::string ids = nlohmann::json(sourceIds).dump();
  std::string sourceId, tradeId;
  Statement statement(tx_, tx_.backend() == Backend::Sqlite ? kTradesBySourceSqlite : kTradesBySourcePostgresql);
  statement.bind(soci::use(userId, "user_id"), soci::use(ids, "ids"), soci::into(sourceId), soci::into(tradeId));
  // execute(false) runs the query without fetching; each fetch then fills sourceId and tradeId
  // from one row. If two trades share a source id, emplace keeps the row that came first.
  statement.execute(false);
  while (statement.fetch()) found.emplace(sourceId, tradeId);
  return found;
}

std::unordered_set<std::string> ImportSourcesRepository::knownFillSources(const std::string& userId,
                                                                          const std::vector<std::string>& sourceIds) {
  std::unordered_set<std::string> known;
  if (sourceIds.empty()) return known;
  // Several legs may hold the same source id; the set keeps it once.
  const std::string ids = nlohmann::json(sourceIds).dump();
  std::string sourceId;
  Statement statement(tx_, tx_.backend() == Backend::Sqlite ? kKnownFillsSqlite : kKnownFillsPostgresql);
  statement.bind(soci::use(userId, "user_id"), soci::use(ids, "ids"), soci::into(sourceId));
  statement.execute(false);
  while (statement.fetch()) known.insert(sourceId);
  return known;
}

std::optional<std::string> ImportSourcesRepository::openTradeOf(const std::string& userId, const std::string& symbol,
                                                                const std::string& exchange,
                                                                const std::string& marketType) {
  std::string id;
  // execute(true) fetches at most one row and returns whether there was one. The ORDER BY picks
  // the latest opened_at, and on a tie the larger id.
  const bool found = Statement(tx_, kOpenTradeOf)
                         .bind(soci::use(userId, "user_id"), soci::use(symbol, "symbol"),
                               soci::use(exchange, "exchange"), soci::use(marketType, "market_type"), soci::into(id))
                         .execute(true);
  if (!found) return std::nullopt;
  return id;
}

}  // namespace keldran::storage
