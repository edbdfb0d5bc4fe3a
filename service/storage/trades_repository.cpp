#include "storage/trades_repository.h"

#include <soci/soci.h>

#include <limits>
#include <unordered_map>

#include <nlohmann/json.hpp>

#include "domain/uuid.h"
#include "storage/sqlite_query.h"
#include "storage/statement.h"

namespace keldran::storage {
namespace {

#define KELDRAN_TRADE_COLUMNS                                                                                 \
  "t.id, t.user_id, t.market_type, t.side, t.symbol, t.exchange, t.contract_size, t.title, t.journal,"        \
  " t.emotion_id, t.strategy_id, t.followed_plan, t.chart_links, t.leverage, t.margin_type, t.funding_fees,"  \
  " t.status, t.pnl, t.avg_entry_price, t.opened_at, t.closed_at, t.planned_rr, t.realized_rr, t.created_at," \
  " t.updated_at, t.deleted_at, t.r_multiple"

constexpr const char* kInsertTrade =
    "INSERT INTO trades (id, user_id, market_type, side, symbol, exchange, contract_size, title, journal,"
    " emotion_id, strategy_id, followed_plan, chart_links, leverage, margin_type, funding_fees, status, pnl,"
    " avg_entry_price, opened_at, closed_at, planned_rr, realized_rr, created_at, updated_at, deleted_at,"
    " r_multiple) VALUES (:id, :user_id, :market_type, :side, :symbol, :exchange, :contract_size, :title, :journal,"
    " :emotion_id, :strategy_id, :followed_plan, :chart_links, :leverage, :margin_type, :funding_fees, :status,"
    " :pnl, :avg_entry_price, :opened_at, :closed_at, :planned_rr, :realized_rr, :created_at, :updated_at,"
    " :deleted_at, :r_multiple)";
constexpr const char* kUpdateTrade =
    "UPDATE trades SET market_type = :market_type, side = :side, symbol = :symbol, exchange = :exchange,"
    " contract_size = :contract_size, title = :title, journal = :journal, emotion_id = :emotion_id,"
    " strategy_id = :strategy_id, followed_plan = :followed_plan, chart_links = :chart_links,"
    " leverage = :leverage, margin_type = :margin_type, funding_fees = :funding_fees, status = :status,"
    " pnl = :pnl, avg_entry_price = :avg_entry_price, opened_at = :opened_at, closed_at = :closed_at,"
    " planned_rr = :planned_rr, realized_rr = :realized_rr, created_at = :created_at,"
    " updated_at = :updated_at, deleted_at = :deleted_at, r_multiple = :r_multiple"
    " WHERE id = :id AND user_id = :user_id";
#define KELDRAN_SELECT_TRADE "SELECT " KELDRAN_TRADE_COLUMNS " FROM trades t WHERE t.id = :id AND t.user_id = :user_id"
constexpr const char* kSelectTrade = KELDRAN_SELECT_TRADE;
// Row locks keep two changes of one trade apart; SQLite has a single writer anyway.
constexpr const char* kSelectTradeForUpdatePostgresql = KELDRAN_SELECT_TRADE " FOR UPDATE";
constexpr const char* kSelectLegs =
    "SELECT id, leg_type, price, quantity, fees, planned_sl, planned_tp, executed_at FROM trade_legs"
    " WHERE trade_id = :trade_id ORDER BY position";
constexpr const char* kSelectTags = "SELECT tag_id FROM trade_tags WHERE trade_id = :trade_id ORDER BY position";
constexpr const char* kInsertLeg =
    "INSERT INTO trade_legs (id, trade_id, position, leg_type, price, quantity, fees, planned_sl, planned_tp,"
    " executed_at) VALUES (:id, :trade_id, :position, :leg_type, :price, :quantity, :fees, :planned_sl,"
    " :planned_tp, :executed_at)";
constexpr const char* kInsertTag =
    "INSERT INTO trade_tags (trade_id, tag_id, position) VALUES (:trade_id, :tag_id, :position)";
constexpr const char* kDeleteLegs = "DELETE FROM trade_legs WHERE trade_id = :trade_id";
constexpr const char* kDeleteTags = "DELETE FROM trade_tags WHERE trade_id = :trade_id";

// The tags of the trades that a list filter selects.
#define KELDRAN_TAGS_OF(filter) \
  "SELECT trade_id, tag_id FROM trade_tags WHERE trade_id IN (SELECT t.id" filter ") ORDER BY trade_id, position"

#define KELDRAN_LIVE_PAGE_FILTER                                       \
  " FROM trades t WHERE t.user_id = :user_id AND t.deleted_at IS NULL" \
  " AND (t.opened_at, t.id) < (:opened_at, :id) ORDER BY t.opened_at DESC, t.id DESC LIMIT :limit"
constexpr const char* kSelectLivePage = "SELECT " KELDRAN_TRADE_COLUMNS KELDRAN_LIVE_PAGE_FILTER;
constexpr const char* kSelectLivePageTags = KELDRAN_TAGS_OF(KELDRAN_LIVE_PAGE_FILTER);

// A day holds few trades: they come from the stamp index and are then sorted. SQLite
// would rather walk the whole account in page order (no sort) unless told.
#define KELDRAN_STAMPED_PAGE_FILTER(trades)                                                                   \
  " FROM " trades                                                                                             \
  " WHERE t.user_id = :user_id AND t.deleted_at IS NULL"                                                      \
  " AND COALESCE(t.closed_at, t.opened_at) >= :stamp_from AND COALESCE(t.closed_at, t.opened_at) < :stamp_to" \
  " AND (t.opened_at, t.id) < (:opened_at, :id) ORDER BY t.opened_at DESC, t.id DESC LIMIT :limit"
#define KELDRAN_STAMPED_TRADES_SQLITE "trades t INDEXED BY trades_live_by_stamp"
constexpr const char* kSelectStampedPage = "SELECT " KELDRAN_TRADE_COLUMNS KELDRAN_STAMPED_PAGE_FILTER("trades t");
constexpr const char* kSelectStampedPageTags = KELDRAN_TAGS_OF(KELDRAN_STAMPED_PAGE_FILTER("trades t"));
constexpr const char* kSelectStampedPageSqlite =
    "SELECT " KELDRAN_TRADE_COLUMNS KELDRAN_STAMPED_PAGE_FILTER(KELDRAN_STAMPED_TRADES_SQLITE);
constexpr const char* kSelectStampedPageTagsSqlite =
    KELDRAN_TAGS_OF(KELDRAN_STAMPED_PAGE_FILTER(KELDRAN_STAMPED_TRADES_SQLITE));

#define KELDRAN_TRASH_FILTER                                                                          \
  " FROM trades t WHERE t.user_id = :user_id AND t.deleted_at IS NOT NULL AND t.deleted_at >= :since" \
  " ORDER BY t.deleted_at DESC, t.id DESC LIMIT :limit"
constexpr const char* kSelectTrash = "SELECT " KELDRAN_TRADE_COLUMNS KELDRAN_TRASH_FILTER;
constexpr const char* kSelectTrashTags = KELDRAN_TAGS_OF(KELDRAN_TRASH_FILTER);

constexpr const char* kPurgeDeleted = "DELETE FROM trades WHERE deleted_at IS NOT NULL AND deleted_at < :cutoff";
constexpr const char* kSelectClosedLive =
    "SELECT closed_at, pnl, emotion_id FROM trades"
    " WHERE user_id = :user_id AND deleted_at IS NULL AND status = 'closed'";
#define KELDRAN_REWARD_TO_RISK_FILTER                                                  \
  " FROM trades WHERE user_id = :user_id AND deleted_at IS NULL AND status = 'closed'" \
  " AND planned_rr IS NOT NULL AND realized_rr IS NOT NULL"
#define KELDRAN_SELECT_REWARD_TO_RISK \
  "SELECT symbol, planned_rr, realized_rr" KELDRAN_REWARD_TO_RISK_FILTER " ORDER BY closed_at DESC, id DESC"
constexpr const char* kSelectRewardToRisk = KELDRAN_SELECT_REWARD_TO_RISK;
constexpr const char* kSelectLatestRewardToRisk = KELDRAN_SELECT_REWARD_TO_RISK " LIMIT :limit";

template <class T>
struct Nullable {
  T value{};
  soci::indicator indicator = soci::i_null;

