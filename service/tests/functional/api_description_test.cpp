/*
 * Functional tests of the service's OpenAPI description. They check that it is served as JSON at
 * /openapi.json without a token. Every method and path it lists is then called once to check that
 * the service knows the route.
 */
#include <algorithm>
#include <cctype>

#include "support/service_test.h"

namespace keldran::testing {
namespace {

using ApiDescriptionTest = ServiceTest;

std::string upperCase(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::toupper(c); });
  return text;
}

// A described path with its parameters filled in.
std::string concretePath(std::string path) {
  // Each {name} segment becomes the same fixed identifier, so the call reaches a real route
  // instead of a literal brace.
  for (std::size_t open; (open = path.find('{')) != std::string::npos;)
    path.replace(open, path.find('}', open) - open + 1, "0190f0a2-0000-7000-8000-000000000000");
  return path;
}

TEST_F(ApiDescriptionTest, IsServedWithoutATokenAsJson) {
  const Reply reply = api().get("/openapi.json");
  ASSERT_EQ(reply.status, 200);
  EXPECT_EQ(reply.header("Content-Type").value_or(""), "application/json; charset=utf-8");
  const nlohmann::json document = reply.json();
  EXPECT_EQ(document["openapi"], "3.1.0");
  EXPECT_EQ(document["servers"][0]["url"], "http://localhost:8080/api/v1");
}

// Every call the description names exists: none is answered as an unknown endpoint or method.
TEST_F(ApiDescriptionTest, NamesOnlyCallsTheServiceHas) {
  const nlohmann::json paths = api().get("/openapi.json").json()["paths"];
  // Requiring more than 20 paths keeps an empty or cut-short description from passing the loop
  // trivially.
  ASSERT_GT(paths.size(), 20u);
  for (const auto& [path, item] : paths.items()) {
    for (const auto& [method, operation] : item.items()) {
      // In an OpenAPI path item, "parameters" sits beside the methods but is not a method.
      if (method == "parameters") continue;
      // The call goes without a token and with an empty body. Any answer other than 405 or an
      // unknown-endpoint detail, such as 401 or 422, counts as the route existing.
      const Reply reply = api().send(upperCase(method), "/api/v1" + concretePath(path), "");
      EXPECT_NE(reply.status, 405) << method << " " << path;
      EXPECT_EQ(reply.json().value("detail", "").find("No such endpoint"), std::string::npos) << method << " " << path;
    }
  }
}

}  // namespace
}  // namespace keldran::testing
