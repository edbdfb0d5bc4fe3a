/*
 * Round-trips Trade values through the storage layer and checks them against the raw rows of the
 * trades table. SetUp opens the run's test database, or skips the test when the database reports a
 * skip reason. In one write it then seeds a user with one emotion, one strategy and two tags.
 * fullTrade and bareTrade build two trades that between them give every column both a set value
 * and a NULL or default one. The tests compare the column table with the live schema, read each
 * column back as text through plain SQL, compare find and the list reads with what was written,
 * and swap all columns of the two trades through update.
 */
#include <gtest/gtest.h>
#include <soci/soci.h>

#include <algorithm>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "storage/catalog_repository.h"
#include "storage/database.h"
#include "storage/trade_columns.h"
#include "storage/trades_repository.h"
#include "storage/users_repository.h"
#include "support/test_database.h"

namespace keldran::testing {
namespace {

// Unwraps the parse result with no fallback, so every literal passed here must be valid decimal
// text.
Decimal decimal(const char* text) { return Decimal::parse(text).value(); }

// Trades written and read through TradesRepository on the run's database, checked
// against the stored rows by their column names.
class TradeRowsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // GTEST_SKIP leaves SetUp at once, so db_ stays empty and the test body is skipped.
    if (database_.skipReason()) GTEST_SKIP() << *database_.skipReason();
    db_ = storage::Database::open(database_.url(), 1);
    // The emotion, strategy and tag ids are kept so fullTrade can point at catalog entries owned
    // by the same seeded user.
    db_->write([&](storage::Transaction& tx) {
      storage::UsersRepository(tx).insert({userId_, "rows@example.com", "Rows", "free", "hash", 1});
      storage::CatalogRepository catalogs(tx);
      emotionId_ = catalogs.addOwn(userId_, CatalogKind::Emotion, "Calm today", 1)->id;
      strategyId_ = catalogs.addOwn(userId_, CatalogKind::Strategy, "Range fade", 1)->id;
      // The names run against insertion order, so a read that sorted tags by name would return
      // them as first, second and fail the equality checks that expect this order.
      tagIds_ = {catalogs.addOwn(userId_, CatalogKind::Tag, "second", 1)->id,
                 catalogs.addOwn(userId_, CatalogKind::Tag, "first", 1)->id};
    });
  }

  // A closed futures trade with every optional column set, each to a value of its own.
  Trade fullTrade(const std::string& id) const {
    // Each optional field gets a value of its own, so a value written to or read from the wrong
    // column shows up as a mismatch.
    Trade trade;
    trade.id = id;
    trade.userId = userId_;
    TradeFields& f = trade.fields;
    f.marketType = "futures";
    f.side = "short";
    f.symbol = "ETH/USDT";
    f.exchange = "Bybit";
    f.contractSize = decimal("2.5");
    f.title = "Fade of the range top";
    f.journal = "Waited for the rejection";
    f.emotionId = emotionId_;
    f.strategyId = strategyId_;
    f.tagIds = tagIds_;
    // Set to false, not left empty: it must be stored as "0", which differs from the NULL the bare
    // trade leaves.
    f.followedPlan = false;
    // Stored as one JSON array text in chart_links, as the expected row below spells out.
    f.chartLinks = {"https://charts.example/a", "https://charts.example/b"};
    // Leverage, margin type and funding fees land in the leverage, margin_type and funding_fees
    // columns.
    f.futures = FuturesSettings{decimal("12.5"), "isolated", decimal("-1.25")};
    // The entry carries a planned stop, a target and a source key, and the exit leaves them empty,
    // so both states of the leg fields round-trip through find.
    f.legs = {{id + "-entry", LegType::Entry, decimal("2000.5"), decimal("3"), decimal("0.75"), decimal("2100"),
               decimal("1800"), 1767225600000, "bybit:" + id + ":1"},
              {id + "-exit", LegType::Exit, decimal("2001.75"), decimal("3"), decimal("0.5"), std::nullopt,
               std::nullopt, 1767312000000, "bybit:" + id + ":2"}};
    // Derived values are taken as written: the round-trip tests expect them back verbatim, so they
    // need not match what the legs would compute.
    TradeDerived& d = trade.derived;
    d.status = TradeStatus::Closed;
    d.pnl = decimal("-3.75");
    d.avgEntryPrice = decimal("2000.5");
    d.openedAt = 1767225600000;
    d.closedAt = 1767312000000;
    d.plannedRr = decimal("1.5");
    d.realizedRr = decimal("-0.0125");
    trade.createdAt = 1767400000000;
    trade.updatedAt = 1767400001000;
    // Only this trade sets a source id; the bare trade's source_id stays NULL.
    trade.sourceId = "import:" + id;
    return trade;
  }