  Nullable() = default;
  explicit Nullable(const std::optional<T>& source)
      : value(source.value_or(T{})), indicator(source ? soci::i_ok : soci::i_null) {}
  std::optional<T> get() const { return indicator == soci::i_ok ? std::optional<T>(value) : std::nullopt; }
  std::optional<std::string_view> view() const {
    return indicator == soci::i_ok ? std::optional<std::string_view>(value) : std::nullopt;
  }
};

Nullable<std::string> decimalText(const std::optional<Decimal>& value) {
  return Nullable<std::string>(value ? std::optional(value->toString()) : std::nullopt);
}

Decimal decimalFrom(const std::string& text) { return Decimal::parse(text).value(); }

std::optional<Decimal> decimalFrom(const Nullable<std::string>& text) {
  if (!text.get()) return std::nullopt;
  return decimalFrom(text.value);
}

// The columns of one trade row, as bound to a statement in either direction.
struct TradeRow {
  std::string id, userId, marketType, side, symbol, exchange, contractSize;
  Nullable<std::string> title, journal, emotionId, strategyId;
  Nullable<int> followedPlan;
  std::string chartLinks;
  Nullable<std::string> leverage, marginType, fundingFees;
  std::string status;
  Nullable<std::string> pnl;
  std::string avgEntryPrice;
  long long openedAt = 0;
  Nullable<long long> closedAt;
  Nullable<std::string> plannedRr, realizedRr;
  long long createdAt = 0, updatedAt = 0;
  Nullable<long long> deletedAt;
  Nullable<std::string> rMultiple;

