/*
 * Keeps per-account running totals: P&L with trade and win counts by day and by emotion, the count
 * of live trades, and the reward-to-risk sums. Each of these is a row that writes add to rather
 * than replace, and each add is a single upsert whose sum the database works out. The
 * transaction's backend picks between a PostgreSQL text and a SQLite text of the same statement.
 * Decimals travel as text, made by Decimal::toString on the way in and parsed on the way out.
 * replaceDays is the one write that overwrites: it drops the account's day rows and inserts a new
 * set.
 */
#include "storage/trade_totals_repository.h"

#include <soci/soci.h>

#include "storage/row_insert.h"
#include "storage/statement.h"

namespace keldran::storage {
namespace {

// The totals tables share one shape: (user_id, KEY) -> pnl, trades, wins.
#define KELDRAN_INSERT_TOTALS(table, key)                              \
  "INSERT INTO " table " (user_id, " key                               \
  ", pnl, trades, wins) VALUES (:user_id, :key, :pnl, :trades, :wins)" \
  " ON CONFLICT (user_id, " key ") DO UPDATE SET "
// The sum is made inside the statement, so concurrent writers of one account cannot
// lose an update: in NUMERIC on PostgreSQL, with the exact decimal_add on SQLite,
// which has no exact decimal type (its + would add the texts as floating point).
#define KELDRAN_ADD_TOTALS(table, key, add)                               \
  KELDRAN_INSERT_TOTALS(table, key)                                       \
  "pnl = " add(table ".pnl", "EXCLUDED.pnl") ", trades = " table          \
                                             ".trades + EXCLUDED.trades," \
                                             " wins = " table ".wins + EXCLUDED.wins"
// Each adder pastes its two SQL operand texts, so KELDRAN_DECIMAL_ADD("a.pnl", "EXCLUDED.pnl")
// gives "decimal_add(a.pnl, EXCLUDED.pnl)".
#define KELDRAN_NUMERIC_ADD(a, b) a " + " b
#define KELDRAN_DECIMAL_ADD(a, b) "decimal_add(" a ", " b ")"
// This expands to "INSERT INTO trade_day_totals (user_id, day, pnl, trades, wins) VALUES (...) ON
// CONFLICT (user_id, day) DO UPDATE SET pnl = trade_day_totals.pnl + EXCLUDED.pnl, trades = ...,
// wins = ...". The key column is named only in the SQL, while its value is always bound as :key.
constexpr const char* kAddDayPostgresql = KELDRAN_ADD_TOTALS("trade_day_totals", "day", KELDRAN_NUMERIC_ADD);
constexpr const char* kAddEmotionPostgresql =
    KELDRAN_ADD_TOTALS("trade_emotion_totals", "emotion_key", KELDRAN_NUMERIC_ADD);
constexpr const char* kAddDaySqlite = KELDRAN_ADD_TOTALS("trade_day_totals", "day", KELDRAN_DECIMAL_ADD);
constexpr const char* kAddEmotionSqlite =
    KELDRAN_ADD_TOTALS("trade_emotion_totals", "emotion_key", KELDRAN_DECIMAL_ADD);
// A row whose count later changes have brought back to 0 stays stored but is left out here.
constexpr const char* kSelectEmotionTotals =
    "SELECT emotion_key, pnl, trades, wins FROM trade_emotion_totals WHERE user_id = :user_id AND trades > 0";
// Day labels are compared as text, and both ends are included; rows come back in label order.
constexpr const char* kSelectDays =
    "SELECT day, pnl, trades, wins FROM trade_day_totals"
    " WHERE user_id = :user_id AND day >= :from AND day <= :to AND trades > 0 ORDER BY day";
constexpr const char* kDeleteDays = "DELETE FROM trade_day_totals WHERE user_id = :user_id";
// The head of a multi-row insert; replaceDays passes its values five to a row.
const std::string kInsertDays = "INSERT INTO trade_day_totals (user_id, day, pnl, trades, wins) VALUES ";

// Whole numbers add exactly in both databases, and atomically.
constexpr const char* kAddLiveTrades =
    "INSERT INTO trade_account_totals (user_id, live_trades) VALUES (:user_id, :delta)"
    " ON CONFLICT (user_id) DO UPDATE SET live_trades = trade_account_totals.live_trades + EXCLUDED.live_trades";
// If the account has no row, nothing is fetched, and liveTrades then returns 0.
constexpr const char* kSelectLiveTrades = "SELECT live_trades FROM trade_account_totals WHERE user_id = :user_id";

// The reward-to-risk sums are added in the statement the same way as P&L above.
#define KELDRAN_ADD_RR_TOTALS(add)                                                                  \
  "INSERT INTO trade_rr_totals (user_id, trades, planned_rr, realized_rr)"                          \
  " VALUES (:user_id, :trades, :planned_rr, :realized_rr) ON CONFLICT (user_id) DO UPDATE SET "     \
  "trades = trade_rr_totals.trades + EXCLUDED.trades,"                                              \
  " planned_rr = " add("trade_rr_totals.planned_rr", "EXCLUDED.planned_rr") ", realized_rr = " add( \
      "trade_rr_totals.realized_rr", "EXCLUDED.realized_rr")
constexpr const char* kAddRewardToRiskPostgresql = KELDRAN_ADD_RR_TOTALS(KELDRAN_NUMERIC_ADD);
constexpr const char* kAddRewardToRiskSqlite = KELDRAN_ADD_RR_TOTALS(KELDRAN_DECIMAL_ADD);
constexpr const char* kSelectRewardToRisk =
    "SELECT trades, planned_rr, realized_rr FROM trade_rr_totals WHERE user_id = :user_id";

#define KELDRAN_SELECT_ZONE "SELECT timezone FROM user_settings WHERE user_id = :user_id"
constexpr const char* kSelectZoneSqlite = KELDRAN_SELECT_ZONE;
// On PostgreSQL the settings row is read FOR SHARE, so a concurrent change of the time zone waits
// until this transaction ends and cannot shift the days being written; SQLite has no such clause.
constexpr const char* kSelectZoneForSharePostgresql = KELDRAN_SELECT_ZONE " FOR SHARE";

// Reads back the decimal text a totals column holds, whether written by Decimal::toString or
// summed in the statement.
Decimal decimalFrom(const std::string& text) { return Decimal::parse(text).value(); }

}  // namespace

// The day row and the emotion row are separate upserts in the caller's transaction.
void TradeTotalsRepository::apply(const std::string& userId, const TotalsChange& change) {
  addDay(userId, change);
  addEmotion(userId, change);
}

void TradeTotalsRepository::addDay(const std::string& userId, const TotalsChange& change) {
  addTo(tx_.backend() == Backend::Postgresql ? kAddDayPostgresql : kAddDaySqlite, userId, change.day, change);
}

void TradeTotalsRepository::addEmotion(const std::string& userId, const TotalsChange& change) {
  addTo(tx_.backend() == Backend::Postgresql ? kAddEmotionPostgresql : kAddEmotionSqlite, userId, change.emotionKey,
        change);
}

void TradeTotalsRepository::addTo(const char* upsert, const std::string& userId, const std::string& key,
                                  const TotalsChange& change) {
  // The text is kept in a local because soci::use binds by reference until execute. A change may
  // be negative. For example, a trade taken back with sign -1 binds pnl -12.5, trades -1 and wins
  // -1 or 0, and the upsert subtracts these.
  const std::string pnl = change.pnl.toString();
  Statement(tx_, upsert)
      .bind(soci::use(userId, "user_id"), soci::use(key, "key"), soci::use(pnl, "pnl"),
            soci::use(change.trades, "trades"), soci::use(change.wins, "wins"))
      .execute(true);
}

void TradeTotalsRepository::addLiveTrades(const std::string& userId, long long delta) {
  // A delta of 0 still runs the upsert; TradeLedger::settle calls it that way to take the
  // account's row before it works out days again.
  Statement(tx_, kAddLiveTrades).bind(soci::use(userId, "user_id"), soci::use(delta, "delta")).execute(true);
}

long long TradeTotalsRepository::liveTrades(const std::string& userId) {
  long long count = 0;
  // execute(true) tells whether a row was fetched; without one, 0 is returned even though count
  // was bound.
  return Statement(tx_, kSelectLiveTrades).bind(soci::use(userId, "user_id"), soci::into(count)).execute(true) ? count
                                                                                                               : 0;
}

void TradeTotalsRepository::addRewardToRisk(const std::string& userId, const RrTotals& change) {
  const std::string planned = change.plannedSum.toString(), realized = change.realizedSum.toString();
  Statement(tx_, tx_.backend() == Backend::Postgresql ? kAddRewardToRiskPostgresql : kAddRewardToRiskSqlite)
      .bind(soci::use(userId, "user_id"), soci::use(change.rows, "trades"), soci::use(planned, "planned_rr"),
            soci::use(realized, "realized_rr"))
      .execute(true);
}

RrTotals TradeTotalsRepository::rewardToRisk(const std::string& userId) {
  RrTotals totals;
  std::string planned, realized;
  // If no row is fetched, the totals keep the defaults of RrTotals.
  if (Statement(tx_, kSelectRewardToRisk)
          .bind(soci::use(userId, "user_id"), soci::into(totals.rows), soci::into(planned), soci::into(realized))
          .execute(true)) {
    totals.plannedSum = decimalFrom(planned);
    totals.realizedSum = decimalFrom(realized);
  }
  return totals;
}

std::vector<EmotionTotal> TradeTotalsRepository::emotionTotals(const std::string& userId) {
  // One EmotionTotal is bound for every row: each fetch overwrites it, and its pnl is parsed
  // before the copy is pushed. emotionId is the stored key, which is empty for trades without an
  // emotion (see TradeLedger::count).
  EmotionTotal total;
  std::string pnl;
  Statement statement(tx_, kSelectEmotionTotals);
  statement.bind(soci::use(userId, "user_id"), soci::into(total.emotionId), soci::into(pnl), soci::into(total.trades),
                 soci::into(total.wins));
  statement.execute(false);
  std::vector<EmotionTotal> totals;
  while (statement.fetch()) {
    total.pnl = decimalFrom(pnl);
    totals.push_back(total);
  }
  return totals;
}

std::vector<DayTotal> TradeTotalsRepository::days(const std::string& userId, const std::string& from,
                                                  const std::string& to) {
  std::string day, pnl;
  long long trades = 0, wins = 0;
  Statement statement(tx_, kSelectDays);
  statement.bind(soci::use(userId, "user_id"), soci::use(from, "from"), soci::use(to, "to"), soci::into(day),
                 soci::into(pnl), soci::into(trades), soci::into(wins));
  statement.execute(false);
  std::vector<DayTotal> days;
  while (statement.fetch()) {
    // A stored day label that does not parse is skipped rather than failing the whole read.
    if (auto parsed = parseDayLabel(day)) days.push_back({*parsed, decimalFrom(pnl), trades, wins});
  }
  return days;
}

std::string TradeTotalsRepository::zoneForWrite(const std::string& userId) {
  // An account without a settings row keeps "UTC".
  std::string zone = "UTC";
  const bool postgresql = tx_.backend() == Backend::Postgresql;
  Statement(tx_, postgresql ? kSelectZoneForSharePostgresql : kSelectZoneSqlite)
      .bind(soci::use(userId, "user_id"), soci::into(zone))
      .execute(true);
  return zone;
}

void TradeTotalsRepository::replaceDays(const std::string& userId, const std::vector<DayTotal>& days) {
  // Deletes every day row of the account, not only the days in `days`. The rows inserted
  // afterwards are kept even when their count is 0, which the days query then leaves out.
  tx_.sql() << kDeleteDays, soci::use(userId, "user_id");
  std::vector<BoundValue> rows;
  for (const auto& day : days) {
    rows.push_back(textValue(userId));
    rows.push_back(textValue(dayLabel(day.day)));
    rows.push_back(textValue(day.pnl.toString()));
    rows.push_back(wholeValue(day.trades));
    rows.push_back(wholeValue(day.wins));
  }
  insertRows(tx_, kInsertDays, 5, rows);
}

}  // namespace keldran::storage
