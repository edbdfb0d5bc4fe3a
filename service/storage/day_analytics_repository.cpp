#include "storage/day_analytics_repository.h"

#include <soci/soci.h>

#include "storage/statement.h"

namespace keldran::storage {
namespace {

#define KELDRAN_DAY_COLUMNS                                                                                \
  "trades, wins, losses, net, gross_profit, gross_loss, largest_win, largest_loss, peak, trough, fall,"    \
  " fall_peak, first_streak, last_streak, longest_win_streak, longest_loss_streak, hold_ms, hold_ms_wins," \
  " hold_ms_losses, r_trades, total_r"
constexpr const char* kDeleteDay = "DELETE FROM trade_day_performance WHERE user_id = :user_id AND day = :day";
constexpr const char* kInsertDay =
    "INSERT INTO trade_day_performance (user_id, day, " KELDRAN_DAY_COLUMNS
    ") VALUES (:user_id, :day, :trades, :wins, :losses, :net, :gross_profit, :gross_loss, :largest_win,"
    " :largest_loss, :peak, :trough, :fall, :fall_peak, :first_streak, :last_streak, :longest_win_streak,"
    " :longest_loss_streak, :hold_ms, :hold_ms_wins, :hold_ms_losses, :r_trades, :total_r)";
constexpr const char* kSelectDays = "SELECT day, " KELDRAN_DAY_COLUMNS
                                    " FROM trade_day_performance"
                                    " WHERE user_id = :user_id AND day >= :from AND day <= :to ORDER BY day";

// Sums are made inside the statement so that concurrent writers cannot lose one: in
// NUMERIC on PostgreSQL, with the exact decimal_add on SQLite (see trade totals).
#define KELDRAN_ADD_GROUP(add) \
  "INSERT INTO trade_day_groups (user_id, dimension, day, group_key, trades, wins, pnl, gross_profit,"      \
  " gross_loss, r_trades, total_r) VALUES (:user_id, :dimension, :day, :group_key, :trades, :wins, :pnl,"   \
  " :gross_profit, :gross_loss, :r_trades, :total_r) ON CONFLICT (user_id, dimension, day, group_key)"      \
  " DO UPDATE SET trades = trade_day_groups.trades + EXCLUDED.trades,"                                      \
  " wins = trade_day_groups.wins + EXCLUDED.wins, pnl = " add("trade_day_groups.pnl", "EXCLUDED.pnl")       \
  ", gross_profit = " add("trade_day_groups.gross_profit", "EXCLUDED.gross_profit") ", gross_loss = " add( \
      "trade_day_groups.gross_loss", "EXCLUDED.gross_loss") ", r_trades = trade_day_groups.r_trades +"      \
                                                            " EXCLUDED.r_trades, total_r = " add(            \
                                                                "trade_day_groups.total_r", "EXCLUDED.total_r")
#define KELDRAN_NUMERIC_ADD(a, b) a " + " b
#define KELDRAN_DECIMAL_ADD(a, b) "decimal_add(" a ", " b ")"
constexpr const char* kAddGroupPostgresql = KELDRAN_ADD_GROUP(KELDRAN_NUMERIC_ADD);
constexpr const char* kAddGroupSqlite = KELDRAN_ADD_GROUP(KELDRAN_DECIMAL_ADD);

#define KELDRAN_SELECT_GROUPS(sum)                                                       \
  "SELECT group_key, SUM(trades), SUM(wins), " sum "(pnl), " sum "(gross_profit), " sum  \
  "(gross_loss),"                                                                        \
  " SUM(r_trades), " sum                                                                 \
  "(total_r) FROM trade_day_groups"                                                      \
  " WHERE user_id = :user_id AND dimension = :dimension AND day >= :from AND day <= :to" \
  " GROUP BY group_key HAVING SUM(trades) > 0"
constexpr const char* kSelectGroupsPostgresql = KELDRAN_SELECT_GROUPS("SUM");
constexpr const char* kSelectGroupsSqlite = KELDRAN_SELECT_GROUPS("decimal_sum");

constexpr const char* kClearDays = "DELETE FROM trade_day_performance WHERE user_id = :user_id";
constexpr const char* kClearGroups = "DELETE FROM trade_day_groups WHERE user_id = :user_id";
constexpr const char* kSelectPending = "SELECT user_id FROM analytics_rebuilds";
constexpr const char* kDeletePending = "DELETE FROM analytics_rebuilds WHERE user_id = :user_id";

Decimal decimalFrom(const std::string& text) { return Decimal::parse(text).value(); }

// The columns of one stored day, bound to a statement in either direction.
struct DayRow {
  long long trades = 0, wins = 0, losses = 0;
  std::string net, grossProfit, grossLoss, largestWin, largestLoss, peak, trough, fall, fallPeak;
  soci::indicator largestWinSet = soci::i_null, largestLossSet = soci::i_null;
  long long firstStreak = 0, lastStreak = 0, longestWin = 0, longestLoss = 0;
  long long hold = 0, holdWins = 0, holdLosses = 0, rTrades = 0;
  std::string totalR;

