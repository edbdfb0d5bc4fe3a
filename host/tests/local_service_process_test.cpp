// The journal service of this computer with the real keldran-server: one window starts it,
// another joins it and takes it over, stale files and failures.
#include <gtest/gtest.h>
#include <httplib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <thread>

#include "local_service/instance_record.h"
#include "local_service/local_service.h"
#include "temporary_folder.h"

namespace keldran::local_service {
namespace {

namespace fs = std::filesystem;
using testing_support::TemporaryFolder;
using namespace std::chrono_literals;

int healthStatus(const std::string& apiUrl) {
  httplib::Client client(apiUrl.substr(0, apiUrl.find("/api/v1")));
  client.set_connection_timeout(2);
  auto reply = client.Get("/api/v1/health");
  return reply ? reply->status : 0;
}

pid_t deadProcessId() {
  pid_t child = ::fork();
  if (child == 0) ::_exit(0);
  ::waitpid(child, nullptr, 0);
  return child;
}

template <typename Predicate>
bool eventually(Predicate predicate, std::chrono::milliseconds limit = 15s) {
  for (auto deadline = std::chrono::steady_clock::now() + limit; std::chrono::steady_clock::now() < deadline;) {
    if (predicate()) return true;
    std::this_thread::sleep_for(20ms);
  }
  return predicate();
}

class LocalServiceTest : public ::testing::Test {
 protected:
  LocalServiceSettings settings(const fs::path& desktopProgram = fs::path(KELDRAN_SERVER_PROGRAM).parent_path() /
                                                                 "keldran-desktop") {
    auto environment = [this](std::string_view name) -> std::optional<std::string> {
      if (name == "HOME") return root_.path().string();
      if (name == "XDG_RUNTIME_DIR") return (root_.path() / "run").string();
      return std::nullopt;
    };
    return {.paths = localPaths(environment), .desktopProgram = desktopProgram, .startLimit = 30s};
  }

  const LocalPaths& paths() {
    if (!paths_) paths_ = settings().paths.value();
    return *paths_;
  }

  std::optional<InstanceRecord> record() { return readInstanceRecord(paths().runtimeFolder / "service.json"); }