  TradeRow() = default;
  explicit TradeRow(const Trade& trade)
      : id(trade.id),
        userId(trade.userId),
        marketType(trade.fields.marketType),
        side(trade.fields.side),
        symbol(trade.fields.symbol),
        exchange(trade.fields.exchange),
        contractSize(trade.fields.contractSize.toString()),
        title(trade.fields.title),
        journal(trade.fields.journal),
        emotionId(trade.fields.emotionId),
        strategyId(trade.fields.strategyId),
        followedPlan(trade.fields.followedPlan ? std::optional<int>(*trade.fields.followedPlan ? 1 : 0) : std::nullopt),
        chartLinks(nlohmann::json(trade.fields.chartLinks).dump()),
        status(statusName(trade.derived.status)),
        pnl(decimalText(trade.derived.pnl)),
        avgEntryPrice(trade.derived.avgEntryPrice.toString()),
        openedAt(trade.derived.openedAt),
        closedAt(trade.derived.closedAt),
        plannedRr(decimalText(trade.derived.plannedRr)),
        realizedRr(decimalText(trade.derived.realizedRr)),
        createdAt(trade.createdAt),
        updatedAt(trade.updatedAt),
        deletedAt(trade.deletedAt),
        rMultiple(decimalText(trade.derived.rMultiple)) {
    if (const auto& futures = trade.fields.futures) {
      leverage = Nullable<std::string>(futures->leverage.toString());
      marginType = Nullable<std::string>(futures->marginType);
      fundingFees = Nullable<std::string>(futures->fundingFees.toString());
    }
  }