  DayRow() = default;
  explicit DayRow(const PerformanceBlock& b)
      : trades(b.trades),
        wins(b.wins),
        losses(b.losses),
        net(b.net.toString()),
        grossProfit(b.grossProfit.toString()),
        grossLoss(b.grossLoss.toString()),
        largestWin(b.largestWin ? b.largestWin->toString() : ""),
        largestLoss(b.largestLoss ? b.largestLoss->toString() : ""),
        peak(b.peak.toString()),
        trough(b.trough.toString()),
        fall(b.fall.toString()),
        fallPeak(b.fallPeak.toString()),
        largestWinSet(b.largestWin ? soci::i_ok : soci::i_null),
        largestLossSet(b.largestLoss ? soci::i_ok : soci::i_null),
        firstStreak(b.firstStreak),
        lastStreak(b.lastStreak),
        longestWin(b.longestWinStreak),
        longestLoss(b.longestLossStreak),
        hold(b.holdMillis),
        holdWins(b.holdMillisWins),
        holdLosses(b.holdMillisLosses),
        rTrades(b.rTrades),
        totalR(b.totalR.toString()) {}

  PerformanceBlock block() const {
    PerformanceBlock b;
    b.trades = trades;
    b.wins = wins;
    b.losses = losses;
    b.net = decimalFrom(net);
    b.grossProfit = decimalFrom(grossProfit);
    b.grossLoss = decimalFrom(grossLoss);
    if (largestWinSet == soci::i_ok) b.largestWin = decimalFrom(largestWin);
    if (largestLossSet == soci::i_ok) b.largestLoss = decimalFrom(largestLoss);
    b.peak = decimalFrom(peak);
    b.trough = decimalFrom(trough);
    b.fall = decimalFrom(fall);
    b.fallPeak = decimalFrom(fallPeak);
    b.firstStreak = firstStreak;
    b.lastStreak = lastStreak;
    b.longestWinStreak = longestWin;
    b.longestLossStreak = longestLoss;
    b.holdMillis = hold;
    b.holdMillisWins = holdWins;
    b.holdMillisLosses = holdLosses;
    b.rTrades = rTrades;
    b.totalR = decimalFrom(totalR);
    return b;
  }

  void bindInto(Statement& s) {
    s.bind(soci::into(trades), soci::into(wins), soci::into(losses), soci::into(net), soci::into(grossProfit),
           soci::into(grossLoss), soci::into(largestWin, largestWinSet), soci::into(largestLoss, largestLossSet),
           soci::into(peak), soci::into(trough), soci::into(fall), soci::into(fallPeak), soci::into(firstStreak),
           soci::into(lastStreak), soci::into(longestWin), soci::into(longestLoss), soci::into(hold),
           soci::into(holdWins), soci::into(holdLosses), soci::into(rTrades), soci::into(totalR));
  }