  // An open spot trade with every optional column empty, in the trash.
  Trade bareTrade(const std::string& id) const {
    // Status and contract size are not set here, yet the expected row reads "open" and "1" for
    // them, the values the unset fields are stored with.
    Trade trade;
    trade.id = id;
    trade.userId = userId_;
    trade.fields.marketType = "spot";
    trade.fields.side = "buy";
    trade.fields.symbol = "SOL/USDT";
    trade.fields.exchange = "OKX";
    trade.fields.legs = {{id + "-entry", LegType::Entry, decimal("150"), decimal("4"), decimal("0"), std::nullopt,
                          std::nullopt, 1767500000000, std::nullopt}};
    trade.derived.avgEntryPrice = decimal("150");
    trade.derived.openedAt = 1767500000000;
    trade.createdAt = 1767500000001;
    trade.updatedAt = 1767500000002;
    // The deletion time is what sends listed to the trash instead of the live page.
    trade.deletedAt = 1767600000000;
    return trade;
  }

  // A stored column of a trade as text; nothing for NULL.
  std::optional<std::string> column(const std::string& id, const std::string& name) const {
    // CAST to TEXT gives one textual form on either backend, so the expected rows compare as
    // strings; the column name is spliced into the query text while the id is bound.
    auto sql = database_.connect();
    std::string value;
    // The indicator starts as NULL and only i_ok after the fetch yields a value, so a NULL column
    // gives an empty optional, not an empty string.
    soci::indicator indicator = soci::i_null;
    *sql << "SELECT CAST(" + name + " AS TEXT) FROM trades WHERE id = :id", soci::use(id), soci::into(value, indicator);
    return indicator == soci::i_ok ? std::optional(value) : std::nullopt;
  }

  std::optional<Trade> find(const std::string& id) {
    // Each call runs in a read transaction of its own on db_, separate from the write that
    // inserted the trade.
    return db_->read([&](storage::Transaction& tx) { return storage::TradesRepository(tx).find(userId_, id, false); });
  }

  // What the account's list (the live page, or the trash for a deleted trade) hands
  // over for `trade`, made a domain trade again with its tags.
  Trade listed(const Trade& trade) {
    return db_->read([&](storage::Transaction& tx) {
      std::optional<Trade> found;
      // Called for each trade the list read hands over; it keeps only the one whose id matches and
      // ignores the rest.
      const auto take = [&](const storage::StoredTrade& stored) {
        if (stored.id != trade.id) return;
        // tradeOf rebuilds the domain trade, and the tag ids are copied over from stored.tagIds,
        // which the list read must have filled since it is dereferenced directly.
        found = storage::tradeOf(stored);
        found->fields.tagIds = *stored.tagIds;
      };
      storage::TradesRepository trades(tx);
      if (trade.deletedAt) {
        // A deleted trade is looked for in the trash from offset 0 with room for 50; the tests
        // store two trades, so one call sees them all.
        trades.trash(userId_, 0, 50, take);
      } else {
        trades.livePage(userId_, std::nullopt, 50, take);
      }
      // Throwing turns a trade missing from the list into a test failure instead of a comparison
      // with nothing.
      if (!found) throw std::runtime_error("not listed: " + trade.id);
      return *found;
    });
  }

  TestDatabase database_;
  std::unique_ptr<storage::Database> db_;
  // Fixed id of the seeded user, used for the catalog entries, every insert and every read.
  std::string userId_ = "0190a000-0000-7000-8000-000000000001";
  std::string emotionId_, strategyId_;
  std::vector<std::string> tagIds_;
};

// Without legs, as lists hand trades over.
Trade withoutLegs(Trade trade) {
  // List reads hand trades over without their legs, so the expected value drops them before
  // comparing.
  trade.fields.legs.clear();
  return trade;
}

TEST_F(TradeRowsTest, TheColumnTableNamesEveryColumnOfTheTradesTable) {
  const std::string query = database_.isPostgresql()
                                ? "SELECT column_name FROM information_schema.columns"
                                  " WHERE table_schema = current_schema() AND table_name = 'trades'"
                                : "SELECT name FROM pragma_table_info('trades')";
  std::vector<std::string> stored;
  auto sql = database_.connect();
  soci::rowset<std::string> rows = sql->prepare << query;
  for (const std::string& name : rows) stored.push_back(name);
  std::vector<std::string> listed;
  // Only the names are collected; the int passed with each column is not needed here.
  storage::trade_columns::forEachColumn([&](const auto& column, int) { listed.emplace_back(column.name); });
  // Both lists are sorted, so the comparison ignores column order and fails only on a name missing
  // from one side or listed twice.
  std::sort(stored.begin(), stored.end());
  std::sort(listed.begin(), listed.end());
  EXPECT_EQ(listed, stored);
}

