/*
 * Tests of the desktop host's startup helpers: window title, main-window options, application
 * options, the --automation switch and development-mode detection. The last test covers the choice
 * between serving the embedded tree and proxying to a development server. The environment tests
 * set or unset SHELL_ENV and KELDRAN_DESKTOP_DEV themselves and clear them afterwards, so no
 * inherited value reaches them. HeldPort binds loopback port 5173 without listening, so the
 * proxied request finds nothing answering there.
 */
#include <gtest/gtest.h>

#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <optional>

#include "assets/dev_mode.h"
#include "assets/resolve_asset_handler.h"
#include "common/unique_handle.h"
#include "startup.h"

namespace keldran::host {
namespace {

TEST(WindowTitle, AddsVersionUnlessUnversioned) {
  // Only the exact strings "dev" and "" drop the version. Anything else gets a v prefix, even
  // "Dev" or a version that already starts with v.
  const std::pair<const char*, const char*> cases[] = {
      {"0.5.1", "Keldran Trade Journal v0.5.1"},
      {"dev", "Keldran Trade Journal"},
      {"", "Keldran Trade Journal"},
      {"Dev", "Keldran Trade Journal vDev"},
      {"v1.0.0", "Keldran Trade Journal vv1.0.0"},
  };
  for (const auto& [version, title] : cases) EXPECT_EQ(windowTitle(version), title) << version;
}

// In development mode the window starts on the dev server at port 5173; otherwise it starts on the
// app's root path.
TEST(MainWindowOptions, StartsOnAppOriginOrDevServer) {
  auto normal = mainWindowOptions("0.5.1", false);
  EXPECT_EQ(normal.url, "/");
  EXPECT_EQ(normal.width, 1280);
  EXPECT_EQ(normal.height, 800);
  EXPECT_EQ(normal.title, "Keldran Trade Journal v0.5.1");
  EXPECT_EQ(mainWindowOptions("0.5.1", true).url, "http://localhost:5173");
}

TEST(ApplicationOptions, NameAndDescription) {
  // The false passed here must come back as allowAutomation.
  auto options = applicationOptions(nullptr, false);
  EXPECT_EQ(options.name, "Keldran Trade Journal");
  EXPECT_EQ(options.description, "Crypto trading journal");
  EXPECT_FALSE(options.allowAutomation);
}

TEST(AutomationRequested, OnlyTheExactArgumentAfterTheProgramName) {
  // Builds a mutable argv from the strings. The strings live in the lambda's parameter, so the
  // pointers stay valid until the call returns.
  auto check = [](std::vector<std::string> arguments) {
    std::vector<char*> argv;
    for (auto& argument : arguments) argv.push_back(argument.data());
    return automationRequested(static_cast<int>(argv.size()), argv.data());
  };
  EXPECT_TRUE(check({"keldran-desktop", "--automation"}));
  EXPECT_TRUE(check({"keldran-desktop", "--other", "--automation"}));
  EXPECT_FALSE(check({"keldran-desktop"}));
  // argv[0] is the program name, so --automation there does not count; only an exact match at a
  // later position does.
  EXPECT_FALSE(check({"--automation"}));
  EXPECT_FALSE(check({"keldran-desktop", "--automation=1"}));
  EXPECT_FALSE(check({"keldran-desktop", "automation"}));
}

struct DevModeCase {
  std::optional<std::string> shellEnv;
  std::optional<std::string> desktopDev;
  bool devMode;
};

void setOrUnset(const char* name, const std::optional<std::string>& value) {
  if (value) {
    setenv(name, value->c_str(), 1);
  } else {
    unsetenv(name);
  }
}

// Development mode needs SHELL_ENV exactly "dev" or KELDRAN_DESKTOP_DEV exactly "1", and either
// one alone is enough. So "dev" with "0" and "production" with "1" still count, while other case,
// spaces, "true" or "01" do not.
TEST(IsDevMode, ExactValuesOnly) {
  const DevModeCase cases[] = {
      {std::nullopt, std::nullopt, false},
      {"dev", std::nullopt, true},
      {std::nullopt, "1", true},
      {"production", "1", true},
      {"DEV", std::nullopt, false},
      {"development", std::nullopt, false},
      {"", "", false},
      {" dev", std::nullopt, false},
      {std::nullopt, "true", false},
      {std::nullopt, "01", false},
      {std::nullopt, " 1", false},
      {"dev", "0", true},
  };
  // Every case sets or unsets both variables, so nothing carries over from the row before.
  for (const auto& [shellEnv, desktopDev, devMode] : cases) {
    setOrUnset("SHELL_ENV", shellEnv);
    setOrUnset("KELDRAN_DESKTOP_DEV", desktopDev);
    EXPECT_EQ(assets::isDevMode(), devMode)
        << "SHELL_ENV=" << shellEnv.value_or("<unset>") << " KELDRAN_DESKTOP_DEV=" << desktopDev.value_or("<unset>");
  }
  // Cleared so that later tests in the same process start with neither variable set.
  unsetenv("SHELL_ENV");
  unsetenv("KELDRAN_DESKTOP_DEV");
}

// Holds a loopback port without listening on it, so connections to it are refused and no
// other program can take it meanwhile.
class HeldPort {
 public:
  HeldPort(int family, const char* address, const char* port) {
    addrinfo hints{};
    hints.ai_family = family;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_NUMERICHOST | AI_NUMERICSERV;
    addrinfo* found = nullptr;
    // On any early return the socket stays -1 and takenByOther stays false, so the test goes on.
    if (getaddrinfo(address, port, &hints, &found) != 0) return;
    // Frees the address list when the constructor returns, on every path below this line.
    common::UniqueHandle<addrinfo, freeaddrinfo> owned(found);
    socket_ = socket(found->ai_family, found->ai_socktype, 0);
    if (socket_ < 0) return;
    int only = 1;
    // Limits the socket to IPv6, so it covers no IPv4 address.
    if (family == AF_INET6) setsockopt(socket_, IPPROTO_IPV6, IPV6_V6ONLY, &only, sizeof only);
    // Only EADDRINUSE counts as another program holding the port. Other bind errors leave the flag
    // false, and so does a successful bind. errno is read only after a failed bind, because &&
    // stops early on success.
    takenByOther_ = bind(socket_, found->ai_addr, found->ai_addrlen) != 0 && errno == EADDRINUSE;
  }
  HeldPort(const HeldPort&) = delete;
  HeldPort& operator=(const HeldPort&) = delete;
  ~HeldPort() {
    // Closing the socket releases the port when the test ends.
    if (socket_ >= 0) close(socket_);
  }

