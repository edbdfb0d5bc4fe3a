#include "support/demo_trade.h"
#include "support/raw_connection.h"
#include "support/service_test.h"

namespace keldran::testing {
namespace {

using StrictInputTest = ServiceTest;

// The first field problem of a 422 reply as "field: message".
std::string firstProblem(const Reply& reply) {
  const nlohmann::json body = reply.json();
  if (!body.contains("errors") || body["errors"].empty()) return "no field problem: " + reply.body;
  return body["errors"][0]["field"].get<std::string>() + ": " + body["errors"][0]["message"].get<std::string>();
}

TEST_F(StrictInputTest, BodiesTheJsonLibraryWouldBendAreRefused) {
  const TestUser ann = registerUser("ann@example.com");
  const std::string before = api().get("/settings", ann.accessToken).body;
  const struct {
    std::string path;
    std::string body;
    std::string detail;
  } cases[] = {
      {"/api/v1/settings", std::string("{\"display_name\":\"x\"}\0", 21), "The request body is not valid JSON"},
      {"/api/v1/settings", std::string("{\"display_name\":\"x\"}\0{\"timezone\":\"UTC\"}", 41),
       "The request body is not valid JSON"},
      {"/api/v1/settings", R"({"display_name":"x"} {"timezone":"UTC"})", "The request body is not valid JSON"},
      {"/api/v1/settings", R"({"display_name":"Ann","display_name":"Bob"})",
       "The request body gives the key \"display_name\" twice in one object"},
      {"/api/v1/settings", R"({"x":{"deep":[{"a":1,"a":1}]}})",
       "The request body gives the key \"a\" twice in one object"},
      {"/api/v1/settings", "{\"" + std::string(100, 'k') + "\":1,\"" + std::string(100, 'k') + "\":2}",
       "The request body gives a key twice in one object"},
  };
  for (const auto& c : cases) {
    const Reply reply = api().send("PATCH", c.path, c.body, {{"Authorization", "Bearer " + ann.accessToken}});
    EXPECT_EQ(reply.status, 400) << c.body;
    EXPECT_EQ(reply.json()["detail"], c.detail) << c.body;
  }
  EXPECT_EQ(api().get("/settings", ann.accessToken).body, before);
  const Reply same = api().send("PATCH", "/api/v1/settings", R"({"a":{"k":1},"b":{"k":2}})",
                                {{"Authorization", "Bearer " + ann.accessToken}});
  EXPECT_EQ(same.status, 200) << "one key in two objects is no repeat: " << same.body;
}

TEST_F(StrictInputTest, AmountsWrittenWithAnExponentAreRefused) {
  const TestUser ann = registerUser("ann@example.com");
  for (const char* written : {"1e2", "6.5E4", "1e-8", "100E+0"}) {
    std::string body = demoTradeBody().dump();
    const std::string price = "\"price\":\"65000\"";
    body.replace(body.find(price), price.size(), std::string("\"price\":") + written);
    const Reply reply = api().send("POST", "/api/v1/trades", body, {{"Authorization", "Bearer " + ann.accessToken}});
    EXPECT_EQ(reply.status, 422) << written;
    EXPECT_EQ(firstProblem(reply),
              "legs[0].price: must be written as text, such as \"0.00000001\": a number this small or large is not "
              "read exactly")
        << written;
  }
  nlohmann::json plain = demoTradeBody();
  plain["legs"][0]["price"] = 65000.5;
  EXPECT_EQ(api().post("/trades", plain, ann.accessToken).status, 201) << "a plain number is still read";
  EXPECT_EQ(database().scalar("SELECT COUNT(*) FROM trades"), 1);
}

TEST_F(StrictInputTest, TwoHostHeadersAreRefused) {
  RawConnection connection(port());
  ASSERT_TRUE(connection.send("GET /health HTTP/1.1\r\nHost: 127.0.0.1\r\nHost: journal.example.com\r\n\r\n"));
  const std::string reply = connection.readReply();
  EXPECT_EQ(statusOf(reply), 400) << reply;
  EXPECT_NE(reply.find("A request must not carry more than one Host header"), std::string::npos) << reply;
}

TEST_F(StrictInputTest, SingleLineTextFollowsOneRule) {
  const TestUser ann = registerUser("ann@example.com");
  const struct {
    std::string text;
    std::string problem;
  } cases[] = {
      {"BTC\nUSDT", "must not contain control characters"},
      {"BTC\u0085USDT", "must not contain control characters"},
      {"BTC\u2028USDT", "must be a single line"},
      {"BTC\u2029", "must be a single line"},
      {"TDSU\u202E/CTB", "must not contain bidirectional control characters"},
      {"\u200B\u200B", "must contain a visible character"},
      {"\u2800", "must contain a visible character"},
      {"\u0301", "must not start with a combining mark"},
      {"\u0301BTC", "must not start with a combining mark"},
  };
  const auto tradeWith = [](const char* field, const std::string& text) {
    nlohmann::json body = demoTradeBody();
    body[field] = text;
    return body;
  };
  for (const auto& c : cases) {
    for (const char* field : {"symbol", "exchange", "title"}) {
      const Reply reply = api().post("/trades", tradeWith(field, c.text), ann.accessToken);
      EXPECT_EQ(reply.status, 422) << field << " " << c.text;
      EXPECT_EQ(firstProblem(reply), std::string(field) + ": " + c.problem) << c.text;
    }
    const Reply name = api().patch("/settings", {{"display_name", c.text}}, ann.accessToken);
    EXPECT_EQ(name.status, 422) << c.text;
    EXPECT_EQ(firstProblem(name), "display_name: " + c.problem) << c.text;
    const Reply tag = api().post("/tags", {{"name", c.text}}, ann.accessToken);
    EXPECT_EQ(tag.status, 422) << c.text;
    EXPECT_EQ(firstProblem(tag), "name: " + c.problem) << c.text;
  }
  EXPECT_EQ(database().scalar("SELECT COUNT(*) FROM trades"), 0);
  for (const char* fine : {"BTC/USDT", "Çağ Borsası", "e\u0301tude", "\u0639\u0644\u064A"})
    EXPECT_EQ(api().post("/trades", tradeWith("exchange", fine), ann.accessToken).status, 201) << fine;
  EXPECT_EQ(api().post("/trades", tradeWith("title", "   "), ann.accessToken).status, 201) << "a blank title is none";
}

TEST_F(StrictInputTest, TradeTimesLieBetween1970And2200) {
  const TestUser ann = registerUser("ann@example.com");
  const struct {
    std::string at;
    int status;
  } cases[] = {
      {"0000-01-01T00:00:00Z", 422},      {"9999-12-31T23:59:59Z", 422}, {"1969-12-31T23:59:59.999Z", 422},
      {"2200-01-01T00:00:00Z", 422},      {"1970-01-01T00:00:00Z", 201}, {"2199-12-31T23:59:59.999Z", 201},
      {"1970-01-01T02:00:00+03:00", 422},
  };
  for (const auto& c : cases) {
    nlohmann::json body = demoTradeBody();
    body["legs"] = nlohmann::json::array({body["legs"][0]});
    body["legs"][0]["executed_at"] = c.at;
    const Reply reply = api().post("/trades", body, ann.accessToken);
    EXPECT_EQ(reply.status, c.status) << c.at << " " << reply.body;
    if (c.status == 422) {
      EXPECT_EQ(firstProblem(reply), "legs[0].executed_at: must be from 1970-01-01 to before 2200-01-01") << c.at;
    }
  }
}

TEST_F(StrictInputTest, AnExitCannotSellMoreThanIsHeldAtItsTime) {
  const TestUser ann = registerUser("ann@example.com");
  const auto leg = [](const char* type, const char* quantity, const char* at) {
    return nlohmann::json{{"leg_type", type}, {"price", "100"}, {"quantity", quantity}, {"executed_at", at}};
  };
  const auto tradeOf = [](nlohmann::json legs) {
    nlohmann::json body = demoTradeBody();
    body["legs"] = std::move(legs);
    return body;
  };
  // Given out of order: the second entry comes after the exit that needs it.
  const Reply early =
      api().post("/trades",
                 tradeOf({leg("entry", "1", "2026-03-01T10:00:00Z"), leg("entry", "1", "2026-03-03T10:00:00Z"),
                          leg("exit", "2", "2026-03-02T10:00:00Z")}),
                 ann.accessToken);
  EXPECT_EQ(early.status, 422) << early.body;
  EXPECT_EQ(firstProblem(early), "legs[2].quantity: must not exit more than the position held at that time");

  const Reply inOrder =
      api().post("/trades",
                 tradeOf({leg("entry", "1", "2026-03-01T10:00:00Z"), leg("exit", "0.5", "2026-03-02T10:00:00Z"),
                          leg("entry", "1", "2026-03-03T10:00:00Z"), leg("exit", "1.5", "2026-03-04T10:00:00Z")}),
                 ann.accessToken);
  EXPECT_EQ(inOrder.status, 201) << inOrder.body;
  const Reply sameMoment = api().post(
      "/trades", tradeOf({leg("exit", "1", "2026-03-01T10:00:00Z"), leg("entry", "1", "2026-03-01T10:00:00Z")}),
      ann.accessToken);
  EXPECT_EQ(sameMoment.status, 201) << "an entry and an exit of one moment count the entry first: " << sameMoment.body;
  EXPECT_EQ(database().scalar("SELECT COUNT(*) FROM trades"), 2);
}

}  // namespace
}  // namespace keldran::testing
