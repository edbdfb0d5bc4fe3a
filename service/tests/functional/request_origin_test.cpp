#include "support/service_test.h"

namespace keldran::testing {
namespace {

using RequestOriginTest = ServiceTest;

const char* kForgot = "/api/v1/auth/forgot-password";

TEST_F(RequestOriginTest, DirectResetDeliveryAnswersOnlyToItsOwnAddress) {
  registerUser("ann@example.com");
  const std::string body = R"({"email":"ann@example.com"})";
  const std::string p = std::to_string(port());
  const struct {
    std::string host;
    int status;
  } cases[] = {
      {"attacker.example:" + p, 421},
      {"127.0.0.1.nip.io:" + p, 421},
      {"127.0.0.1:" + std::to_string(port() == 1 ? 2 : 1), 421},
      {"", 421},
      {"127.0.0.1:" + p, 200},
      {"localhost:" + p, 200},
      {"LocalHost:" + p, 200},
      {"[::1]:" + p, 200},
  };
  for (const auto& c : cases) {
    const Reply reply = api().send("POST", kForgot, body, {{"Host", c.host}});
    EXPECT_EQ(reply.status, c.status) << c.host << ": " << reply.body;
    EXPECT_EQ(reply.json().contains("reset_token"), c.status == 200) << c.host;
  }
  EXPECT_EQ(database().scalar("SELECT COUNT(*) FROM password_resets"), 4);
}

TEST_F(RequestOriginTest, LogDeliveryServesAnyHostName) {
  startServer({"--reset-delivery", "log"});
  const Reply reply = api().send("GET", "/api/v1/health", "", {{"Host", "journal.example.com"}});
  EXPECT_EQ(reply.status, 200);
}

TEST_F(RequestOriginTest, BodiesMustBeJson) {
  const TestUser ann = registerUser("ann@example.com");
  const std::string bearer = "Bearer " + ann.accessToken;
  const struct {
    std::string contentType;
    int status;
  } cases[] = {
      {"text/plain", 415},
      {"text/plain;charset=UTF-8", 415},
      {"application/x-www-form-urlencoded", 415},
      {"multipart/form-data; boundary=x", 415},
      {"application/jsonp", 415},
      {"application/json; charset=utf-8", 201},
      {"Application/JSON", 201},
  };
  int created = 0;
  for (const auto& c : cases) {
    const std::string name = "tag " + std::to_string(created + 100 * (c.status == 415));
    const Reply reply = api().send("POST", "/api/v1/tags", nlohmann::json{{"name", name}}.dump(),
                                   {{"Authorization", bearer}, {"Content-Type", c.contentType}});
    EXPECT_EQ(reply.status, c.status) << c.contentType << ": " << reply.body;
    if (reply.status == 201) ++created;
  }
  EXPECT_EQ(api().get("/tags", ann.accessToken).json().size(), static_cast<std::size_t>(created));
  const Reply plain = api().send("POST", kForgot, R"({"email":"ann@example.com"})", {{"Content-Type", "text/plain"}});
  EXPECT_EQ(plain.status, 415);
  EXPECT_EQ(plain.json()["detail"], "Request bodies must be sent as application/json");
  EXPECT_FALSE(plain.json().contains("reset_token"));
}

TEST_F(RequestOriginTest, BodilessCallsNeedNoContentType) {
  const TestUser ann = registerUser("ann@example.com");
  EXPECT_EQ(api().send("POST", "/api/v1/auth/logout", "", {{"Authorization", "Bearer " + ann.accessToken}}).status,
            204);
}

}  // namespace
}  // namespace keldran::testing