  TemporaryFolder root_;
  std::optional<LocalPaths> paths_;
};

TEST_F(LocalServiceTest, FirstWindowStartsItSecondJoinsItAndTakesItOverWhenTheFirstQuits) {
  LocalService first(settings());
  first.start();
  auto started = first.awaitForPage();
  ASSERT_TRUE(started.apiUrl) << started.failure;
  EXPECT_EQ(healthStatus(*started.apiUrl), 200);
  EXPECT_EQ(started.logFile, paths().logFile);
  EXPECT_EQ(fs::status(paths().dataFolder).permissions() & fs::perms::all, fs::perms::owner_all);
  ASSERT_TRUE(eventually([&] { return fs::exists(paths().journal); }));
  EXPECT_EQ(fs::status(paths().journal).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
  auto owned = record();
  ASSERT_TRUE(owned);
  EXPECT_EQ(loopbackApiUrl(owned->port), *started.apiUrl);
  EXPECT_EQ(owned->owner, ::getpid());

  LocalService second(settings());
  std::vector<std::pair<std::string, bool>> announced;
  second.onAddress([&](const std::string& url, bool moved) { announced.emplace_back(url, moved); });
  second.start();
  auto joined = second.awaitForPage();
  ASSERT_TRUE(joined.apiUrl) << joined.failure;
  EXPECT_EQ(*joined.apiUrl, *started.apiUrl);
  EXPECT_EQ(record()->service, owned->service);

  first.stop();
  EXPECT_FALSE(processExists(owned->service));
  ASSERT_TRUE(eventually([&] { return record() && record()->service != owned->service; }));
  EXPECT_EQ(record()->port, owned->port);
  EXPECT_EQ(healthStatus(*started.apiUrl), 200);
  EXPECT_EQ(announced, (std::vector<std::pair<std::string, bool>>{{*started.apiUrl, false}, {*started.apiUrl, false}}));

  const pid_t takenOver = record()->service;
  second.stop();
  EXPECT_FALSE(processExists(takenOver));
  EXPECT_FALSE(record());
  EXPECT_FALSE(acceptsConnections(owned->port));
}

TEST_F(LocalServiceTest, TheServiceBacksUpEachAccountPrivatelyInTheDataFolder) {
  {
    LocalService window(settings());
    window.start();
    auto outcome = window.awaitForPage();
    ASSERT_TRUE(outcome.apiUrl) << outcome.failure;
    httplib::Client client(outcome.apiUrl->substr(0, outcome.apiUrl->find("/api/v1")));
    auto registered = client.Post(
        "/api/v1/auth/register",
        R"({"email": "ayse@example.com", "password": "correct horse", "display_name": "Ayşe"})", "application/json");
    ASSERT_TRUE(registered);
    ASSERT_EQ(registered->status, 201) << registered->body;
    window.stop();
  }
  // The next start finds an account without a backup of the last day and writes one.
  LocalService window(settings());
  window.start();
  ASSERT_TRUE(window.awaitForPage().apiUrl);
  std::vector<fs::path> accounts, files;
  ASSERT_TRUE(eventually([&] {
    accounts.clear();
    files.clear();
    for (const auto& account : fs::directory_iterator(paths().backups)) {
      accounts.push_back(account.path());
      // A backup is written beside under a hidden name, then renamed.
      for (const auto& file : fs::directory_iterator(account.path()))
        if (const auto name = file.path().filename().string(); !name.starts_with(".")) files.push_back(file.path());
    }
    return !files.empty();
  }));
  window.stop();

  ASSERT_EQ(accounts.size(), 1u);
  ASSERT_EQ(files.size(), 1u);
  const std::string name = files[0].filename().string();
  EXPECT_TRUE(name.starts_with("keldran-backup-") && name.ends_with("Z.json")) << name;
  EXPECT_EQ(fs::status(paths().backups).permissions() & fs::perms::all, fs::perms::owner_all);
  EXPECT_EQ(fs::status(accounts[0]).permissions() & fs::perms::all, fs::perms::owner_all);
  EXPECT_EQ(fs::status(files[0]).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
  std::ifstream in(files[0]);
  const std::string document((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_NE(document.find(R"("format":"keldran-backup")"), std::string::npos) << document.substr(0, 200);
  EXPECT_NE(document.find("ayse@example.com"), std::string::npos);
}

TEST_F(LocalServiceTest, TheServiceTakesNoSettingsFromTheWindowsEnvironmentAndLetsInBothPageOrigins) {
  // Inherited, either would stop the service or shut the window's page out.
  ::setenv("KELDRAN_POOL_SIZE", "many", 1);
  ::setenv("KELDRAN_ALLOWED_ORIGINS", "https://elsewhere.example", 1);
  LocalService window(settings());
  window.start();
  auto outcome = window.awaitForPage();
  ::unsetenv("KELDRAN_POOL_SIZE");
  ::unsetenv("KELDRAN_ALLOWED_ORIGINS");
  ASSERT_TRUE(outcome.apiUrl) << outcome.failure;
  httplib::Client client(outcome.apiUrl->substr(0, outcome.apiUrl->find("/api/v1")));
  for (const char* origin : {"keldran://localhost", "http://localhost:5173"}) {
    auto reply = client.Get("/api/v1/health", {{"Origin", origin}});
    ASSERT_TRUE(reply) << origin;
    EXPECT_EQ(reply->get_header_value("Access-Control-Allow-Origin"), origin);
  }
  window.stop();
}

TEST_F(LocalServiceTest, AStaleRecordOfAWindowGoneIsReplaced) {
  ASSERT_TRUE(prepareFolders(paths()));
  ASSERT_TRUE(writeInstanceRecord(paths().runtimeFolder / "service.json", {1, deadProcessId(), deadProcessId()}));
  LocalService window(settings());
  window.start();
  auto outcome = window.awaitForPage();
  ASSERT_TRUE(outcome.apiUrl) << outcome.failure;
  EXPECT_EQ(record()->owner, ::getpid());
  EXPECT_EQ(loopbackApiUrl(record()->port), *outcome.apiUrl);
  window.stop();
}

TEST_F(LocalServiceTest, AMissingProgramIsNamedWithEveryPlaceLookedAt) {
  LocalService window(settings(root_.path() / "elsewhere" / "keldran-desktop"));
  window.start();
  auto outcome = window.awaitForPage();
  EXPECT_FALSE(outcome.apiUrl);
  EXPECT_EQ(outcome.failure, "local service: the journal service program was not found at " +
                                 (root_.path() / "elsewhere" / "keldran-server").string() + " or " +
                                 (root_.path() / "lib" / "keldran" / "keldran-server").string());
}

TEST_F(LocalServiceTest, AServiceThatEndsIsReportedWithItsLastLineAndTriedAgainWhenAsked) {
  fs::create_directories(paths().journal);  // a folder where the journal file belongs
  LocalService window(settings());
  window.start();
  auto failed = window.awaitForPage();
  ASSERT_FALSE(failed.apiUrl);
  EXPECT_TRUE(
      failed.failure.starts_with("local service: the journal service could not start: it ended (exit status 2): "))
      << failed.failure;
  std::ifstream log(paths().logFile);
  std::string logged((std::istreambuf_iterator<char>(log)), {});
  EXPECT_NE(logged.find(failed.failure.substr(failed.failure.rfind(": ") + 2)), std::string::npos) << logged;
  EXPECT_FALSE(record());

  fs::remove(paths().journal);
  auto retried = window.awaitForPage();
  ASSERT_TRUE(retried.apiUrl) << retried.failure;
  EXPECT_EQ(healthStatus(*retried.apiUrl), 200);
  window.stop();
}

}  // namespace
}  // namespace keldran::local_service
