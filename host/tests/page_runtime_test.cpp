#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include <nlohmann/json.hpp>

#include "page_runtime.h"

namespace keldran::host {
namespace {

TEST(ValidateApiUrl, AcceptsAbsoluteHttpAddressesAndDropsOneTrailingSlash) {
  const std::pair<const char*, const char*> cases[] = {
      {"http://127.0.0.1:9000/api/v1", "http://127.0.0.1:9000/api/v1"},
      {"https://journal.example.com/api/v1/", "https://journal.example.com/api/v1"},
      {"HTTPS://Journal.Example.com", "HTTPS://Journal.Example.com"},
      {"http://[::1]:8080/api/v1", "http://[::1]:8080/api/v1"},
      {"http://localhost/api/v1//", "http://localhost/api/v1/"},
  };
  for (const auto& [value, expected] : cases) {
    auto url = validateApiUrl(value);
    ASSERT_TRUE(url) << value << ": " << url.error().message;
    EXPECT_EQ(url.value(), expected);
  }
}

TEST(ValidateApiUrl, NamesTheReasonForAnUnusableValue) {
  const std::pair<const char*, const char*> cases[] = {
      {"127.0.0.1:9000/api/v1", "is not an absolute http or https address"},
      {"ftp://example.com/api/v1", "is not an absolute http or https address"},
      {"/api/v1", "is not an absolute http or https address"},
      {"javascript:alert(1)", "is not an absolute http or https address"},
      {"http:///api/v1", "names no host"},
      {"http://:9000/api/v1", "names no host"},
      {"http://example.com/api/v1?x=1", "carries a query or fragment"},
      {"http://example.com/api/v1#top", "carries a query or fragment"},
      {"http://user:secret@example.com/api/v1", "carries a user name or password"},
      {"http://example.com:99999/api/v1", "has an invalid port"},
      {"http://example.com:80a/api/v1", "has an invalid port"},
      {"http://example.com:0", "has an invalid port"},
      {"http://[::1/api/v1", "has an unclosed IPv6 address"},
      {"http://exa mple.com/api/v1", "holds blanks, control characters or non-ASCII characters"},
      {"http://example.com/api/v1\n", "holds blanks, control characters or non-ASCII characters"},
      {"http://bücher.example/api/v1", "holds blanks, control characters or non-ASCII characters"},
  };
  for (const auto& [value, reason] : cases) {
    auto url = validateApiUrl(value);
    ASSERT_FALSE(url) << value;
    EXPECT_NE(url.error().message.find(reason), std::string::npos) << url.error().message;
    EXPECT_TRUE(url.error().message.starts_with("KELDRAN_API_URL: ")) << url.error().message;
  }
}

class ApiUrlFromEnvironment : public ::testing::Test {
 protected:
  void TearDown() override { unsetenv("KELDRAN_API_URL"); }
};

TEST_F(ApiUrlFromEnvironment, UnsetBlankOrUnusableLeavesTheBuiltInAddress) {
  unsetenv("KELDRAN_API_URL");
  EXPECT_EQ(apiUrlFromEnvironment(), std::nullopt);
  setenv("KELDRAN_API_URL", "   ", 1);
  EXPECT_EQ(apiUrlFromEnvironment(), std::nullopt);
  setenv("KELDRAN_API_URL", "localhost:9000", 1);
  testing::internal::CaptureStderr();
  EXPECT_EQ(apiUrlFromEnvironment(), std::nullopt);
  auto logged = testing::internal::GetCapturedStderr();
  EXPECT_NE(logged.find("KELDRAN_API_URL: \"localhost:9000\" is not an absolute http or https address; using the "
                        "service address built into the interface"),
            std::string::npos)
      << logged;
}

TEST_F(ApiUrlFromEnvironment, OnlyANonBlankValueCountsAsAChosenService) {
  const std::pair<const char*, bool> cases[] = {
      {nullptr, false}, {"", false}, {" \t ", false}, {"localhost:9000", true}, {"http://127.0.0.1:9000/api/v1", true}};
  for (const auto& [value, configured] : cases) {
    if (value == nullptr) {
      unsetenv("KELDRAN_API_URL");
    } else {
      setenv("KELDRAN_API_URL", value, 1);
    }
    EXPECT_EQ(apiUrlConfigured(), configured) << (value == nullptr ? "unset" : value);
  }
}

TEST_F(ApiUrlFromEnvironment, UsableValueIsTrimmed) {
  setenv("KELDRAN_API_URL", " http://127.0.0.1:9000/api/v1/ ", 1);
  EXPECT_EQ(apiUrlFromEnvironment(), "http://127.0.0.1:9000/api/v1");
}

// The script's object literal, read back as JSON.
nlohmann::json handedToPage(const std::string& script) {
  const std::string prefix = "window.__KELDRAN_RUNTIME__ = Object.freeze(";
  const std::string suffix = ");";
  EXPECT_TRUE(script.starts_with(prefix)) << script;
  EXPECT_TRUE(script.ends_with(suffix)) << script;
  return nlohmann::json::parse(script.substr(prefix.size(), script.size() - prefix.size() - suffix.size()));
}

TEST(PageRuntimeScript, HandsEverySetValueToThePage) {
  auto script = pageRuntimeScript({.apiBaseUrl = "http://127.0.0.1:9000/api/v1",
                                   .localService = true,
                                   .updateManifestUrl = "http://127.0.0.1:9000/update/latest.json",
                                   .platformKey = "linux-amd64"});
  EXPECT_EQ(handedToPage(script), (nlohmann::json{{"apiBaseUrl", "http://127.0.0.1:9000/api/v1"},
                                                  {"localService", true},
                                                  {"updateManifestUrl", "http://127.0.0.1:9000/update/latest.json"},
                                                  {"platformKey", "linux-amd64"}}));
  EXPECT_EQ(handedToPage(pageRuntimeScript({})), nlohmann::json::object());
}

TEST(PageRuntimeScript, NoValueCanLeaveTheLiteral) {
  const std::string hostile = "\"); alert(1); (\"\\\n\xe2\x80\xa8\xe2\x80\xa9</script>";
  auto script = pageRuntimeScript({.updateManifestUrl = hostile});
  // Line terminators would end a JavaScript string literal: none may stay raw.
  EXPECT_EQ(script.find('\n'), std::string::npos);
  EXPECT_EQ(script.find("\xe2\x80\xa8"), std::string::npos);
  EXPECT_EQ(script.find("\xe2\x80\xa9"), std::string::npos);
  EXPECT_EQ(handedToPage(script)["updateManifestUrl"], hostile);
}

TEST(PageRuntimeScript, InvalidUtf8IsReplacedNotPassedOn) {
  auto script = pageRuntimeScript({.updateManifestUrl = std::string("http://x/\xff\xfe")});
  EXPECT_EQ(handedToPage(script)["updateManifestUrl"], "http://x/\xef\xbf\xbd\xef\xbf\xbd");
}

}  // namespace
}  // namespace keldran::host