  void bindUse(Statement& s) {
    s.bind(soci::use(trades, "trades"), soci::use(wins, "wins"), soci::use(losses, "losses"), soci::use(net, "net"),
           soci::use(grossProfit, "gross_profit"), soci::use(grossLoss, "gross_loss"),
           soci::use(largestWin, largestWinSet, "largest_win"), soci::use(largestLoss, largestLossSet, "largest_loss"),
           soci::use(peak, "peak"), soci::use(trough, "trough"), soci::use(fall, "fall"),
           soci::use(fallPeak, "fall_peak"), soci::use(firstStreak, "first_streak"),
           soci::use(lastStreak, "last_streak"), soci::use(longestWin, "longest_win_streak"),
           soci::use(longestLoss, "longest_loss_streak"), soci::use(hold, "hold_ms"),
           soci::use(holdWins, "hold_ms_wins"), soci::use(holdLosses, "hold_ms_losses"), soci::use(rTrades, "r_trades"),
           soci::use(totalR, "total_r"));
  }
};

}  // namespace

void DayAnalyticsRepository::putDay(const std::string& userId, const std::string& day, const PerformanceBlock& block) {
  Statement(tx_, kDeleteDay).bind(soci::use(userId, "user_id"), soci::use(day, "day")).execute(true);
  if (block.trades == 0) return;
  DayRow row(block);
  Statement insert(tx_, kInsertDay);
  insert.bind(soci::use(userId, "user_id"), soci::use(day, "day"));
  row.bindUse(insert);
  insert.execute(true);
}

std::vector<DayPerformance> DayAnalyticsRepository::days(const std::string& userId, const std::string& from,
                                                         const std::string& to) {
  std::string day;
  DayRow row;
  Statement statement(tx_, kSelectDays);
  statement.bind(soci::into(day));
  row.bindInto(statement);
  statement.bind(soci::use(userId, "user_id"), soci::use(from, "from"), soci::use(to, "to"));
  statement.execute(false);
  std::vector<DayPerformance> days;
  while (statement.fetch()) days.push_back({day, row.block()});
  return days;
}

void DayAnalyticsRepository::addToGroup(const std::string& userId, BreakdownKey key, const std::string& group,
                                        const std::string& day, const BreakdownTotals& change) {
  const std::string dimension = breakdownKeyName(key);
  const std::string pnl = change.pnl.toString(), profit = change.grossProfit.toString(),
                    loss = change.grossLoss.toString(), totalR = change.totalR.toString();
  Statement(tx_, tx_.backend() == Backend::Postgresql ? kAddGroupPostgresql : kAddGroupSqlite)
      .bind(soci::use(userId, "user_id"), soci::use(dimension, "dimension"), soci::use(day, "day"),
            soci::use(group, "group_key"), soci::use(change.trades, "trades"), soci::use(change.wins, "wins"),
            soci::use(pnl, "pnl"), soci::use(profit, "gross_profit"), soci::use(loss, "gross_loss"),
            soci::use(change.rTrades, "r_trades"), soci::use(totalR, "total_r"))
      .execute(true);
}

std::vector<BreakdownRow> DayAnalyticsRepository::groups(const std::string& userId, BreakdownKey key,
                                                         const std::string& from, const std::string& to) {
  const std::string dimension = breakdownKeyName(key);
  std::string group, pnl, profit, loss, totalR;
  long long trades = 0, wins = 0, rTrades = 0;
  Statement statement(tx_, tx_.backend() == Backend::Postgresql ? kSelectGroupsPostgresql : kSelectGroupsSqlite);
  statement.bind(soci::into(group), soci::into(trades), soci::into(wins), soci::into(pnl), soci::into(profit),
                 soci::into(loss), soci::into(rTrades), soci::into(totalR));
  statement.bind(soci::use(userId, "user_id"), soci::use(dimension, "dimension"), soci::use(from, "from"),
                 soci::use(to, "to"));
  statement.execute(false);
  std::vector<BreakdownRow> rows;
  while (statement.fetch()) {
    BreakdownTotals totals{
        trades, wins, decimalFrom(pnl), decimalFrom(profit), decimalFrom(loss), rTrades, decimalFrom(totalR)};
    rows.push_back({group.empty() ? std::nullopt : std::optional(group), std::move(totals)});
  }
  return rows;
}

void DayAnalyticsRepository::clear(const std::string& userId) {
  Statement(tx_, kClearDays).bind(soci::use(userId, "user_id")).execute(true);
  Statement(tx_, kClearGroups).bind(soci::use(userId, "user_id")).execute(true);
}

std::vector<std::string> DayAnalyticsRepository::pendingRebuilds() {
  std::string userId;
  Statement statement(tx_, kSelectPending);
  statement.bind(soci::into(userId));
  statement.execute(false);
  std::vector<std::string> users;
  while (statement.fetch()) users.push_back(userId);
  return users;
}

bool DayAnalyticsRepository::claimRebuild(const std::string& userId) {
  soci::statement statement = (tx_.sql().prepare << kDeletePending, soci::use(userId, "user_id"));
  statement.execute(true);
  return statement.get_affected_rows() > 0;
}

}  // namespace keldran::storage
