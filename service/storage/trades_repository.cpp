/*
 * Reads and writes an account's trades, legs and tags through SQL texts built once from shared
 * column lists and filter fragments. Each page is one filter string that both tradesOf and tagsOf
 * wrap, so the tag query's subquery repeats the page's ORDER BY and LIMIT and picks exactly the
 * same trade ids. visitWithTags then streams the rows to the caller's visitor. On SQLite the rows
 * are read in place and each trade's tags are probed one by one. On PostgreSQL the page's tags are
 * loaded into a map first and then matched to the trades by id. Writes keep legs and tags in
 * position order and rewrite only what changed.
 */
#include "storage/trades_repository.h"

#include <soci/soci.h>

#include <limits>
#include <string_view>
#include <unordered_map>

#include "storage/nullable.h"
#include "storage/row_insert.h"
#include "storage/sqlite_query.h"
#include "storage/statement.h"
#include "storage/trade_columns.h"

namespace keldran::storage {
namespace {

const std::string kInsertTrade = trade_columns::insertHead();
const std::string kUpdateTrade = trade_columns::updateStatement();
const std::string kSelectTradeColumns = "SELECT " + trade_columns::selectList("t");

// The trades a filter (" FROM trades t WHERE ...") selects, and their tags.
std::string tradesOf(std::string_view filter) { return kSelectTradeColumns + std::string(filter); }
// The subquery keeps the filter's ORDER BY and LIMIT, so it yields the same page of ids as the
// trades query; rows come out grouped by trade and in each trade's tag order, which visitSoci
// relies on when it appends them.
std::string tagsOf(std::string_view filter) {
  return "SELECT trade_id, tag_id FROM trade_tags WHERE trade_id IN (SELECT t.id" + std::string(filter) +
         ") ORDER BY trade_id, position";
}

// Matching on user_id as well means another account's trade id finds nothing.
const std::string kSelectTrade = tradesOf(" FROM trades t WHERE t.id = :id AND t.user_id = :user_id");
// Row locks keep two changes of one trade apart; SQLite has a single writer anyway.
const std::string kSelectTradeForUpdatePostgresql = kSelectTrade + " FOR UPDATE";
// Legs come back in their stored position order, so find rebuilds the list as it was written, and
// update's comparison of legs depends on that order.
constexpr const char* kSelectLegs =
    "SELECT id, leg_type, price, quantity, fees, planned_sl, planned_tp, executed_at, source_id FROM trade_legs"
    " WHERE trade_id = :trade_id ORDER BY position";
constexpr const char* kSelectTags = "SELECT tag_id FROM trade_tags WHERE trade_id = :trade_id ORDER BY position";
constexpr const char* kDeleteLegs = "DELETE FROM trade_legs WHERE trade_id = :trade_id";
constexpr const char* kDeleteTags = "DELETE FROM trade_tags WHERE trade_id = :trade_id";
// A tag's rows keep their trade's opening time (the order of a tag's list).
constexpr const char* kMoveTags = "UPDATE trade_tags SET opened_at = :opened_at WHERE trade_id = :trade_id";

// Keyset paging: the row comparison takes rows strictly below the cursor in (opened_at, id) order,
// the same order the page is sorted in, so the next page starts right after the last row handed
// over, with no offset.
constexpr std::string_view kLivePageFilter =
    " FROM trades t WHERE t.user_id = :user_id AND t.deleted_at IS NULL"
    " AND (t.opened_at, t.id) < (:opened_at, :id) ORDER BY t.opened_at DESC, t.id DESC LIMIT :limit";
const std::string kSelectLivePage = tradesOf(kLivePageFilter);
const std::string kSelectLivePageTags = tagsOf(kLivePageFilter);

// A day holds few trades: they come from the stamp index and are then sorted. SQLite
// would rather walk the whole account in page order (no sort) unless told.
std::string stampedPageFilter(std::string_view trades) {
  // A trade's stamp is closed_at, or opened_at while it is still open; the range is half-open, so
  // a trade stamped exactly at :stamp_to falls in the next range, not this one.
  return " FROM " + std::string(trades) +
         " WHERE t.user_id = :user_id AND t.deleted_at IS NULL"
         " AND COALESCE(t.closed_at, t.opened_at) >= :stamp_from AND COALESCE(t.closed_at, t.opened_at) < :stamp_to"
         " AND (t.opened_at, t.id) < (:opened_at, :id) ORDER BY t.opened_at DESC, t.id DESC LIMIT :limit";
}
const std::string kStampedPageFilter = stampedPageFilter("trades t");
const std::string kStampedPageFilterSqlite = stampedPageFilter("trades t INDEXED BY trades_live_by_stamp");
const std::string kSelectStampedPage = tradesOf(kStampedPageFilter);
const std::string kSelectStampedPageTags = tagsOf(kStampedPageFilter);
const std::string kSelectStampedPageSqlite = tradesOf(kStampedPageFilterSqlite);
const std::string kSelectStampedPageTagsSqlite = tagsOf(kStampedPageFilterSqlite);

// The trash has no cursor: it takes the most recently deleted trades back to :since, at most
// :limit of them.
constexpr std::string_view kTrashFilter =
    " FROM trades t WHERE t.user_id = :user_id AND t.deleted_at IS NOT NULL AND t.deleted_at >= :since"
    " ORDER BY t.deleted_at DESC, t.id DESC LIMIT :limit";
const std::string kSelectTrash = tradesOf(kTrashFilter);
const std::string kSelectTrashTags = tagsOf(kTrashFilter);

// No user_id condition here: the purge spans every account.
constexpr const char* kPurgeDeleted = "DELETE FROM trades WHERE deleted_at IS NOT NULL AND deleted_at < :cutoff";
// Macros rather than strings, so the pieces join as literals at compile time and both queries
// below can stay constexpr const char*.
#define KELDRAN_REWARD_TO_RISK_FILTER                                                  \
  " FROM trades WHERE user_id = :user_id AND deleted_at IS NULL AND status = 'closed'" \
  " AND planned_rr IS NOT NULL AND realized_rr IS NOT NULL"
#define KELDRAN_SELECT_REWARD_TO_RISK \
  "SELECT symbol, planned_rr, realized_rr" KELDRAN_REWARD_TO_RISK_FILTER " ORDER BY closed_at DESC, id DESC"
constexpr const char* kSelectRewardToRisk = KELDRAN_SELECT_REWARD_TO_RISK;
// The same query with :limit appended; rewardToRiskRows picks it only when a limit is given.
constexpr const char* kSelectLatestRewardToRisk = KELDRAN_SELECT_REWARD_TO_RISK " LIMIT :limit";

std::optional<std::string> decimalText(const std::optional<Decimal>& value) {
  return value ? std::optional(value->toString()) : std::nullopt;
}

// A leg's values in kLegColumns' order.
ColumnValues legValues(const TradeLeg& leg) {
  return {leg.id,
          legTypeName(leg.type),
          leg.price.toString(),
          leg.quantity.toString(),
          leg.fees.toString(),
          decimalText(leg.plannedSl),
          decimalText(leg.plannedTp),
          std::to_string(leg.executedAt),
          leg.sourceId};
}

// The flags let update add back only the parts it deleted; each row's position is its index in the
// trade's list, and tag rows also carry the trade's openedAt.
void addLegsAndTags(const Trade& trade, bool legs, bool tags, LegAndTagRows& rows) {
  for (std::size_t i = 0; legs && i < trade.fields.legs.size(); ++i)
    rows.addLeg(trade.userId, trade.id, i, legValues(trade.fields.legs[i]));
  for (std::size_t i = 0; tags && i < trade.fields.tagIds.size(); ++i)
    rows.addTag(trade.id, trade.fields.tagIds[i], i, trade.derived.openedAt);
}

// Stored numbers were written by Decimal::toString, so the text is taken as parsing.
Decimal decimalFrom(const std::string& text) { return Decimal::parse(text).value(); }

// A NULL column, such as a leg's planned stop or target, gives no value instead of being parsed.
std::optional<Decimal> decimalFrom(const Nullable<std::string>& text) {
  if (!text.get()) return std::nullopt;
  return decimalFrom(text.value);
}

// The parameters of a list query, bound by name in either database.
struct ListParameters {
  struct Text {
    const char* name;
    std::string value;
  };
  struct Number {
    const char* name;
    long long value;
  };
  std::vector<Text> texts;
  std::vector<Number> numbers;