  void bindInto(Statement& statement) {
    statement.bind(soci::into(id), soci::into(userId), soci::into(marketType), soci::into(side), soci::into(symbol),
                   soci::into(exchange), soci::into(contractSize), soci::into(title.value, title.indicator),
                   soci::into(journal.value, journal.indicator), soci::into(emotionId.value, emotionId.indicator),
                   soci::into(strategyId.value, strategyId.indicator),
                   soci::into(followedPlan.value, followedPlan.indicator), soci::into(chartLinks),
                   soci::into(leverage.value, leverage.indicator), soci::into(marginType.value, marginType.indicator),
                   soci::into(fundingFees.value, fundingFees.indicator), soci::into(status),
                   soci::into(pnl.value, pnl.indicator), soci::into(avgEntryPrice), soci::into(openedAt),
                   soci::into(closedAt.value, closedAt.indicator), soci::into(plannedRr.value, plannedRr.indicator),
                   soci::into(realizedRr.value, realizedRr.indicator), soci::into(createdAt), soci::into(updatedAt),
                   soci::into(deletedAt.value, deletedAt.indicator), soci::into(rMultiple.value, rMultiple.indicator));
  }

  void bindUse(Statement& statement) {
    statement.bind(soci::use(id, "id"), soci::use(userId, "user_id"), soci::use(marketType, "market_type"),
                   soci::use(side, "side"), soci::use(symbol, "symbol"), soci::use(exchange, "exchange"),
                   soci::use(contractSize, "contract_size"), soci::use(title.value, title.indicator, "title"),
                   soci::use(journal.value, journal.indicator, "journal"),
                   soci::use(emotionId.value, emotionId.indicator, "emotion_id"),
                   soci::use(strategyId.value, strategyId.indicator, "strategy_id"),
                   soci::use(followedPlan.value, followedPlan.indicator, "followed_plan"),
                   soci::use(chartLinks, "chart_links"), soci::use(leverage.value, leverage.indicator, "leverage"),
                   soci::use(marginType.value, marginType.indicator, "margin_type"),
                   soci::use(fundingFees.value, fundingFees.indicator, "funding_fees"), soci::use(status, "status"),
                   soci::use(pnl.value, pnl.indicator, "pnl"), soci::use(avgEntryPrice, "avg_entry_price"),
                   soci::use(openedAt, "opened_at"), soci::use(closedAt.value, closedAt.indicator, "closed_at"),
                   soci::use(plannedRr.value, plannedRr.indicator, "planned_rr"),
                   soci::use(realizedRr.value, realizedRr.indicator, "realized_rr"), soci::use(createdAt, "created_at"),
                   soci::use(updatedAt, "updated_at"), soci::use(deletedAt.value, deletedAt.indicator, "deleted_at"),
                   soci::use(rMultiple.value, rMultiple.indicator, "r_multiple"));
  }

  // The fetched row as handed to list visitors.
  StoredTrade stored(const std::vector<std::string>& tags) const {
    StoredTrade trade;
    trade.id = id;
    trade.marketType = marketType;
    trade.side = side;
    trade.symbol = symbol;
    trade.exchange = exchange;
    trade.contractSize = contractSize;
    trade.status = status;
    trade.avgEntryPrice = avgEntryPrice;
    trade.chartLinks = chartLinks;
    trade.title = title.view();
    trade.journal = journal.view();
    trade.emotionId = emotionId.view();
    trade.strategyId = strategyId.view();
    trade.pnl = pnl.view();
    trade.rMultiple = rMultiple.view();
    if (leverage.get()) {
      trade.leverage = leverage.value;
      trade.marginType = marginType.value;
      trade.fundingFees = fundingFees.value;
    }
    if (auto plan = followedPlan.get()) trade.followedPlan = *plan != 0;
    trade.openedAt = openedAt;
    trade.createdAt = createdAt;
    trade.updatedAt = updatedAt;
    trade.closedAt = closedAt.get();
    trade.deletedAt = deletedAt.get();
    trade.tagIds = &tags;
    return trade;
  }

