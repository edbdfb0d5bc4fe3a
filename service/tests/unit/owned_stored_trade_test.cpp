/*
 * Tests that OwnedStoredTrade copies every value of a StoredTrade into storage of its own. The
 * StoredTrade's text fields and tag list only view buffers of a database row. The values must
 * survive that row being overwritten and freed, and the owner itself being moved.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "storage/owned_stored_trade.h"

namespace keldran::storage {
namespace {

// The texts a row handed over would view, in buffers of their own.
struct RowTexts {
  // Each text lives in its own std::string so that view() can point into it. The symbol holds
  // non-ASCII letters and the journal a newline, so bytes must be copied as they are.
  std::string id = "0197a3c2-5b1e-7000-8000-00000000000a", user = "0197a3c2-5b1e-7000-8000-0000000000ff";
  std::string symbol = "ÇAY/TRY", journal = "Line one\nLine two", links = R"(["https://example.com/c"])";
  // An empty but present title, which must stay present rather than become none.
  std::string empty;
  std::vector<std::string> tags = {"tag-1", "tag-2"};

  StoredTrade view() const {
    StoredTrade trade;
    trade.id = id;
    trade.userId = user;
    trade.marketType = "futures";
    trade.side = "short";
    trade.symbol = symbol;
    trade.exchange = "Bybit";
    trade.contractSize = "1";
    trade.status = "closed";
    trade.avgEntryPrice = "42.5";
    trade.chartLinks = links;
    trade.title = empty;
    trade.journal = journal;
    trade.pnl = "-3.25";
    trade.leverage = "10";
    trade.marginType = "isolated";
    trade.fundingFees = "0";
    trade.followedPlan = true;
    trade.openedAt = 1'700'000'000'000;
    trade.closedAt = 1'700'000'600'000;
    // tagIds is a pointer to the row's vector, so the owner must copy the list, not the pointer.
    trade.tagIds = &tags;
    return trade;
  }
};

TEST(OwnedStoredTradeTest, KeepsEveryValueAfterItsRowIsGoneAndWhenMoved) {
  std::vector<OwnedStoredTrade> owned;
  {
    RowTexts row;
    owned.emplace_back(row.view());
    // The row's buffers are overwritten before they are freed, as a reused row buffer is.
    row.id.assign(row.id.size(), 'x');
    row.symbol.assign(row.symbol.size(), 'x');
    row.journal.assign(row.journal.size(), 'x');
    row.tags.assign(2, "gone");
  }
  // Growing the vector moves the first trade.
  for (int i = 0; i < 20; ++i) {
    RowTexts other;
    owned.emplace_back(other.view());
  }
  const StoredTrade& trade = owned.front().trade();
  const RowTexts expected;
  EXPECT_EQ(trade.id, expected.id);
  EXPECT_EQ(trade.userId, expected.user);
  EXPECT_EQ(trade.symbol, expected.symbol);
  EXPECT_EQ(trade.marketType, "futures");
  EXPECT_EQ(trade.chartLinks, expected.links);
  EXPECT_EQ(trade.journal, std::optional<std::string_view>(expected.journal));
  ASSERT_TRUE(trade.title.has_value());
  EXPECT_EQ(*trade.title, "");
  EXPECT_EQ(trade.pnl, std::optional<std::string_view>("-3.25"));
  // Fields that view() never set must stay empty after the copy.
  EXPECT_EQ(trade.emotionId, std::nullopt);
  EXPECT_EQ(trade.rMultiple, std::nullopt);
  EXPECT_EQ(trade.marginType, std::optional<std::string_view>("isolated"));
  EXPECT_EQ(trade.followedPlan, std::optional<bool>(true));
  EXPECT_EQ(trade.openedAt, 1'700'000'000'000);
  EXPECT_EQ(trade.closedAt, std::optional<EpochMillis>(1'700'000'600'000));
  ASSERT_NE(trade.tagIds, nullptr);
  EXPECT_EQ(*trade.tagIds, expected.tags);
}

}  // namespace
}  // namespace keldran::storage