  void bindTo(Statement& statement) {
    // Names keep their colon for SqliteQuery, but soci takes them bare, so name + 1 skips it:
    // ":user_id" binds as "user_id". soci::use refers to text.value and number.value, so the
    // parameters must stay in place until the statement has run; that is why this overload is not
    // const.
    for (Text& text : texts) statement.bind(soci::use(text.value, text.name + 1));
    for (Number& number : numbers) statement.bind(soci::use(number.value, number.name + 1));
  }
  void bindTo(SqliteQuery& query) const {
    for (const Text& text : texts) query.bind(text.name, text.value);
    for (const Number& number : numbers) query.bind(number.name, number.value);
  }
};

using TagsOf = std::unordered_map<std::string, std::vector<std::string>>;

// Returns a reference either into tagsOf or to one shared empty list, so a trade without tags
// costs no allocation; the empty check skips building a key when the page had no tags at all.
const std::vector<std::string>& tagsFor(const TagsOf& tagsOf, std::string_view tradeId) {
  static const std::vector<std::string> noTags;
  if (tagsOf.empty()) return noTags;
  const auto found = tagsOf.find(std::string(tradeId));
  return found == tagsOf.end() ? noTags : found->second;
}

// SQLite's rows are read in place, without a copy of each column. Each listed trade's
// tags come from one probe of the tag index, instead of running the page's query a
// second time for them: a filtered page walks many trades to find its rows.
void visitSqlite(Transaction& tx, const std::string& tradesQuery, const ListParameters& parameters,
                 const StoredTradeVisitor& visit) {
  SqliteQuery trades(tx, tradesQuery);
  parameters.bindTo(trades);
  // One tag query is prepared once per page and rebound for each trade; reset after reading a
  // trade's tags lets the next bind reuse it.
  SqliteQuery tags(tx, kSelectTags);
  std::vector<std::string> tagIds;
  while (trades.next()) {
    // The id view points into the current row, so it is used before the next call to next().
    const std::string_view id = trades.text(0);
    // tagIds is reused across trades and cleared first, so one trade's tags never carry into the
    // next.
    tagIds.clear();
    tags.bind(":trade_id", id);
    while (tags.next()) tagIds.emplace_back(tags.text(0));
    tags.reset();
    visit(trade_columns::storedFrom(trades, tagIds));
  }
}

void visitSoci(Transaction& tx, const std::string& tradesQuery, const std::string& tagsQuery, ListParameters parameters,
               const StoredTradeVisitor& visit) {
  TagsOf tagsOf;
  {
    // The tag statement lives in its own block, so it is finished and destroyed before the trades
    // statement is prepared; tradeId and tagId are overwritten by each fetch and copied into the
    // map.
    std::string tradeId, tagId;
    Statement tags(tx, tagsQuery);
    tags.bind(soci::into(tradeId), soci::into(tagId));
    parameters.bindTo(tags);
    tags.execute(false);
    while (tags.fetch()) tagsOf[tradeId].push_back(tagId);
  }
  // row is bound once and overwritten by each fetch; visit sees a view of it, with the tags the
  // map holds for that row's id.
  trade_columns::RowVariables row;
  Statement trades(tx, tradesQuery);
  row.bindInto(trades);
  parameters.bindTo(trades);
  trades.execute(false);
  while (trades.fetch()) visit(row.view(tagsFor(tagsOf, row.id())));
}

// Runs a list query with its trades' tags. PostgreSQL runs the tags' query (binding the
// same parameters, seeing the transaction's one state) first: a round trip per trade
// would cost more there.
void visitWithTags(Transaction& tx, const std::string& tradesQuery, const std::string& tagsQuery,
                   ListParameters parameters, const StoredTradeVisitor& visit) {
  if (tx.backend() == Backend::Sqlite) {
    visitSqlite(tx, tradesQuery, parameters, visit);
  } else {
    visitSoci(tx, tradesQuery, tagsQuery, std::move(parameters), visit);
  }
}

}  // namespace

// All trades go into one multi-row insert with trade_columns::kCount columns per row, and only
// then are the legs and tags inserted, so each trade row exists before the rows that name its id.
void TradesRepository::insert(std::span<const Trade> trades) {
  std::vector<BoundValue> tradeRows;
  LegAndTagRows rows;
  for (const Trade& trade : trades) {
    StoredTradeTexts texts;
    trade_columns::appendRow(storedTradeOf(trade, texts), tradeRows);
    addLegsAndTags(trade, true, true, rows);
  }
  insertRows(tx_, kInsertTrade, trade_columns::kCount, tradeRows);
  rows.insert(tx_);
}

void TradesRepository::update(const Trade& before, const Trade& after) {
  StoredTradeTexts texts;
  trade_columns::RowVariables row;
  row.assign(storedTradeOf(after, texts));
  Statement write(tx_, kUpdateTrade);
  row.bindUse(write);
  write.execute(true);
  // Legs and tags are rewritten only when they changed; most edits touch neither.
  const bool legs = before.fields.legs != after.fields.legs, tags = before.fields.tagIds != after.fields.tagIds;
  // A changed list is deleted wholesale and added back from `after` below with fresh positions,
  // rather than patched row by row.
  if (legs) Statement(tx_, kDeleteLegs).bind(soci::use(after.id, "trade_id")).execute(true);
  if (tags) Statement(tx_, kDeleteTags).bind(soci::use(after.id, "trade_id")).execute(true);
  // When tags are unchanged their rows stay, but a new opening time must still reach them; when
  // tags changed, the re-added rows already carry it, and with no tags there is nothing to move.
  if (!tags && before.derived.openedAt != after.derived.openedAt && !after.fields.tagIds.empty()) {
    long long openedAt = after.derived.openedAt;
    Statement(tx_, kMoveTags).bind(soci::use(openedAt, "opened_at"), soci::use(after.id, "trade_id")).execute(true);
  }
  // Only the deleted parts are added back; when neither changed, rows stays empty.
  LegAndTagRows rows;
  addLegsAndTags(after, legs, tags, rows);
  rows.insert(tx_);
}

std::optional<Trade> TradesRepository::find(const std::string& userId, const std::string& id, bool lockForChange) {
  trade_columns::RowVariables row;
  // FOR UPDATE is used only on PostgreSQL; on SQLite the plain select serves, whatever
  // lockForChange says.
  const bool lock = lockForChange && tx_.backend() == Backend::Postgresql;
  Trade trade;
  {
    Statement statement(tx_, lock ? kSelectTradeForUpdatePostgresql : kSelectTrade);
    row.bindInto(statement);
    statement.bind(soci::use(id, "id"), soci::use(userId, "user_id"));
    // execute(true) fetches the first row and reports whether there was one; none means no such
    // trade in this account. The block closes this statement before the legs and tags are queried.
    if (!statement.execute(true)) return std::nullopt;
    // The trade is built with no tags here; its tags are read separately below.
    trade = tradeOf(row.view({}));
  }

  // leg and the text variables are bound once and refilled by every fetch; each field is
  // reassigned for every row, so nothing from one leg leaks into the next, and push_back stores a
  // copy.
  TradeLeg leg;
  std::string type, price, quantity, fees;
  Nullable<std::string> sl, tp, sourceId;
  Statement legs(tx_, kSelectLegs);
  legs.bind(soci::use(trade.id, "trade_id"), soci::into(leg.id), soci::into(type), soci::into(price),
            soci::into(quantity), soci::into(fees), soci::into(sl.value, sl.indicator),
            soci::into(tp.value, tp.indicator), soci::into(leg.executedAt),
            soci::into(sourceId.value, sourceId.indicator));
  legs.execute(false);
  while (legs.fetch()) {
    // Any stored type other than "exit" reads as an entry.
    leg.type = type == "exit" ? LegType::Exit : LegType::Entry;
    leg.price = decimalFrom(price);
    leg.quantity = decimalFrom(quantity);
    leg.fees = decimalFrom(fees);
    leg.plannedSl = decimalFrom(sl);
    leg.plannedTp = decimalFrom(tp);
    leg.sourceId = sourceId.get();
    trade.fields.legs.push_back(leg);
  }
  std::string tagId;
  Statement tags(tx_, kSelectTags);
  tags.bind(soci::use(trade.id, "trade_id"), soci::into(tagId));
  tags.execute(false);
  while (tags.fetch()) trade.fields.tagIds.push_back(tagId);
  return trade;
}

void TradesRepository::livePage(const std::string& userId, const std::optional<TradeCursor>& cursor, int limit,
                                const StoredTradeVisitor& visit) {
  // Without a cursor the page starts above every real key.
  const long long openedAt = cursor ? cursor->openedAt : std::numeric_limits<long long>::max();
  // The tags query takes the same parameters, since it embeds the same filter.
  visitWithTags(
      tx_, kSelectLivePage, kSelectLivePageTags,
      {{{":user_id", userId}, {":id", cursor ? cursor->id : ""}}, {{":opened_at", openedAt}, {":limit", limit}}},
      visit);
}

void TradesRepository::livePageStampedWithin(const std::string& userId, const std::optional<TradeCursor>& cursor,
                                             int limit, EpochMillis from, EpochMillis to,
                                             const StoredTradeVisitor& visit) {
  const long long openedAt = cursor ? cursor->openedAt : std::numeric_limits<long long>::max();
  const bool sqlite = tx_.backend() == Backend::Sqlite;
  // The trades and tags queries must both be the same backend's variant, since they share one
  // filter text.
  visitWithTags(tx_, sqlite ? kSelectStampedPageSqlite : kSelectStampedPage,
                sqlite ? kSelectStampedPageTagsSqlite : kSelectStampedPageTags,
                {{{":user_id", userId}, {":id", cursor ? cursor->id : ""}},
                 {{":stamp_from", from}, {":stamp_to", to}, {":opened_at", openedAt}, {":limit", limit}}},
                visit);
}

void TradesRepository::livePageFiltered(const std::string& userId, const FilterSql& filter,
                                        const std::optional<std::pair<EpochMillis, EpochMillis>>& stamped,
                                        const std::optional<TradeCursor>& cursor, int limit,
                                        const StoredTradeVisitor& visit) {
  const bool sqlite = tx_.backend() == Backend::Sqlite;
  // The paging columns come from the filter, and both the cursor comparison and the ORDER BY use
  // them, so the two stay one order.
  const std::string openedAt = filter.openedAtColumn(), id = filter.idColumn();
  // SQLite would walk the narrower index of opening times and read every row walked.
  const char* trades = !sqlite               ? "trades t"
                       : stamped             ? "trades t INDEXED BY trades_live_by_stamp"
                       : filter.walksAccount ? "trades t INDEXED BY trades_live_filtered"
                                             : "trades t";
  // filter.from wraps the chosen table text, with or without an index hint, into the FROM clause;
  // the filter's conditions follow the account and stamp conditions, and its own named parameters
  // are bound below.
  std::string where = filter.from(trades);
  where += " WHERE t.user_id = :user_id AND t.deleted_at IS NULL";
  if (stamped)
    where +=
        " AND COALESCE(t.closed_at, t.opened_at) >= :stamp_from AND COALESCE(t.closed_at, t.opened_at) < :stamp_to";
  where += filter.conditions;
  where += " AND (" + openedAt + ", " + id + ") < (:opened_at, :id) ORDER BY " + openedAt + " DESC, " + id +
           " DESC LIMIT :limit";
  // The page starts after the cursor and before the last opening day, whichever comes
  // first: no id is empty, so (day's end, "") bounds exactly the trades opened before it.
  TradeCursor start{std::numeric_limits<long long>::max(), ""};
  if (cursor) start = *cursor;
  // For example, cursor (500, "x") with openedBefore 400 gives start (400, ""), so only trades
  // opened before 400 qualify; openedBefore 600 keeps the cursor; openedBefore 500 gives (500,
  // ""), which also drops the rest of time 500.
  if (filter.openedBefore && *filter.openedBefore <= start.openedAt) start = {*filter.openedBefore, ""};
  ListParameters parameters{{{":user_id", userId}, {":id", start.id}},
                            {{":opened_at", start.openedAt}, {":limit", limit}}};
  if (stamped) {
    parameters.numbers.push_back({":stamp_from", stamped->first});
    parameters.numbers.push_back({":stamp_to", stamped->second});
  }
  // The names point into the filter's strings, which outlive this call, so ListParameters can hold
  // them as const char*.
  for (const auto& [name, value] : filter.texts) parameters.texts.push_back({name.c_str(), value});
  for (const auto& [name, value] : filter.numbers) parameters.numbers.push_back({name.c_str(), value});
  // Both queries are built from the same where text, so the tags query needs exactly the
  // parameters the trades query does.
  visitWithTags(tx_, tradesOf(where), tagsOf(where), std::move(parameters), visit);
}

void TradesRepository::trash(const std::string& userId, EpochMillis since, int limit, const StoredTradeVisitor& visit) {
  visitWithTags(tx_, kSelectTrash, kSelectTrashTags, {{{":user_id", userId}}, {{":since", since}, {":limit", limit}}},
                visit);
}

long long TradesRepository::purgeDeletedBefore(EpochMillis cutoff) {
  soci::statement statement = (tx_.sql().prepare << kPurgeDeleted, soci::use(cutoff, "cutoff"));
  statement.execute(true);
  // The count is the number of trade rows the delete reports as affected.
  return statement.get_affected_rows();
}

std::vector<RrRow> TradesRepository::rewardToRiskRows(const std::string& userId, std::optional<int> limit) {
  std::string symbol, planned, realized;
  // soci binds a variable by reference, so the limit is copied into a local int; it is bound only
  // when a limit was given, since only that query has :limit.
  int rowLimit = limit.value_or(0);
  Statement statement(tx_, limit ? kSelectLatestRewardToRisk : kSelectRewardToRisk);
  statement.bind(soci::use(userId, "user_id"));
  if (limit) statement.bind(soci::use(rowLimit, "limit"));
  statement.bind(soci::into(symbol), soci::into(planned), soci::into(realized));
  statement.execute(false);
  std::vector<RrRow> rows;
  while (statement.fetch()) rows.push_back({symbol, decimalFrom(planned), decimalFrom(realized)});
  return rows;
}

}  // namespace keldran::storage