  Trade toTrade() const {
    Trade trade;
    trade.id = id;
    trade.userId = userId;
    TradeFields& f = trade.fields;
    f.marketType = marketType;
    f.side = side;
    f.symbol = symbol;
    f.exchange = exchange;
    f.contractSize = decimalFrom(contractSize);
    f.title = title.get();
    f.journal = journal.get();
    f.emotionId = emotionId.get();
    f.strategyId = strategyId.get();
    if (auto plan = followedPlan.get()) f.followedPlan = *plan != 0;
    f.chartLinks = nlohmann::json::parse(chartLinks).get<std::vector<std::string>>();
    if (leverage.get())
      f.futures = FuturesSettings{decimalFrom(leverage.value), marginType.value, decimalFrom(fundingFees.value)};
    TradeDerived& d = trade.derived;
    d.status = statusFromName(status).value_or(TradeStatus::Open);
    d.pnl = decimalFrom(pnl);
    d.avgEntryPrice = decimalFrom(avgEntryPrice);
    d.openedAt = openedAt;
    d.closedAt = closedAt.get();
    d.plannedRr = decimalFrom(plannedRr);
    d.realizedRr = decimalFrom(realizedRr);
    d.rMultiple = decimalFrom(rMultiple);
    trade.createdAt = createdAt;
    trade.updatedAt = updatedAt;
    trade.deletedAt = deletedAt.get();
    return trade;
  }
};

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
    for (Text& text : texts) statement.bind(soci::use(text.value, text.name + 1));
    for (Number& number : numbers) statement.bind(soci::use(number.value, number.name + 1));
  }
  void bindTo(SqliteQuery& query) const {
    for (const Text& text : texts) query.bind(text.name, text.value);
    for (const Number& number : numbers) query.bind(number.name, number.value);
  }
};

using TagsOf = std::unordered_map<std::string, std::vector<std::string>>;

// The columns of KELDRAN_TRADE_COLUMNS, viewed in SQLite's current row.
StoredTrade storedFrom(const SqliteQuery& row, const std::vector<std::string>& tags) {
  StoredTrade trade;
  trade.id = row.text(0);
  trade.marketType = row.text(2);
  trade.side = row.text(3);
  trade.symbol = row.text(4);
  trade.exchange = row.text(5);
  trade.contractSize = row.text(6);
  trade.title = row.optionalText(7);
  trade.journal = row.optionalText(8);
  trade.emotionId = row.optionalText(9);
  trade.strategyId = row.optionalText(10);
  if (const auto plan = row.optionalInteger(11)) trade.followedPlan = *plan != 0;
  trade.chartLinks = row.text(12);
  if (!row.isNull(13)) {
    trade.leverage = row.text(13);
    trade.marginType = row.text(14);
    trade.fundingFees = row.text(15);
  }
  trade.status = row.text(16);
  trade.pnl = row.optionalText(17);
  trade.avgEntryPrice = row.text(18);
  trade.openedAt = row.integer(19);
  trade.closedAt = row.optionalInteger(20);
  trade.createdAt = row.integer(23);
  trade.updatedAt = row.integer(24);
  trade.deletedAt = row.optionalInteger(25);
  trade.rMultiple = row.optionalText(26);
  trade.tagIds = &tags;
  return trade;
}

const std::vector<std::string>& tagsFor(const TagsOf& tagsOf, std::string_view tradeId) {
  static const std::vector<std::string> noTags;
  if (tagsOf.empty()) return noTags;
  const auto found = tagsOf.find(std::string(tradeId));
  return found == tagsOf.end() ? noTags : found->second;
}

// SQLite's rows are read in place, without a copy of each column.
void visitSqlite(Transaction& tx, const char* tradesQuery, const char* tagsQuery, const ListParameters& parameters,
                 const StoredTradeVisitor& visit) {
  TagsOf tagsOf;
  {
    SqliteQuery tags(tx, tagsQuery);
    parameters.bindTo(tags);
    while (tags.next()) tagsOf[std::string(tags.text(0))].emplace_back(tags.text(1));
  }
  SqliteQuery trades(tx, tradesQuery);
  parameters.bindTo(trades);
  while (trades.next()) visit(storedFrom(trades, tagsFor(tagsOf, trades.text(0))));
}

