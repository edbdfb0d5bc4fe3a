/*
 * Drives the running service with malformed, oversized or unroutable requests and checks that each
 * is refused with a JSON problem reply whose status field echoes the HTTP status and whose detail
 * text is exact or at least non-empty. Every test registers a fresh user through the ServiceTest
 * fixture and uses api().send, so raw bodies, paths and headers reach the server as written. Where
 * a refused request could have written data, the test compares account listings or database row
 * counts taken before and after the refusals.
 */
#include "support/service_test.h"

namespace keldran::testing {
namespace {

using BadInputTest = ServiceTest;

// What the account looks like from outside; a refused request must leave it as it was.
nlohmann::json snapshot(ApiClient& api, const std::string& token) {
  // All four reads go through the public API with the same token, so the token must stay valid
  // across the refusals for the two snapshots to be comparable.
  return {{"settings", api.get("/settings", token).json()},
          {"emotions", api.get("/emotions", token).json()},
          {"tags", api.get("/tags", token).json()},
          {"strategies", api.get("/strategies", token).json()}};
}

TEST_F(BadInputTest, MalformedBodiesAreRefusedAndChangeNothing) {
  const TestUser ann = registerUser("ann@example.com");
  // Taken before any bad request, so the checks after the loop catch account changes as well as
  // side effects such as a stray registration or a new session.
  const nlohmann::json before = snapshot(api(), ann.accessToken);
  const long long users = database().scalar("SELECT COUNT(*) FROM users");
  const long long sessions = database().scalar("SELECT COUNT(*) FROM sessions");
  const std::string bearer = "Bearer " + ann.accessToken;
  // Each case pairs a raw body with the exact status and detail expected: 400 for unparseable or
  // wrongly typed bodies and 422 only for well-formed JSON that lacks the required name.
  const struct {
    std::string method;
    std::string path;
    std::string body;
    int status;
    // A non-UTF-8 byte inside a JSON string is reported as invalid JSON, not as a type error, and
    // an escaped U+0000 is refused even when it is nested in a field the route does not read.
    std::string detail;
  } cases[] = {
      {"POST", "/api/v1/auth/register", "{\"email\":", 400, "The request body is not valid JSON"},
      {"POST", "/api/v1/auth/register", "", 400, "The request body is not valid JSON"},
      {"POST", "/api/v1/auth/register", "[1,2]", 400, "The request body must be a JSON object"},
      {"POST", "/api/v1/auth/register", "\"text\"", 400, "The request body must be a JSON object"},
      {"POST", "/api/v1/auth/register", R"({"email":5,"password":"password1","display_name":"A"})", 400,
       "email must be a string"},
      {"POST", "/api/v1/auth/register", "{\"email\":\"a\xff@x.com\",\"password\":\"password1\",\"display_name\":\"A\"}",
       400, "The request body is not valid JSON"},
      {"POST", "/api/v1/auth/login", R"({"email":"ann@example.com","password":null})", 400,
       "password must be a string"},
      {"POST", "/api/v1/auth/refresh", R"({"refresh_token":["x"]})", 400, "refresh_token must be a string"},
      {"PATCH", "/api/v1/settings", "{not json}", 400, "The request body is not valid JSON"},
      {"PATCH", "/api/v1/settings", R"({"starting_capital": 1000.5})", 400,
       "starting_capital must be a string or null"},
      {"PATCH", "/api/v1/settings", R"({"timezone": null})", 400, "timezone must be a string"},
      {"PATCH", "/api/v1/settings", R"({"display_name": {"first":"A"}})", 400, "display_name must be a string"},
      {"PATCH", "/api/v1/settings", R"({"timezone":"UTC","monthly_goal_percent":true})", 400,
       "monthly_goal_percent must be a string or null"},
      {"PATCH", "/api/v1/settings/password", R"({"current_password":1,"new_password":"password2"})", 400,
       "current_password must be a string"},
      {"POST", "/api/v1/tags", R"({"name": 7})", 400, "name must be a string"},
      {"POST", "/api/v1/tags", R"({"label": "x"})", 422, "name is required"},
      {"POST", "/api/v1/emotions", "null", 400, "The request body must be a JSON object"},
      {"POST", "/api/v1/tags", R"({"name":"cut\u0000here"})", 400,
       "Text in the request body must not contain the character U+0000"},
      {"PATCH", "/api/v1/settings", R"({"display_name":"Ann","extra":{"deep":["\u0000"]}})", 400,
       "Text in the request body must not contain the character U+0000"},
      {"POST", "/api/v1/trades", R"({"title":"before\u0000after","market_type":"spot"})", 400,
       "Text in the request body must not contain the character U+0000"},
  };
  for (const auto& c : cases) {
    const Reply reply = api().send(c.method, c.path, c.body, {{"Authorization", bearer}});
    // All cases share one assertion, so the streamed method, path and body identify the failing
    // case.
    EXPECT_EQ(reply.status, c.status) << c.method << " " << c.path << " " << c.body;
    EXPECT_EQ(reply.json()["detail"], c.detail) << c.body;
    EXPECT_EQ(reply.json()["status"], c.status);
  }
  // Checked once after all cases, so a change made by any one of them fails here without saying
  // which.
  EXPECT_EQ(snapshot(api(), ann.accessToken), before);
  EXPECT_EQ(database().scalar("SELECT COUNT(*) FROM users"), users);
  EXPECT_EQ(database().scalar("SELECT COUNT(*) FROM sessions"), sessions);
}

// Unmatched paths must give 404 with no Allow header, and a known path with a wrong method gives
// 405 with Allow listing the route's methods in the order shown; a trailing slash, another API
// version and path segments with broken escapes or an escaped NUL all count as unmatched.
TEST_F(BadInputTest, UnknownRoutesAndMethodsAreJsonProblems) {
  const TestUser ann = registerUser("ann@example.com");
  const struct {
    std::string method;
    std::string path;
    int status;
    std::string allow;
  } cases[] = {
      {"GET", "/api/v1/nothing-here", 404, ""},
      {"GET", "/api/v2/health", 404, ""},
      {"GET", "/", 404, ""},
      {"GET", "/api/v1/settings/", 404, ""},
      {"GET", "/update/latest.json", 404, ""},
      {"DELETE", "/api/v1/settings", 405, "GET, PATCH"},
      {"PUT", "/api/v1/emotions", 405, "GET, POST"},
      {"GET", "/api/v1/auth/login", 405, "POST"},
      {"POST", "/api/v1/health", 405, "GET"},
      {"GET", "/api/v1/trades/%E2%82", 404, ""},
      {"POST", "/api/v1/trades/%FF/close", 404, ""},
      {"DELETE", "/api/v1/trades/x%00y", 404, ""},
  };
  for (const auto& c : cases) {
    // A valid token is sent so that the expected statuses are not replaced by a 401.
    const Reply reply = api().send(c.method, c.path, "", {{"Authorization", "Bearer " + ann.accessToken}});
    EXPECT_EQ(reply.status, c.status) << c.method << " " << c.path;
    EXPECT_EQ(reply.json()["status"], c.status) << reply.body;
    EXPECT_FALSE(reply.json()["detail"].get<std::string>().empty());
    // value_or("") makes an absent header equal the empty string the 404 cases expect, so a 404
    // carrying any Allow header fails.
    EXPECT_EQ(reply.header("Allow").value_or(""), c.allow) << c.method << " " << c.path;
  }
}

// Targets of 40 KiB or more must give 414, and one 40 KiB header or 120 extra headers must give
// 431.
TEST_F(BadInputTest, OversizedAddressesAndHeadersAreRefused) {
  const TestUser ann = registerUser("ann@example.com");
  const std::string bearer = "Bearer " + ann.accessToken;
  Headers manyHeaders{{"Authorization", bearer}};
  // The filler headers are tiny, so only their count can trip the limit.
  for (int i = 0; i < 120; ++i) manyHeaders.emplace("X-Filler-" + std::to_string(i), "x");
  const struct {
    std::string path;
    Headers headers;
    int status;
  } cases[] = {
      {"/api/v1/tags?pad=" + std::string(40 * 1024, 'a'), {{"Authorization", bearer}}, 414},
      {"/api/v1/" + std::string(40 * 1024, 'a'), {{"Authorization", bearer}}, 414},
      {"/api/v1/tags?pad=" + std::string(70 * 1024, 'a'), {{"Authorization", bearer}}, 414},
      {"/api/v1/tags", {{"Authorization", bearer}, {"X-Padding", std::string(70 * 1024, 'p')}}, 431},
      {"/api/v1/tags", {{"Authorization", bearer}, {"X-Padding", std::string(40 * 1024, 'p')}}, 431},
      {"/api/v1/tags", manyHeaders, 431},
  };
  for (const auto& c : cases) {
    // Every case carries a valid tag body, so a 201 here would mean the size check was skipped.
    const Reply reply = api().send("POST", c.path, R"({"name":"oversized"})", c.headers);
    // ASSERT ends the test at the first wrong status, before the following lines read the reply as
    // problem JSON.
    ASSERT_EQ(reply.status, c.status) << c.path.substr(0, 40);
    EXPECT_EQ(reply.json()["status"], c.status);
    EXPECT_FALSE(reply.json()["detail"].get<std::string>().empty());
  }
  // None of the refused requests created a tag.
  EXPECT_EQ(api().get("/tags", ann.accessToken).json(), nlohmann::json::array());
  // 30 KiB of query plus 30 KiB of header, 60 KiB together, is accepted, so target and headers are
  // not held to one shared cap below 60 KiB.
  EXPECT_EQ(api()
                .send("POST", "/api/v1/tags?pad=" + std::string(30 * 1024, 'a'), R"({"name":"just fits"})",
                      {{"Authorization", bearer}, {"X-Padding", std::string(30 * 1024, 'p')}})
                .status,
            201);
}

// A stray %, a % before non-hex characters, or a truncated escape such as %4 or a trailing %,
// gives 400 with the key named; a broken key such as %ZZ is named in its raw form.
TEST_F(BadInputTest, BrokenPercentEncodingInAQueryIsRefusedNamingTheKey) {
  const TestUser ann = registerUser("ann@example.com");
  const struct {
    std::string target;
    std::string key;
  } cases[] = {
      {"/api/v1/trades?limit=1&cursor=%%%", "cursor"},
      {"/api/v1/trades?cursor=%ZZ", "cursor"},
      {"/api/v1/trades?limit=%%%", "limit"},
      {"/api/v1/trades?limit=5%", "limit"},
      {"/api/v1/trades/trash?limit=%4", "limit"},
      {"/api/v1/analytics/equity-curve?days=%%%", "days"},
      {"/api/v1/analytics/pnl-breakdown?days=7&group=%%%", "group"},
      {"/api/v1/trades?%ZZ=1", "%ZZ"},
  };
  for (const auto& c : cases) {
    const Reply reply = api().send("GET", c.target, "", {{"Authorization", "Bearer " + ann.accessToken}});
    EXPECT_EQ(reply.status, 400) << c.target;
    EXPECT_EQ(reply.json()["detail"], "The query value of \"" + c.key + "\" is not valid percent-encoding") << c.target;
  }
  // %32 decodes to the digit 2, so limit=2 is read and the request succeeds.
  EXPECT_EQ(api().send("GET", "/api/v1/trades?limit=%32", "", {{"Authorization", "Bearer " + ann.accessToken}}).status,
            200)
      << "a well-formed escape is read";
}

// Leading spaces are valid JSON whitespace, so only the size can be at fault: 1,048,576 spaces
// plus the 14-byte object is 1,048,590 bytes.
TEST_F(BadInputTest, BodiesOverOneMebibyteAreRefused) {
  const TestUser ann = registerUser("ann@example.com");
  const std::string padding(1024 * 1024, ' ');
  const Reply tooLarge = api().send("POST", "/api/v1/tags", padding + "{\"name\":\"big\"}",
                                    {{"Authorization", "Bearer " + ann.accessToken}});
  EXPECT_EQ(tooLarge.status, 413);
  EXPECT_EQ(tooLarge.json()["title"], "Payload Too Large");
  EXPECT_EQ(api().get("/tags", ann.accessToken).json(), nlohmann::json::array());

  // 1,048,556 spaces plus the same 14-byte object is 1,048,570 bytes, six under 1 MiB, and the tag
  // is created.
  const std::string fits(1024 * 1024 - 20, ' ');
  EXPECT_EQ(
      api()
          .send("POST", "/api/v1/tags", fits + "{\"name\":\"big\"}", {{"Authorization", "Bearer " + ann.accessToken}})
          .status,
      201);
}

}  // namespace
}  // namespace keldran::testing
