/*
 * Keeps each account's closed-trade analytics in four tables, chosen through a Span: a performance
 * block per day and per month, and group totals per day and per month. The SQL text is built once
 * at load time from the two Spans and, where decimal arithmetic differs, from the backend. putDay
 * and putMonth replace one row each; insertBlocks and insertGroups bulk-load into an account
 * emptied by clear(); addToGroups upserts sums inside the statement. Reads split a DayRange into
 * loose days and whole months, so a long period comes mostly from month rows, which are then
 * stitched back in date order or summed per group. A rebuild queue is listed by pendingRebuilds
 * and drained one account at a time by claimRebuild.
 */
#include "storage/day_analytics_repository.h"

#include <soci/soci.h>

#include <map>

#include "storage/row_insert.h"
#include "storage/statement.h"

namespace keldran::storage {
namespace {

// The 21 block columns that follow user_id and the label, shared by the single insert, the
// multi-row head and the select; DayRow::bindInto and appendBlockRow must follow this exact order,
// and the two leading columns bring the count to kBlockRowWidth, 23.
#define KELDRAN_DAY_COLUMNS                                                                                \
  "trades, wins, losses, net, gross_profit, gross_loss, largest_win, largest_loss, peak, trough, fall,"    \
  " fall_peak, first_streak, last_streak, longest_win_streak, longest_loss_streak, hold_ms, hold_ms_wins," \
  " hold_ms_losses, r_trades, total_r"
// Days ("YYYY-MM-DD") and months ("YYYY-MM") are stored alike, each in a table of its own.
struct Span {
  // performance names the per-label block table and groups the per-group table; label is the
  // column holding the day or month text, used as a column name and in WHERE and ON CONFLICT
  // clauses.
  const char* performance;
  const char* groups;
  const char* label;
};
// Both Spans feed the same builders, so a day statement and a month statement differ only in table
// and column names.
constexpr Span kDays{"trade_day_performance", "trade_day_groups", "day"};
constexpr Span kMonths{"trade_month_performance", "trade_month_groups", "month"};

// The label column is matched against the :label parameter, so one call removes a single user's
// row for a single day or month.
std::string deleteBlock(const Span& span) {
  return std::string("DELETE FROM ") + span.performance + " WHERE user_id = :user_id AND " + span.label + " = :label";
}
std::string insertBlock(const Span& span) {
  return std::string("INSERT INTO ") + span.performance + " (user_id, " + span.label +
         ", " KELDRAN_DAY_COLUMNS
         ") VALUES (:user_id, :label, :trades, :wins, :losses, :net, :gross_profit, :gross_loss, :largest_win,"
         " :largest_loss, :peak, :trough, :fall, :fall_peak, :first_streak, :last_streak, :longest_win_streak,"
         " :longest_loss_streak, :hold_ms, :hold_ms_wins, :hold_ms_losses, :r_trades, :total_r)";
}
// Both bounds are inclusive and are compared as text, which gives date order for the "YYYY-MM-DD"
// and "YYYY-MM" label forms.
std::string selectBlocks(const Span& span) {
  return std::string("SELECT ") + span.label + ", " KELDRAN_DAY_COLUMNS " FROM " + span.performance +
         " WHERE user_id = :user_id AND " + span.label + " >= :from AND " + span.label + " <= :to ORDER BY " +
         span.label;
}
// Built once at load time and reused by every call, so no statement text is assembled per request.
const std::string kDeleteDay = deleteBlock(kDays), kDeleteMonth = deleteBlock(kMonths);
const std::string kInsertDay = insertBlock(kDays), kInsertMonth = insertBlock(kMonths);
const std::string kSelectDays = selectBlocks(kDays), kSelectMonths = selectBlocks(kMonths);
// Stops at VALUES and leaves the row tuples to insertRows, which is given kBlockRowWidth so it can
// cut the flat value list into rows.
std::string insertBlocksHead(const Span& span) {
  return std::string("INSERT INTO ") + span.performance + " (user_id, " + span.label +
         ", " KELDRAN_DAY_COLUMNS ") VALUES ";
}
const std::string kInsertDays = insertBlocksHead(kDays), kInsertMonths = insertBlocksHead(kMonths);
// Values per block row: user_id, the label and the 21 shared columns; appendBlockRow pushes
// exactly this many.
constexpr std::size_t kBlockRowWidth = 23;

// The values of a group row, in this order, after which an added change's rows are stored.
std::string addGroupHead(const Span& span) {
  return std::string("INSERT INTO ") + span.groups + " (user_id, dimension, " + span.label +
         ", group_key, trades, wins, pnl, gross_profit, gross_loss, r_trades, total_r) VALUES ";
}
// Values per group row: user_id, dimension, label, group_key and seven totals; appendGroupRow
// pushes exactly this many.
constexpr std::size_t kGroupRowWidth = 11;
// Sums are made inside the statement so that concurrent writers cannot lose one: in
// NUMERIC on PostgreSQL, with the exact decimal_add on SQLite (see trade totals).
std::string addGroupTail(const Span& span, Backend backend) {
  const std::string table = span.groups;
  const auto add = [&](const char* column) {
    const std::string stored = table + "." + column, added = std::string("EXCLUDED.") + column;
    return backend == Backend::Postgresql ? stored + " + " + added : "decimal_add(" + stored + ", " + added + ")";
  };
  return " ON CONFLICT (user_id, dimension, " + std::string(span.label) +
         ", group_key) DO UPDATE SET trades = " + table + ".trades + EXCLUDED.trades, wins = " + table +
         ".wins + EXCLUDED.wins, pnl = " + add("pnl") + ", gross_profit = " + add("gross_profit") +
         ", gross_loss = " + add("gross_loss") + ", r_trades = " + table +
         ".r_trades + EXCLUDED.r_trades, total_r = " + add("total_r");
}
// The head is the same for both backends; only the tail differs, and insertGroups passes an empty
// tail so that plain inserts are made.
const std::string kAddDayGroupHead = addGroupHead(kDays), kAddMonthGroupHead = addGroupHead(kMonths);
const std::string kAddDayGroupPostgresql = addGroupTail(kDays, Backend::Postgresql);
const std::string kAddDayGroupSqlite = addGroupTail(kDays, Backend::Sqlite);
const std::string kAddMonthGroupPostgresql = addGroupTail(kMonths, Backend::Postgresql);
const std::string kAddMonthGroupSqlite = addGroupTail(kMonths, Backend::Sqlite);

// Sums each group across the label range: the counts use SUM on both backends, while the decimals
// use SUM or decimal_sum depending on the backend. HAVING drops any group whose trades sum to
// zero, so a group whose changes cancelled out is not reported.
std::string selectGroups(const Span& span, Backend backend) {
  const std::string sum = backend == Backend::Postgresql ? "SUM" : "decimal_sum";
  return "SELECT group_key, SUM(trades), SUM(wins), " + sum + "(pnl), " + sum + "(gross_profit), " + sum +
         "(gross_loss), SUM(r_trades), " + sum + "(total_r) FROM " + span.groups +
         " WHERE user_id = :user_id AND dimension = :dimension AND " + span.label + " >= :from AND " + span.label +
         " <= :to GROUP BY group_key HAVING SUM(trades) > 0";
}
const std::string kSelectDayGroupsPostgresql = selectGroups(kDays, Backend::Postgresql);
const std::string kSelectDayGroupsSqlite = selectGroups(kDays, Backend::Sqlite);
const std::string kSelectMonthGroupsPostgresql = selectGroups(kMonths, Backend::Postgresql);
const std::string kSelectMonthGroupsSqlite = selectGroups(kMonths, Backend::Sqlite);

// Clears both Spans' tables for one user; clear() runs all four statements in this order.
constexpr const char* kClear[] = {"DELETE FROM trade_day_performance WHERE user_id = :user_id",
                                  "DELETE FROM trade_day_groups WHERE user_id = :user_id",
                                  "DELETE FROM trade_month_performance WHERE user_id = :user_id",
                                  "DELETE FROM trade_month_groups WHERE user_id = :user_id"};
// The rebuild queue: pendingRebuilds lists its user ids, and claimRebuild deletes one, using the
// deleted-row count to tell whether this caller took it.
constexpr const char* kSelectPending = "SELECT user_id FROM analytics_rebuilds";
constexpr const char* kDeletePending = "DELETE FROM analytics_rebuilds WHERE user_id = :user_id";

// Stored amounts are text; this turns them back into Decimal through value(), so a parse failure
// is not turned into a default amount.
Decimal decimalFrom(const std::string& text) { return Decimal::parse(text).value(); }

// The columns of one stored day, bound to a statement in either direction.
struct DayRow {
  // Amounts are held as strings and converted with toString and decimalFrom, so the database
  // stores the same text that Decimal prints.
  long long trades = 0, wins = 0, losses = 0;
  std::string net, grossProfit, grossLoss, largestWin, largestLoss, peak, trough, fall, fallPeak;
  // Indicators for the two optional amounts: i_null binds or reads SQL NULL, and the matching
  // string is then ignored.
  soci::indicator largestWinSet = soci::i_null, largestLossSet = soci::i_null;
  long long firstStreak = 0, lastStreak = 0, longestWin = 0, longestLoss = 0;
  long long hold = 0, holdWins = 0, holdLosses = 0, rTrades = 0;
  std::string totalR;

