/*
 * Drives the trades list's date filter through the API, using trades whose opening and closing
 * times sit around day boundaries. The first test sets an account zone, checks which trades one
 * local day lists, and checks that the daily pnl breakdown counts the same closed trades. The
 * second pages through one filtered day. The third checks that malformed or impossible dates are
 * refused with 422 on the date field.
 */
#include <set>
#include <string>
#include <vector>

#include "support/trade_test.h"

namespace keldran::testing {
namespace {

using TradesDayFilterTest = TradeTest;
using nlohmann::json;

// Collects ids into a set, so comparisons ignore list order.
std::set<std::string> idsOf(const json& page) {
  std::set<std::string> ids;
  for (const auto& item : page["data"]) ids.insert(item["id"].get<std::string>());
  return ids;
}

// A closed trade: the given opening time, an exit at 110 and the given closing time; all other
// shape fields keep their defaults.
TradeShape closedShape(const std::string& openedAt, const std::string& closedAt) {
  TradeShape shape;
  shape.openedAt = openedAt;
  shape.exitPrice = "110";
  shape.closedAt = closedAt;
  return shape;
}

// No exit, so the trade stays open and only its opening time can place it on a day.
TradeShape openShape(const std::string& openedAt) {
  TradeShape shape;
  shape.openedAt = openedAt;
  return shape;
}

TEST_F(TradesDayFilterTest, ListsTheTradesStampedOnTheAccountsLocalDayAndAgreesWithTheDailyTotals) {
  const TestUser ann = signUp("ann@example.com");
  ASSERT_EQ(client().patch("/settings", {{"timezone", "Europe/Istanbul"}}, ann.accessToken).status, 200);
  // Istanbul is UTC+3: 22:30 UTC on 2 September is 01:30 on 3 September there.
  const std::string lateClose =
      createTrade(ann.accessToken, tradeBody(closedShape("2024-08-25T10:00:00Z", "2024-09-02T22:30:00Z")));
  // Opened at 08:00 local time and still open, so its opening time puts it on the day.
  const std::string openedThatDay = createTrade(ann.accessToken, tradeBody(openShape("2024-09-03T05:00:00Z")));
  // 21:00 UTC is exactly local midnight, so the first instant of the day counts as inside it.
  const std::string closedAtLocalMidnight =
      createTrade(ann.accessToken, tradeBody(closedShape("2024-09-01T10:00:00Z", "2024-09-02T21:00:00Z")));
  // Opened on the day but closed on the next one: the closing time decides.
  createTrade(ann.accessToken, tradeBody(closedShape("2024-09-02T21:30:00Z", "2024-09-04T10:00:00Z")));
  // 20:59:59 UTC is one second before local midnight, so this trade belongs to the previous day
  // and must not be listed.
  createTrade(ann.accessToken, tradeBody(closedShape("2024-09-02T10:00:00Z", "2024-09-02T20:59:59Z")));
  const std::string deleted =
      createTrade(ann.accessToken, tradeBody(closedShape("2024-09-03T06:00:00Z", "2024-09-03T07:00:00Z")));
  // A deleted trade drops out of the filtered list even though it closed on the day.
  ASSERT_EQ(client().del("/trades/" + deleted, ann.accessToken).status, 204);
  const TestUser bob = signUp("bob@example.com");
  // Another account's trade on the same day must never appear in this account's list.
  createTrade(bob.accessToken, tradeBody(closedShape("2024-09-03T06:00:00Z", "2024-09-03T07:00:00Z")));

  const Reply reply = client().get("/trades?limit=50&date=2024-09-03", ann.accessToken);
  ASSERT_EQ(reply.status, 200) << reply.body;
  const json page = reply.json();
  EXPECT_EQ(idsOf(page), (std::set<std::string>{lateClose, openedThatDay, closedAtLocalMidnight}));
  // Three trades fit in one page of 50, so no cursor follows.
  EXPECT_EQ(page["pagination"]["has_more"], false);
  EXPECT_EQ(page["pagination"]["next_cursor"], nullptr);

  const json days =
      client().get("/analytics/pnl-breakdown?group=day&from=2024-09-03&to=2024-09-03", ann.accessToken).json();
  // One breakdown row for the day; its trade count must equal the closed trades listed, two here,
  // so the open trade listed by its opening time is left out of that count.
  ASSERT_EQ(days["data"].size(), 1u) << days;
  int closedListed = 0;
  for (const auto& trade : page["data"]) closedListed += trade["status"] == "closed" ? 1 : 0;
  EXPECT_EQ(days["data"][0]["trades"], closedListed);
}

TEST_F(TradesDayFilterTest, PagesThroughADayLikeThePlainList) {
  const TestUser ann = signUp("ann@example.com");
  // Sixty trades close on the target day but open on two different earlier days, so the opening
  // time cannot place them; thirty more close at midnight UTC of the next day and must stay out.
  std::set<std::string> onTheDay;
  for (int i = 0; i < 60; ++i) {
    // Pads the minute to two digits so each timestamp is well formed.
    const std::string minute = (i < 10 ? "0" : "") + std::to_string(i);
    onTheDay.insert(createTrade(ann.accessToken, tradeBody(closedShape("2024-01-" + std::string(i < 30 ? "10" : "20") +
                                                                           "T08:" + minute + ":00Z",
                                                                       "2024-03-05T12:" + minute + ":00Z"))));
  }
  for (int i = 0; i < 30; ++i)
    createTrade(ann.accessToken, tradeBody(closedShape("2024-01-15T09:00:00Z", "2024-03-06T00:00:00Z")));

  std::vector<std::string> seen;
  std::vector<std::size_t> sizes;
  std::string cursor;
  // At most four requests, so a cursor that never runs out cannot loop forever; the 60 trades need
  // two.
  for (int page = 0; page < 4; ++page) {
    const Reply reply =
        client().get("/trades?limit=50&date=2024-03-05" + (cursor.empty() ? "" : "&cursor=" + cursor), ann.accessToken);
    ASSERT_EQ(reply.status, 200) << reply.body;
    const json body = reply.json();
    for (const auto& item : body["data"]) seen.push_back(item["id"]);
    sizes.push_back(body["data"].size());
    if (!body["pagination"]["has_more"].get<bool>()) break;
    cursor = body["pagination"]["next_cursor"];
  }
  // 60 trades in pages of 50 give 50 and then 10.
  EXPECT_EQ(sizes, (std::vector<std::size_t>{50, 10}));
  EXPECT_EQ(std::set<std::string>(seen.begin(), seen.end()), onTheDay);
  EXPECT_EQ(seen.size(), onTheDay.size()) << "no trade twice";
}

TEST_F(TradesDayFilterTest, RefusesADateThatIsNotARealDay) {
  const TestUser ann = signUp("ann@example.com");
  createTrade(ann.accessToken, tradeBody(closedShape("2024-02-28T10:00:00Z", "2024-02-29T10:00:00Z")));
  // Out-of-range month and day, 29 February of a non-leap year, the wrong field order, a word,
  // empty text, unpadded parts and a full timestamp must all be refused.
  for (const std::string value :
       {"2024-13-45", "2023-02-29", "02-09-2024", "today", "", "2024-9-3", "2024-09-03T00:00:00Z"}) {
    const Reply reply = client().get("/trades?date=" + value, ann.accessToken);
    EXPECT_EQ(reply.status, 422) << value << " " << reply.body;
    // The body is read only on a 422, so a wrong status reports once instead of failing again on
    // an unexpected body.
    if (reply.status == 422) {
      EXPECT_EQ(reply.json()["errors"][0]["field"], "date") << value;
    }
  }
  // A real leap day passes and lists the one trade closed on it.
  const Reply leapDay = client().get("/trades?date=2024-02-29", ann.accessToken);
  ASSERT_EQ(leapDay.status, 200) << leapDay.body;
  EXPECT_EQ(leapDay.json()["data"].size(), 1u);
}

}  // namespace
}  // namespace keldran::testing