void visitSoci(Transaction& tx, const char* tradesQuery, const char* tagsQuery, ListParameters parameters,
               const StoredTradeVisitor& visit) {
  TagsOf tagsOf;
  {
    std::string tradeId, tagId;
    Statement tags(tx, tagsQuery);
    tags.bind(soci::into(tradeId), soci::into(tagId));
    parameters.bindTo(tags);
    tags.execute(false);
    while (tags.fetch()) tagsOf[tradeId].push_back(tagId);
  }
  TradeRow row;
  Statement trades(tx, tradesQuery);
  row.bindInto(trades);
  parameters.bindTo(trades);
  trades.execute(false);
  while (trades.fetch()) visit(row.stored(tagsFor(tagsOf, row.id)));
}

// Runs a list query and, before it, the query of its trades' tags; both bind the same
// parameters and see the transaction's one state.
void visitWithTags(Transaction& tx, const char* tradesQuery, const char* tagsQuery, ListParameters parameters,
                   const StoredTradeVisitor& visit) {
  if (tx.backend() == Backend::Sqlite) {
    visitSqlite(tx, tradesQuery, tagsQuery, parameters, visit);
  } else {
    visitSoci(tx, tradesQuery, tagsQuery, std::move(parameters), visit);
  }
}

}  // namespace

void TradesRepository::insert(const Trade& trade) {
  TradeRow row(trade);
  Statement statement(tx_, kInsertTrade);
  row.bindUse(statement);
  statement.execute(true);
  insertLegsAndTags(trade);
}

void TradesRepository::update(const Trade& before, const Trade& after) {
  TradeRow row(after);
  Statement statement(tx_, kUpdateTrade);
  row.bindUse(statement);
  statement.execute(true);
  // Legs and tags are rewritten only when they changed; most edits touch neither.
  if (before.fields.legs != after.fields.legs) {
    Statement(tx_, kDeleteLegs).bind(soci::use(after.id, "trade_id")).execute(true);
    insertLegs(after);
  }
  if (before.fields.tagIds != after.fields.tagIds) {
    Statement(tx_, kDeleteTags).bind(soci::use(after.id, "trade_id")).execute(true);
    insertTags(after);
  }
}

void TradesRepository::insertLegsAndTags(const Trade& trade) {
  insertLegs(trade);
  insertTags(trade);
}

void TradesRepository::insertLegs(const Trade& trade) {
  for (std::size_t i = 0; i < trade.fields.legs.size(); ++i) {
    const TradeLeg& leg = trade.fields.legs[i];
    const int position = static_cast<int>(i);
    const std::string type = legTypeName(leg.type);
    const std::string price = leg.price.toString(), quantity = leg.quantity.toString(), fees = leg.fees.toString();
    Nullable<std::string> sl = decimalText(leg.plannedSl), tp = decimalText(leg.plannedTp);
    Statement(tx_, kInsertLeg)
        .bind(soci::use(leg.id, "id"), soci::use(trade.id, "trade_id"), soci::use(position, "position"),
              soci::use(type, "leg_type"), soci::use(price, "price"), soci::use(quantity, "quantity"),
              soci::use(fees, "fees"), soci::use(sl.value, sl.indicator, "planned_sl"),
              soci::use(tp.value, tp.indicator, "planned_tp"), soci::use(leg.executedAt, "executed_at"))
        .execute(true);
  }
}

void TradesRepository::insertTags(const Trade& trade) {
  for (std::size_t i = 0; i < trade.fields.tagIds.size(); ++i) {
    const int position = static_cast<int>(i);
    Statement(tx_, kInsertTag)
        .bind(soci::use(trade.id, "trade_id"), soci::use(trade.fields.tagIds[i], "tag_id"),
              soci::use(position, "position"))
        .execute(true);
  }
}