TEST_F(TradeRowsTest, EveryColumnIsStoredUnderItsName) {
  const Trade full = fullTrade("0190a000-0000-7000-8000-00000000f011");
  const Trade bare = bareTrade("0190a000-0000-7000-8000-00000000ba1e");
  db_->write([&](storage::Transaction& tx) {
    storage::TradesRepository(tx).insert(full);
    storage::TradesRepository(tx).insert(bare);
  });
  using Row = std::map<std::string, std::optional<std::string>>;
  // Stands for a NULL column, matching the empty optional that column() returns.
  const std::optional<std::string> null;
  const std::vector<std::pair<Trade, Row>> cases = {
      {full,
       {{"id", full.id},
        {"user_id", userId_},
        {"market_type", "futures"},
        {"side", "short"},
        {"symbol", "ETH/USDT"},
        {"exchange", "Bybit"},
        {"contract_size", "2.5"},
        {"title", "Fade of the range top"},
        {"journal", "Waited for the rejection"},
        {"emotion_id", emotionId_},
        {"strategy_id", strategyId_},
        {"followed_plan", "0"},
        {"chart_links", R"(["https://charts.example/a","https://charts.example/b"])"},
        {"leverage", "12.5"},
        {"margin_type", "isolated"},
        {"funding_fees", "-1.25"},
        {"status", "closed"},
        {"pnl", "-3.75"},
        {"avg_entry_price", "2000.5"},
        {"opened_at", "1767225600000"},
        {"closed_at", "1767312000000"},
        {"planned_rr", "1.5"},
        {"realized_rr", "-0.0125"},
        {"created_at", "1767400000000"},
        {"updated_at", "1767400001000"},
        {"deleted_at", null},
        {"source_id", "import:" + full.id}}},
      {bare,
       {{"id", bare.id},
        {"user_id", userId_},
        {"market_type", "spot"},
        {"side", "buy"},
        {"symbol", "SOL/USDT"},
        {"exchange", "OKX"},
        {"contract_size", "1"},
        {"title", null},
        {"journal", null},
        {"emotion_id", null},
        {"strategy_id", null},
        {"followed_plan", null},
        {"chart_links", "[]"},
        {"leverage", null},
        {"margin_type", null},
        {"funding_fees", null},
        {"status", "open"},
        {"pnl", null},
        {"avg_entry_price", "150"},
        {"opened_at", "1767500000000"},
        {"closed_at", null},
        {"planned_rr", null},
        {"realized_rr", null},
        {"created_at", "1767500000001"},
        {"updated_at", "1767500000002"},
        {"deleted_at", "1767600000000"},
        {"source_id", null}}},
  };
  // Each column is fetched by a query of its own, and the message names the trade and the column
  // so a failure points at one cell.
  for (const auto& [trade, row] : cases) {
    for (const auto& [name, value] : row) EXPECT_EQ(column(trade.id, name), value) << trade.id << " " << name;
  }
}

TEST_F(TradeRowsTest, EveryColumnReadsBackAsWrittenByEveryRead) {
  const Trade full = fullTrade("0190a000-0000-7000-8000-00000000f011");
  const Trade bare = bareTrade("0190a000-0000-7000-8000-00000000ba1e");
  db_->write([&](storage::Transaction& tx) {
    storage::TradesRepository(tx).insert(full);
    storage::TradesRepository(tx).insert(bare);
  });
  // Each trade goes through both reads: find with its legs, the list read without them.
  for (const Trade& trade : {full, bare}) {
    EXPECT_EQ(find(trade.id), trade) << trade.id;
    EXPECT_EQ(listed(trade), withoutLegs(trade)) << trade.id;
  }
}

TEST_F(TradeRowsTest, AnUpdateSetsAndClearsEveryColumn) {
  const std::string fullId = "0190a000-0000-7000-8000-00000000f011", bareId = "0190a000-0000-7000-8000-00000000ba1e";
  db_->write([&](storage::Transaction& tx) {
    storage::TradesRepository(tx).insert(fullTrade(fullId));
    storage::TradesRepository(tx).insert(bareTrade(bareId));
  });
  // Each trade takes the other's every column but its keys.
  const Trade cleared = bareTrade(fullId), filled = fullTrade(bareId);
  // Swapping contents means the update must clear every column the full trade had set and fill
  // every one the bare trade left NULL, moving one trade into the trash and the other out of it.
  db_->write([&](storage::Transaction& tx) {
    storage::TradesRepository trades(tx);
    // find supplies the currently stored trade, which update takes alongside the new value.
    trades.update(*trades.find(userId_, fullId, true), cleared);
    trades.update(*trades.find(userId_, bareId, true), filled);
  });
  EXPECT_EQ(find(fullId), cleared);
  EXPECT_EQ(find(bareId), filled);
  // filled has no deletion time, so listed looks for it on the live page.
  EXPECT_EQ(listed(filled), withoutLegs(filled));
}

}  // namespace
}  // namespace keldran::testing