  // False also where the machine has no such loopback address: nothing answers there either.
  bool takenByOther() const { return takenByOther_; }

 private:
  int socket_ = -1;
  bool takenByOther_ = false;
};

// The choice is made when the handler is asked for, from the environment at that moment.
TEST(ResolveAssetHandler, ServesTheTreeUnlessInDevelopmentMode) {
  const std::string index = "<div id=\"root\"></div>";
  // Each call builds a new tree that holds only index.html.
  auto tree = [&] { return assets::FileTree(std::vector<assets::EmbeddedFile>{{"index.html", index}}); };
  unsetenv("SHELL_ENV");
  unsetenv("KELDRAN_DESKTOP_DEV");
  // With neither variable set the tree is served, and /settings falls back to its index page.
  auto served = assets::resolveAssetHandler(tree())({.method = "GET", .path = "/settings"});
  EXPECT_EQ(served.status, 200);
  EXPECT_EQ(served.body, index);

  // "localhost" may reach either loopback address.
  HeldPort v4(AF_INET, "127.0.0.1", "5173");
  HeldPort v6(AF_INET6, "::1", "5173");
  // If another program already holds 5173, the proxy might reach it and the 502 check would not
  // hold, so the test is skipped.
  if (v4.takenByOther() || v6.takenByOther()) GTEST_SKIP() << "port 5173 is taken by another program";
  setenv("KELDRAN_DESKTOP_DEV", "1", 1);
  auto handler = assets::resolveAssetHandler(tree());
  // Unset right after resolving: the handler must keep the development choice it made when it was
  // created.
  unsetenv("KELDRAN_DESKTOP_DEV");
  // Proxied to the development server, which is down: a bad gateway, never the tree's file.
  auto proxied = handler({.method = "GET", .path = "/settings"});
  EXPECT_EQ(proxied.status, 502);
  EXPECT_NE(proxied.body, index);
}

}  // namespace
}  // namespace keldran::host