std::optional<Trade> TradesRepository::find(const std::string& userId, const std::string& id, bool lockForChange) {
  TradeRow row;
  const bool lock = lockForChange && tx_.backend() == Backend::Postgresql;
  Trade trade;
  {
    Statement statement(tx_, lock ? kSelectTradeForUpdatePostgresql : kSelectTrade);
    row.bindInto(statement);
    statement.bind(soci::use(id, "id"), soci::use(userId, "user_id"));
    if (!statement.execute(true)) return std::nullopt;
    trade = row.toTrade();
  }

  TradeLeg leg;
  std::string type, price, quantity, fees;
  Nullable<std::string> sl, tp;
  Statement legs(tx_, kSelectLegs);
  legs.bind(soci::use(trade.id, "trade_id"), soci::into(leg.id), soci::into(type), soci::into(price),
            soci::into(quantity), soci::into(fees), soci::into(sl.value, sl.indicator),
            soci::into(tp.value, tp.indicator), soci::into(leg.executedAt));
  legs.execute(false);
  while (legs.fetch()) {
    leg.type = type == "exit" ? LegType::Exit : LegType::Entry;
    leg.price = decimalFrom(price);
    leg.quantity = decimalFrom(quantity);
    leg.fees = decimalFrom(fees);
    leg.plannedSl = decimalFrom(sl);
    leg.plannedTp = decimalFrom(tp);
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
  const char* from = stamped && sqlite ? " FROM " KELDRAN_STAMPED_TRADES_SQLITE : " FROM trades t";
  std::string where = std::string(from) + " WHERE t.user_id = :user_id AND t.deleted_at IS NULL";
  if (stamped)
    where +=
        " AND COALESCE(t.closed_at, t.opened_at) >= :stamp_from AND COALESCE(t.closed_at, t.opened_at) < :stamp_to";
  where += filter.conditions;
  where += " AND (t.opened_at, t.id) < (:opened_at, :id) ORDER BY t.opened_at DESC, t.id DESC LIMIT :limit";
  ListParameters parameters{
      {{":user_id", userId}, {":id", cursor ? cursor->id : ""}},
      {{":opened_at", cursor ? cursor->openedAt : std::numeric_limits<long long>::max()}, {":limit", limit}}};
  if (stamped) {
    parameters.numbers.push_back({":stamp_from", stamped->first});
    parameters.numbers.push_back({":stamp_to", stamped->second});
  }
  for (const auto& [name, value] : filter.texts) parameters.texts.push_back({name.c_str(), value});
  for (const auto& [name, value] : filter.numbers) parameters.numbers.push_back({name.c_str(), value});
  const std::string trades = "SELECT " KELDRAN_TRADE_COLUMNS + where;
  const std::string tags = "SELECT trade_id, tag_id FROM trade_tags WHERE trade_id IN (SELECT t.id" + where +
                           ") ORDER BY trade_id, position";
  visitWithTags(tx_, trades.c_str(), tags.c_str(), std::move(parameters), visit);
}

void TradesRepository::trash(const std::string& userId, EpochMillis since, int limit, const StoredTradeVisitor& visit) {
  visitWithTags(tx_, kSelectTrash, kSelectTrashTags, {{{":user_id", userId}}, {{":since", since}, {":limit", limit}}},
                visit);
}

long long TradesRepository::purgeDeletedBefore(EpochMillis cutoff) {
  soci::statement statement = (tx_.sql().prepare << kPurgeDeleted, soci::use(cutoff, "cutoff"));
  statement.execute(true);
  return statement.get_affected_rows();
}

std::vector<ClosedTradeFacts> TradesRepository::closedLive(const std::string& userId) {
  long long closedAt = 0;
  std::string pnl;
  Nullable<std::string> emotionId;
  Statement statement(tx_, kSelectClosedLive);
  statement.bind(soci::use(userId, "user_id"), soci::into(closedAt), soci::into(pnl),
                 soci::into(emotionId.value, emotionId.indicator));
  statement.execute(false);
  std::vector<ClosedTradeFacts> facts;
  while (statement.fetch()) facts.push_back({closedAt, decimalFrom(pnl), emotionId.get()});
  return facts;
}

std::vector<RrRow> TradesRepository::rewardToRiskRows(const std::string& userId, std::optional<int> limit) {
  std::string symbol, planned, realized;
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