  DayRow() = default;
  // An absent largest win or loss becomes an empty string paired with i_null, so the column
  // receives NULL rather than empty text.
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

  // Reverses the constructor: a NULL largest win or loss leaves the optional empty, and every
  // other amount must parse.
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

  // Binds outputs by position, so this order must match KELDRAN_DAY_COLUMNS after the label, which
  // readBlocks binds first.
  void bindInto(Statement& s) {
    s.bind(soci::into(trades), soci::into(wins), soci::into(losses), soci::into(net), soci::into(grossProfit),
           soci::into(grossLoss), soci::into(largestWin, largestWinSet), soci::into(largestLoss, largestLossSet),
           soci::into(peak), soci::into(trough), soci::into(fall), soci::into(fallPeak), soci::into(firstStreak),
           soci::into(lastStreak), soci::into(longestWin), soci::into(longestLoss), soci::into(hold),
           soci::into(holdWins), soci::into(holdLosses), soci::into(rTrades), soci::into(totalR));
  }

  // Binds by parameter name, so the order is free here, but each name must match a placeholder in
  // insertBlock.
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

namespace {

// Deleting before inserting makes a put a replace on both backends. With zero trades only the
// delete runs, so an emptied day or month leaves no row.
void putBlock(Transaction& tx, const std::string& remove, const std::string& insert, const std::string& userId,
              const std::string& label, const PerformanceBlock& block) {
  Statement(tx, remove).bind(soci::use(userId, "user_id"), soci::use(label, "label")).execute(true);
  if (block.trades == 0) return;
  DayRow row(block);
  Statement statement(tx, insert);
  statement.bind(soci::use(userId, "user_id"), soci::use(label, "label"));
  row.bindUse(statement);
  statement.execute(true);
}

// One block row's values, in the order of insertBlocksHead.
void appendBlockRow(std::vector<BoundValue>& row, const std::string& userId, const DayPerformance& labelled) {
  const PerformanceBlock& b = labelled.block;
  const auto amount = [&](const Decimal& value) { row.push_back(textValue(value.toString())); };
  const auto whole = [&](long long value) { row.push_back(wholeValue(value)); };
  const auto optionalAmount = [&](const std::optional<Decimal>& value) {
    row.push_back(value ? textValue(value->toString()) : textValue(std::nullopt));
  };
  row.push_back(textValue(userId));
  row.push_back(textValue(labelled.label));
  for (const long long count : {b.trades, b.wins, b.losses}) whole(count);
  for (const Decimal* value : {&b.net, &b.grossProfit, &b.grossLoss}) amount(*value);
  optionalAmount(b.largestWin);
  optionalAmount(b.largestLoss);
  for (const Decimal* value : {&b.peak, &b.trough, &b.fall, &b.fallPeak}) amount(*value);
  // The streak, hold and R counts, in column order from first_streak to r_trades.
  for (const long long count : {b.firstStreak, b.lastStreak, b.longestWinStreak, b.longestLossStreak, b.holdMillis,
                                b.holdMillisWins, b.holdMillisLosses, b.rTrades})
    whole(count);
  amount(b.totalR);
}

// Blocks with zero trades are skipped, matching putBlock, so a bulk load stores no empty rows.
void insertBlockRows(Transaction& tx, const std::string& head, const std::string& userId,
                     const std::vector<DayPerformance>& blocks) {
  std::vector<BoundValue> rows;
  for (const DayPerformance& block : blocks)
    if (block.block.trades != 0) appendBlockRow(rows, userId, block);
  insertRows(tx, head, kBlockRowWidth, rows);
}

// Stored blocks with labels from `from` to `to`, in label order.
void readBlocks(Transaction& tx, const std::string& query, const std::string& userId, const std::string& from,
                const std::string& to, std::vector<DayPerformance>& into) {
  // label and row are the fetch targets and are overwritten on each fetch, so every result is
  // copied out through block() before the next one.
  std::string label;
  DayRow row;
  Statement statement(tx, query);
  statement.bind(soci::into(label));
  row.bindInto(statement);
  statement.bind(soci::use(userId, "user_id"), soci::use(from, "from"), soci::use(to, "to"));
  statement.execute(false);
  while (statement.fetch()) into.push_back({label, row.block()});
}

// One group row's values, in the order of addGroupHead.
void appendGroupRow(std::vector<BoundValue>& row, const std::string& userId, BreakdownKey key, const std::string& group,
                    const std::string& label, const BreakdownTotals& change) {
  // The dimension text is the breakdown key's name, which is the same text groups() filters on.
  for (const std::string& text : {userId, std::string(breakdownKeyName(key)), label, group})
    row.push_back(textValue(text));
  row.push_back(wholeValue(change.trades));
  row.push_back(wholeValue(change.wins));
  for (const Decimal* amount : {&change.pnl, &change.grossProfit, &change.grossLoss})
    row.push_back(textValue(amount->toString()));
  row.push_back(wholeValue(change.rTrades));
  row.push_back(textValue(change.totalR.toString()));
}

// Adds the groups stored with labels from `from` to `to` to `totals`, by group ('' for none).
void sumGroups(Transaction& tx, const std::string& query, const std::string& userId, const std::string& dimension,
               const std::string& from, const std::string& to, std::map<std::string, BreakdownTotals>& totals) {
  // Rows from several queries add into one map entry per group, so the day and month parts of a
  // period combine; operator[] starts an absent group from a default BreakdownTotals.
  std::string group, pnl, profit, loss, totalR;
  long long trades = 0, wins = 0, rTrades = 0;
  Statement statement(tx, query);
  statement.bind(soci::into(group), soci::into(trades), soci::into(wins), soci::into(pnl), soci::into(profit),
                 soci::into(loss), soci::into(rTrades), soci::into(totalR));
  statement.bind(soci::use(userId, "user_id"), soci::use(dimension, "dimension"), soci::use(from, "from"),
                 soci::use(to, "to"));
  statement.execute(false);
  while (statement.fetch())
    totals[group] += BreakdownTotals{
        trades, wins, decimalFrom(pnl), decimalFrom(profit), decimalFrom(loss), rTrades, decimalFrom(totalR)};
}

// Takes the first seven characters: "YYYY-MM-DD" becomes "YYYY-MM", the month label form.
std::string monthOf(const std::string& day) { return day.substr(0, 7); }

// A period as the days before its whole months, the months, and the days after them.
struct PeriodParts {
  std::optional<DayRange> daysBefore, months, daysAfter;
};

// Without a whole month the whole period is read as days. Otherwise the days on either side fill
// the gaps. For example, if a period runs from the 20th of one month to the 5th of the month after
// next and wholeMonthsWithin gives the middle month, the parts are the 20th to the day before that
// month, the month itself, and the 1st to the 5th after it. A side with no days stays empty.
PeriodParts partsOf(DayRange period) {
  const auto months = wholeMonthsWithin(period);
  if (!months) return {period, std::nullopt, std::nullopt};
  PeriodParts parts{std::nullopt, months, std::nullopt};
  if (period.from < months->from) parts.daysBefore = DayRange{period.from, months->from - date::days{1}};
  if (months->to < period.to) parts.daysAfter = DayRange{months->to + date::days{1}, period.to};
  return parts;
}

}  // namespace

void DayAnalyticsRepository::putDay(const std::string& userId, const std::string& day, const PerformanceBlock& block) {
  putBlock(tx_, kDeleteDay, kInsertDay, userId, day, block);
}

void DayAnalyticsRepository::putMonth(const std::string& userId, const std::string& month,
                                      const PerformanceBlock& block) {
  putBlock(tx_, kDeleteMonth, kInsertMonth, userId, month, block);
}

// Days and months go in separate statements because they live in separate tables; each list drops
// its zero-trade blocks.
void DayAnalyticsRepository::insertBlocks(const std::string& userId, const std::vector<DayPerformance>& days,
                                          const std::vector<DayPerformance>& months) {
  insertBlockRows(tx_, kInsertDays, userId, days);
  insertBlockRows(tx_, kInsertMonths, userId, months);
}

std::vector<DayPerformance> DayAnalyticsRepository::days(const std::string& userId, const std::string& from,
                                                         const std::string& to) {
  std::vector<DayPerformance> days;
  readBlocks(tx_, kSelectDays, userId, from, to, days);
  return days;
}

// Reads in date order: the days before, then the months, then the days after, and each query is
// already ordered by label. The labels are used only for reading and are dropped from the result.
std::vector<PerformanceBlock> DayAnalyticsRepository::periodBlocks(const std::string& userId, DayRange period) {
  const PeriodParts parts = partsOf(period);
  std::vector<DayPerformance> read;
  if (parts.daysBefore)
    readBlocks(tx_, kSelectDays, userId, dayLabel(parts.daysBefore->from), dayLabel(parts.daysBefore->to), read);
  if (parts.months)
    readBlocks(tx_, kSelectMonths, userId, monthLabel(parts.months->from), monthLabel(parts.months->to), read);
  if (parts.daysAfter)
    readBlocks(tx_, kSelectDays, userId, dayLabel(parts.daysAfter->from), dayLabel(parts.daysAfter->to), read);
  std::vector<PerformanceBlock> blocks;
  blocks.reserve(read.size());
  for (auto& block : read) blocks.push_back(std::move(block.block));
  return blocks;
}

void DayAnalyticsRepository::addToGroups(const std::string& userId, const GroupChanges& changes) {
  storeGroups(userId, changes, true);
}

void DayAnalyticsRepository::insertGroups(const std::string& userId, const GroupChanges& changes) {
  storeGroups(userId, changes, false);
}

// `added`: each change is added to its stored row (made when missing); else the rows
// are new.
void DayAnalyticsRepository::storeGroups(const std::string& userId, const GroupChanges& changes, bool added) {
  const bool postgresql = tx_.backend() == Backend::Postgresql;
  // Stored a thousand rows at a time (whole statements of a hundred): the rows of a
  // whole account's recount are not all held at once.
  constexpr std::size_t kHeldRows = 1000;
  // Flushes once 1000 rows' worth of values (11,000) are held, or whatever remains when all is
  // set; rows is emptied after each flush.
  const auto store = [&](const std::string& head, const std::string& tail, std::vector<BoundValue>& rows, bool all) {
    if (all || rows.size() >= kHeldRows * kGroupRowWidth) {
      insertRows(tx_, head, kGroupRowWidth, rows, tail);
      rows.clear();
    }
  };
  static const std::string kNoTail;
  // An empty tail makes plain inserts; otherwise the backend's ON CONFLICT sum is appended to each
  // statement.
  const std::string& dayTail = !added ? kNoTail : postgresql ? kAddDayGroupPostgresql : kAddDayGroupSqlite;
  const std::string& monthTail = !added ? kNoTail : postgresql ? kAddMonthGroupPostgresql : kAddMonthGroupSqlite;
  // A statement may not change one row twice (PostgreSQL): the days' changes are one
  // to a row already, the months' are summed first.
  std::vector<BoundValue> rows;
  // Month totals are gathered from the day changes; each (key, group, month) appears once, so a
  // month row is touched only once per statement.
  GroupChanges byMonth;
  for (const auto& [where, change] : changes) {
    const auto& [key, group, day] = where;
    // A change equal to an empty BreakdownTotals adds nothing, so it is left out of both the days
    // and the months.
    if (change == BreakdownTotals{}) continue;
    appendGroupRow(rows, userId, key, group, day, change);
    store(kAddDayGroupHead, dayTail, rows, false);
    byMonth[{key, group, monthOf(day)}] += change;
  }
  // Flushes the remaining day rows, so rows is empty before the month rows reuse it.
  store(kAddDayGroupHead, dayTail, rows, true);
  for (const auto& [where, change] : byMonth) {
    const auto& [key, group, month] = where;
    appendGroupRow(rows, userId, key, group, month, change);
    store(kAddMonthGroupHead, monthTail, rows, false);
  }
  store(kAddMonthGroupHead, monthTail, rows, true);
}

// The day parts and the month part are summed into one map ordered by group key, so the empty
// group '' comes first and is returned as no group.
std::vector<BreakdownRow> DayAnalyticsRepository::groups(const std::string& userId, BreakdownKey key, DayRange period) {
  const std::string dimension = breakdownKeyName(key);
  const bool postgresql = tx_.backend() == Backend::Postgresql;
  const std::string& dayGroups = postgresql ? kSelectDayGroupsPostgresql : kSelectDayGroupsSqlite;
  const PeriodParts parts = partsOf(period);
  std::map<std::string, BreakdownTotals> totals;
  for (const auto& days : {parts.daysBefore, parts.daysAfter})
    if (days) sumGroups(tx_, dayGroups, userId, dimension, dayLabel(days->from), dayLabel(days->to), totals);
  if (parts.months)
    sumGroups(tx_, postgresql ? kSelectMonthGroupsPostgresql : kSelectMonthGroupsSqlite, userId, dimension,
              monthLabel(parts.months->from), monthLabel(parts.months->to), totals);
  std::vector<BreakdownRow> rows;
  rows.reserve(totals.size());
  for (auto& [group, sum] : totals)
    rows.push_back({group.empty() ? std::nullopt : std::optional(group), std::move(sum)});
  return rows;
}

void DayAnalyticsRepository::clear(const std::string& userId) {
  for (const char* statement : kClear) Statement(tx_, statement).bind(soci::use(userId, "user_id")).execute(true);
}

// Only reads the queue; removing an entry is left to claimRebuild.
std::vector<std::string> DayAnalyticsRepository::pendingRebuilds() {
  std::string userId;
  Statement statement(tx_, kSelectPending);
  statement.bind(soci::into(userId));
  statement.execute(false);
  std::vector<std::string> users;
  while (statement.fetch()) users.push_back(userId);
  return users;
}

// Uses a plain SOCI statement rather than Statement so that get_affected_rows can be read; when
// nothing is deleted, including for a user who was never queued, the result is false.
bool DayAnalyticsRepository::claimRebuild(const std::string& userId) {
  soci::statement statement = (tx_.sql().prepare << kDeletePending, soci::use(userId, "user_id"));
  statement.execute(true);
  return statement.get_affected_rows() > 0;
}

}  // namespace keldran::storage
