/*
 * Unit tests for the window shell's helpers that need no window: navigation and new-window
 * decisions, download file naming, locale-to-language-tag conversion, log record formatting and
 * the menu model. Most tests are tables that pair an input with the expected result and stream the
 * input on failure, so the failing row is named. The logger test runs eight threads against one
 * Logger writing to a string stream, then checks that every line is whole. The menu test checks
 * that a submenu reference taken first stays usable after twenty more submenus are added.
 */
#include <gtest/gtest.h>

#include <set>
#include <sstream>
#include <thread>

#include "shell/download_name.h"
#include "shell/languages.h"
#include "shell/logger.h"
#include "shell/menu.h"
#include "shell/navigation_policy.h"

namespace keldran::shell {
namespace {

using shell::NavigationDecision;

TEST(NavigationPolicy, KeepsOwnOriginsAndSendsWebAddressesToBrowser) {
  // The two origins the window treats as its own; every case below is judged against them.
  const std::vector<std::string> own = {"keldran://localhost", "http://localhost:5173"};
  const std::pair<const char*, NavigationDecision> cases[] = {
      {"keldran://localhost/", NavigationDecision::Allow},
      {"keldran://localhost/settings?x=1", NavigationDecision::Allow},
      {"KELDRAN://LOCALHOST/trades", NavigationDecision::Allow},
      {"http://localhost:5173/src/main.tsx", NavigationDecision::Allow},
      {"blob:keldran://localhost/1234", NavigationDecision::Allow},
      {"about:blank", NavigationDecision::Allow},
      {"keldran://evil.example/", NavigationDecision::Ignore},
      {"https://www.tradingview.com/x/abc/", NavigationDecision::OpenInBrowser},
      {"http://localhost:5174/", NavigationDecision::OpenInBrowser},
      {"https://evil.example/keldran://localhost/", NavigationDecision::OpenInBrowser},
      {"http://user@localhost:5173/", NavigationDecision::Allow},
      {"file:///etc/passwd", NavigationDecision::Ignore},
      {"javascript:alert(1)", NavigationDecision::Ignore},
      {"mailto:a@b.c", NavigationDecision::Ignore},
      {"data:text/html,hi", NavigationDecision::Ignore},
      {"https://", NavigationDecision::Ignore},
      {"", NavigationDecision::Ignore},
  };
  for (const auto& [uri, decision] : cases) EXPECT_EQ(shell::decideNavigation(uri, own), decision) << uri;
}

// A new window never opens in place: the https address goes to the browser, while the own origin,
// about:blank and ftp are all ignored.
TEST(NavigationPolicy, NewWindowsNeverStayInside) {
  EXPECT_EQ(shell::decideNewWindow("https://example.com/chart"), NavigationDecision::OpenInBrowser);
  EXPECT_EQ(shell::decideNewWindow("keldran://localhost/trades"), NavigationDecision::Ignore);
  EXPECT_EQ(shell::decideNewWindow("about:blank"), NavigationDecision::Ignore);
  EXPECT_EQ(shell::decideNewWindow("ftp://example.com/"), NavigationDecision::Ignore);
}

TEST(DownloadName, KeepsOnlyTheBaseName) {
  // Only the last path component survives, with either slash as separator; an empty result or a
  // bare .. falls back to "download".
  const std::pair<const char*, const char*> cases[] = {
      {"trades-2026-12-15.csv", "trades-2026-12-15.csv"},
      {"../../.bashrc", ".bashrc"},
      {"/etc/passwd", "passwd"},
      {"dir\\win.csv", "win.csv"},
      {"", "download"},
      {"..", "download"},
      {"folder/", "download"},
  };
  for (const auto& [suggested, name] : cases) EXPECT_EQ(shell::downloadBaseName(suggested), name) << suggested;
}

TEST(DownloadName, NumbersCopiesInsteadOfOverwriting) {
  // taken lists the paths that already exist, and the exists callback reads it, so no file on disk
  // is touched.
  std::set<std::filesystem::path> taken = {"/d/trades.csv", "/d/trades (1).csv", "/d/.csv", "/d/notes"};
  auto exists = [&](const std::filesystem::path& path) { return taken.contains(path); };
  // trades.csv and trades (1).csv are both taken, so numbering goes on to (2).
  EXPECT_EQ(shell::uniqueDownloadPath("/d", "trades.csv", exists), "/d/trades (2).csv");
  EXPECT_EQ(shell::uniqueDownloadPath("/d", "fresh.csv", exists), "/d/fresh.csv");
  // A name that is only an extension, or has none, gets the number at the very end. For a.tar.gz
  // only the last extension is split off, giving a.tar (1).gz.
  EXPECT_EQ(shell::uniqueDownloadPath("/d", ".csv", exists), "/d/.csv (1)");
  EXPECT_EQ(shell::uniqueDownloadPath("/d", "notes", exists), "/d/notes (1)");
  EXPECT_EQ(shell::uniqueDownloadPath("/d", "a.tar.gz", [](auto&& p) { return p == "/d/a.tar.gz"; }),
            "/d/a.tar (1).gz");
}

TEST(Languages, LocaleNamesBecomeWebTags) {
  // Codeset and @modifier suffixes are stripped and underscores become hyphens. Duplicates left
  // after that collapse in first-seen order, and C, C.UTF-8 and POSIX yield no tag.
  EXPECT_EQ(shell::webLanguageTags({"tr_TR.UTF-8", "tr_TR", "tr.UTF-8", "tr", "C"}),
            (std::vector<std::string>{"tr-TR", "tr"}));
  EXPECT_EQ(shell::webLanguageTags({"de_DE.UTF-8@euro", "de_DE@euro", "de"}),
            (std::vector<std::string>{"de-DE", "de"}));
  EXPECT_EQ(shell::webLanguageTags({"C.UTF-8", "C", "POSIX"}), std::vector<std::string>{});
}

TEST(Logger, WritesMessageAndQuotedAttributes) {
  // Plain values are written bare. A value holding quotes, a newline or an equals sign is quoted
  // and escaped, and so is an empty value.
  EXPECT_EQ(shell::formatLogRecord(shell::LogLevel::Info, "update", {{"status", "up-to-date"}, {"version", "0.5.1"}}),
            "level=INFO msg=update status=up-to-date version=0.5.1");
  EXPECT_EQ(shell::formatLogRecord(shell::LogLevel::Error, "update", {{"check", "manifest: say \"no\"\nnow"}}),
            "level=ERROR msg=update check=\"manifest: say \\\"no\\\"\\nnow\"");
  EXPECT_EQ(shell::formatLogRecord(shell::LogLevel::Info, "update", {{"hint", ""}, {"k", "a=b"}}),
            "level=INFO msg=update hint=\"\" k=\"a=b\"");
}

TEST(Logger, LinesFromManyThreadsStayWhole) {
  std::ostringstream out;
  shell::Logger logger(out);
  std::vector<std::thread> threads;
  for (int t = 0; t < 8; ++t) {
    threads.emplace_back([&logger, t] {
      // 8 threads × 200 records = 1600 lines. Interleaved writes would split or merge lines,
      // changing the count or a line's prefix.
      for (int i = 0; i < 200; ++i) logger.info("update", {{"thread", std::to_string(t)}, {"i", std::to_string(i)}});
    });
  }
  for (auto& thread : threads) thread.join();
  std::istringstream lines(out.str());
  int count = 0;
  for (std::string line; std::getline(lines, line); ++count) {
    // Logger puts a time= field ahead of the record, which formatLogRecord alone does not write.
    ASSERT_TRUE(line.starts_with("time=")) << line;
    ASSERT_NE(line.find(" level=INFO msg=update thread="), std::string::npos) << line;
  }
  EXPECT_EQ(count, 8 * 200);
}

TEST(Menu, SubmenusKeepOrderAndReferencesStayValid) {
  shell::Menu menu;
  int clicks = 0;
  // The reference is taken before twenty more submenus are added. If adding submenus moved the
  // existing ones, the items added through this reference would land in freed memory.
  auto& keldran = menu.addSubmenu("Keldran");
  for (int i = 0; i < 20; ++i) menu.addSubmenu("Other " + std::to_string(i));
  keldran.addItem("Check for Updates…", [&] { ++clicks; }).addItem("Download latest (browser)…", [&] { clicks += 10; });
  ASSERT_EQ(menu.submenus().front().items().size(), 2u);
  EXPECT_EQ(menu.submenus().front().items()[1].label, "Download latest (browser)…");
  for (const auto& item : menu.submenus().front().items()) item.onClick();
  // 1 + 10: each of the two handlers ran exactly once.
  EXPECT_EQ(clicks, 11);
}

}  // namespace
}  // namespace keldran::shell
