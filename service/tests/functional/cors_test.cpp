/*
 * Starts the service with chosen allowed origins, or with none given, and checks which Origin
 * headers get CORS headers back. An allowed origin is echoed on preflights, on plain replies and
 * on error replies alike. Any other origin gets none of the headers, and its preflight gets a 403.
 * Without the option the default origins apply. When no option names origins, the
 * KELDRAN_ALLOWED_ORIGINS environment variable gives the list instead.
 */
#include "support/service_test.h"

namespace keldran::testing {
namespace {

class CorsTest : public ServiceTest {
 protected:
  std::vector<std::string> extraArguments() const override {
    return {"--allow-origin", "keldran://localhost", "--allow-origin", "https://journal.example"};
  }
};

TEST_F(CorsTest, AllowedOriginsGetCorsHeadersAndPreflight) {
  // Each allowed origin is echoed back exactly, not as "*". The preflight names the methods and
  // headers that are allowed and sends no credentials header.
  for (const std::string origin : {"keldran://localhost", "https://journal.example"}) {
    const Reply preflight = api().send("OPTIONS", "/api/v1/trades", "",
                                       {{"Origin", origin},
                                        {"Access-Control-Request-Method", "PATCH"},
                                        {"Access-Control-Request-Headers", "authorization,content-type"}});
    EXPECT_EQ(preflight.status, 204);
    EXPECT_EQ(preflight.header("Access-Control-Allow-Origin").value_or(""), origin);
    EXPECT_EQ(preflight.header("Access-Control-Allow-Methods").value_or(""), "GET, POST, PATCH, DELETE");
    EXPECT_EQ(preflight.header("Access-Control-Allow-Headers").value_or(""), "Authorization, Content-Type");
    EXPECT_FALSE(preflight.header("Access-Control-Allow-Credentials"));

    const Reply health = api().send("GET", "/api/v1/health", "", {{"Origin", origin}});
    EXPECT_EQ(health.header("Access-Control-Allow-Origin").value_or(""), origin);
    const Reply refused = api().send("GET", "/api/v1/auth/me", "", {{"Origin", origin}});
    EXPECT_EQ(refused.status, 401);
    EXPECT_EQ(refused.header("Access-Control-Allow-Origin").value_or(""), origin) << "errors are readable too";
  }
}

TEST_F(CorsTest, OtherOriginsGetNoCorsHeaders) {
  for (const std::string origin :
       {"http://localhost:5173", "https://evil.example", "null", "keldran://localhost.evil"}) {
    const Reply preflight =
        api().send("OPTIONS", "/api/v1/settings", "", {{"Origin", origin}, {"Access-Control-Request-Method", "GET"}});
    // A preflight from an unlisted origin is refused outright. A plain request still gets its
    // answer, only without the header a browser page would need to read it.
    EXPECT_EQ(preflight.status, 403) << origin;
    EXPECT_FALSE(preflight.header("Access-Control-Allow-Origin")) << origin;
    EXPECT_FALSE(preflight.header("Access-Control-Allow-Methods")) << origin;
    const Reply health = api().send("GET", "/api/v1/health", "", {{"Origin", origin}});
    EXPECT_EQ(health.status, 200);
    EXPECT_FALSE(health.header("Access-Control-Allow-Origin")) << origin;
  }
}

// No extra arguments, so the server starts with its default origins.
class DefaultOriginsTest : public ServiceTest {};

TEST_F(DefaultOriginsTest, TheWindowAndTheDevelopmentServerAreAllowedByDefault) {
  for (const std::string origin : {"keldran://localhost", "http://localhost:5173"}) {
    const Reply health = api().send("GET", "/api/v1/health", "", {{"Origin", origin}});
    EXPECT_EQ(health.header("Access-Control-Allow-Origin").value_or(""), origin);
  }
  EXPECT_FALSE(api()
                   .send("GET", "/api/v1/health", "", {{"Origin", "http://localhost:3000"}})
                   .header("Access-Control-Allow-Origin"));
}

TEST_F(DefaultOriginsTest, OriginsComeFromTheEnvironmentWhenNoOptionGivesThem) {
  startServer({});
  ServerProcess configured(baseArguments(), {{"KELDRAN_ALLOWED_ORIGINS", "https://a.example, https://b.example"}});
  const auto port = configured.waitUntilListening();
  ASSERT_TRUE(port) << configured.log();
  ApiClient client(*port);
  for (const std::string origin : {"https://a.example", "https://b.example"})
    EXPECT_EQ(client.send("GET", "/api/v1/health", "", {{"Origin", origin}})
                  .header("Access-Control-Allow-Origin")
                  .value_or(""),
              origin);
  // Origins named in the environment replace the defaults, so the window's own origin is no longer
  // allowed.
  EXPECT_FALSE(client.send("GET", "/api/v1/health", "", {{"Origin", "keldran://localhost"}})
                   .header("Access-Control-Allow-Origin"));
}

}  // namespace
}  // namespace keldran::testing
