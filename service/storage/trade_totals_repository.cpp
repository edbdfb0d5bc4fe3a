#include "storage/trade_totals_repository.h"

#include <soci/soci.h>

#include "storage/statement.h"

namespace keldran::storage {
namespace {

// The totals tables share one shape: (user_id, KEY) -> pnl, trades, wins.
#define KELDRAN_INSERT_TOTALS(table, key)                              \
  "INSERT INTO " table " (user_id, " key                               \
  ", pnl, trades, wins) VALUES (:user_id, :key, :pnl, :trades, :wins)" \
  " ON CONFLICT (user_id, " key ") DO UPDATE SET "
// PostgreSQL adds in NUMERIC inside the statement, so concurrent writers of one
// account cannot lose an update. SQLite has one writer at a time and no exact
// decimal type, so the sum is made here with the exact decimal and written back.
#define KELDRAN_ADD_TOTALS(table, key)                  \
  KELDRAN_INSERT_TOTALS(table, key)                     \
  "pnl = " table ".pnl + EXCLUDED.pnl, trades = " table \
  ".trades + EXCLUDED.trades,"                          \
  " wins = " table ".wins + EXCLUDED.wins"
#define KELDRAN_PUT_TOTALS(table, key) \
  KELDRAN_INSERT_TOTALS(table, key) "pnl = excluded.pnl, trades = excluded.trades, wins = excluded.wins"
#define KELDRAN_SELECT_TOTALS(table, key) \
  "SELECT pnl, trades, wins FROM " table " WHERE user_id = :user_id AND " key " = :key"

constexpr const char* kAddDayPostgresql = KELDRAN_ADD_TOTALS("trade_day_totals", "day");
constexpr const char* kAddEmotionPostgresql = KELDRAN_ADD_TOTALS("trade_emotion_totals", "emotion_key");
constexpr const char* kSelectDaySqlite = KELDRAN_SELECT_TOTALS("trade_day_totals", "day");
constexpr const char* kSelectEmotionSqlite = KELDRAN_SELECT_TOTALS("trade_emotion_totals", "emotion_key");
constexpr const char* kPutDaySqlite = KELDRAN_PUT_TOTALS("trade_day_totals", "day");
constexpr const char* kPutEmotionSqlite = KELDRAN_PUT_TOTALS("trade_emotion_totals", "emotion_key");
constexpr const char* kSelectEmotionTotals =
    "SELECT emotion_key, pnl, trades, wins FROM trade_emotion_totals WHERE user_id = :user_id AND trades > 0";
constexpr const char* kSelectDays =
    "SELECT day, pnl, trades, wins FROM trade_day_totals"
    " WHERE user_id = :user_id AND day >= :from AND day <= :to AND trades > 0 ORDER BY day";
constexpr const char* kDeleteDays = "DELETE FROM trade_day_totals WHERE user_id = :user_id";
constexpr const char* kInsertDay =
    "INSERT INTO trade_day_totals (user_id, day, pnl, trades, wins) VALUES (:user_id, :key, :pnl, :trades, :wins)";

// Whole numbers add exactly in both databases, and atomically.
constexpr const char* kAddLiveTrades =
    "INSERT INTO trade_account_totals (user_id, live_trades) VALUES (:user_id, :delta)"
    " ON CONFLICT (user_id) DO UPDATE SET live_trades = trade_account_totals.live_trades + EXCLUDED.live_trades";
constexpr const char* kSelectLiveTrades = "SELECT live_trades FROM trade_account_totals WHERE user_id = :user_id";

// The same split for the reward-to-risk sums as for P&L above.
#define KELDRAN_INSERT_RR_TOTALS                                           \
  "INSERT INTO trade_rr_totals (user_id, trades, planned_rr, realized_rr)" \
  " VALUES (:user_id, :trades, :planned_rr, :realized_rr) ON CONFLICT (user_id) DO UPDATE SET "
constexpr const char* kAddRewardToRiskPostgresql = KELDRAN_INSERT_RR_TOTALS
    "trades = trade_rr_totals.trades + EXCLUDED.trades,"
    " planned_rr = trade_rr_totals.planned_rr + EXCLUDED.planned_rr,"
    " realized_rr = trade_rr_totals.realized_rr + EXCLUDED.realized_rr";
constexpr const char* kPutRewardToRiskSqlite = KELDRAN_INSERT_RR_TOTALS
    "trades = excluded.trades, planned_rr = excluded.planned_rr, realized_rr = excluded.realized_rr";
constexpr const char* kSelectRewardToRisk =
    "SELECT trades, planned_rr, realized_rr FROM trade_rr_totals WHERE user_id = :user_id";

#define KELDRAN_SELECT_ZONE "SELECT timezone FROM user_settings WHERE user_id = :user_id"
constexpr const char* kSelectZoneSqlite = KELDRAN_SELECT_ZONE;
constexpr const char* kSelectZoneForSharePostgresql = KELDRAN_SELECT_ZONE " FOR SHARE";

Decimal decimalFrom(const std::string& text) { return Decimal::parse(text).value(); }

}  // namespace

void TradeTotalsRepository::apply(const std::string& userId, const TotalsChange& change) {
  const bool postgresql = tx_.backend() == Backend::Postgresql;
  addTo(postgresql ? nullptr : kSelectDaySqlite, postgresql ? kAddDayPostgresql : kPutDaySqlite, userId, change.day,
        change);
  addTo(postgresql ? nullptr : kSelectEmotionSqlite, postgresql ? kAddEmotionPostgresql : kPutEmotionSqlite, userId,
        change.emotionKey, change);
}

// With `select`, reads the current row and writes the sum; without, the upsert adds.
void TradeTotalsRepository::addTo(const char* select, const char* upsert, const std::string& userId,
                                  const std::string& key, const TotalsChange& change) {
  Decimal pnl = change.pnl;
  long long trades = change.trades;
  long long wins = change.wins;
  if (select) {
    std::string storedPnl;
    long long storedTrades = 0, storedWins = 0;
    Statement statement(tx_, select);
    statement.bind(soci::use(userId, "user_id"), soci::use(key, "key"), soci::into(storedPnl), soci::into(storedTrades),
                   soci::into(storedWins));
    if (statement.execute(true)) {
      pnl += decimalFrom(storedPnl);
      trades += storedTrades;
      wins += storedWins;
    }
  }
  const std::string pnlText = pnl.toString();
  Statement(tx_, upsert)
      .bind(soci::use(userId, "user_id"), soci::use(key, "key"), soci::use(pnlText, "pnl"), soci::use(trades, "trades"),
            soci::use(wins, "wins"))
      .execute(true);
}

void TradeTotalsRepository::addLiveTrades(const std::string& userId, long long delta) {
  Statement(tx_, kAddLiveTrades).bind(soci::use(userId, "user_id"), soci::use(delta, "delta")).execute(true);
}

long long TradeTotalsRepository::liveTrades(const std::string& userId) {
  long long count = 0;
  return Statement(tx_, kSelectLiveTrades).bind(soci::use(userId, "user_id"), soci::into(count)).execute(true) ? count
                                                                                                               : 0;
}

void TradeTotalsRepository::addRewardToRisk(const std::string& userId, const RrTotals& change) {
  RrTotals sum = change;
  const bool postgresql = tx_.backend() == Backend::Postgresql;
  if (!postgresql) {
    const RrTotals stored = rewardToRisk(userId);
    sum.rows += stored.rows;
    sum.plannedSum += stored.plannedSum;
    sum.realizedSum += stored.realizedSum;
  }
  const std::string planned = sum.plannedSum.toString(), realized = sum.realizedSum.toString();
  Statement(tx_, postgresql ? kAddRewardToRiskPostgresql : kPutRewardToRiskSqlite)
      .bind(soci::use(userId, "user_id"), soci::use(sum.rows, "trades"), soci::use(planned, "planned_rr"),
            soci::use(realized, "realized_rr"))
      .execute(true);
}

RrTotals TradeTotalsRepository::rewardToRisk(const std::string& userId) {
  RrTotals totals;
  std::string planned, realized;
  if (Statement(tx_, kSelectRewardToRisk)
          .bind(soci::use(userId, "user_id"), soci::into(totals.rows), soci::into(planned), soci::into(realized))
          .execute(true)) {
    totals.plannedSum = decimalFrom(planned);
    totals.realizedSum = decimalFrom(realized);
  }
  return totals;
}

std::vector<EmotionTotal> TradeTotalsRepository::emotionTotals(const std::string& userId) {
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
    if (auto parsed = parseDayLabel(day)) days.push_back({*parsed, decimalFrom(pnl), trades, wins});
  }
  return days;
}

std::string TradeTotalsRepository::zoneForWrite(const std::string& userId) {
  std::string zone = "UTC";
  const bool postgresql = tx_.backend() == Backend::Postgresql;
  Statement(tx_, postgresql ? kSelectZoneForSharePostgresql : kSelectZoneSqlite)
      .bind(soci::use(userId, "user_id"), soci::into(zone))
      .execute(true);
  return zone;
}

void TradeTotalsRepository::replaceDays(const std::string& userId, const std::vector<DayTotal>& days) {
  tx_.sql() << kDeleteDays, soci::use(userId, "user_id");
  for (const auto& day : days) {
    const std::string label = dayLabel(day.day);
    const std::string pnl = day.pnl.toString();
    tx_.sql() << kInsertDay, soci::use(userId, "user_id"), soci::use(label, "key"), soci::use(pnl, "pnl"),
        soci::use(day.trades, "trades"), soci::use(day.wins, "wins");
  }
}

}  // namespace keldran::storage
