/*
 * Tests of the update wiring that connects an UpdateService to the shell: startUpdater, the
 * manual, quiet and background checks, nextCheckTime, the manifest address from the environment,
 * and launching the browser opener. The fixture stands in for the rest of the program. A local
 * TestServer answers for the manifest and two release files, and the UpdaterHost hooks record log
 * lines, menus, opened addresses and queued tasks for the tests to read. Queued tasks never run by
 * themselves; a test calls them to run the work that a click or startUpdater scheduled. FakeClock
 * replaces real waiting, so the background loop runs through several periods at once and stops
 * after a set number of sleeps.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <regex>
#include <sstream>
#include <thread>

#include <nlohmann/json.hpp>

#include "manifest/provider.h"
#include "test_files.h"
#include "test_server.h"
#include "update/platform.h"
#include "update/sha256.h"
#include "updater_setup.h"

namespace keldran::updater {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using shell::LogLevel;
using testing_support::TestServer;
using update::testing::hexDigest;
using update::testing::readFile;
using namespace std::chrono_literals;

// The host's download page. The manual flow is expected to open it when it does not install the
// update itself.
constexpr const char* kDownloadPage = "https://dist.example/download/keldra-desktop.exe";
// The hint attribute that quiet and background checks add beside an available version.
constexpr const char* kHint = "use Keldran → Check for Updates… to install safely";

// Advances only when slept on; asks the loop to stop after a number of sleeps.
class FakeClock final : public CheckClock {
 public:
  // The first sleepsBeforeStop sleeps succeed; the next one requests a stop and returns false.
  // With 0, the very first sleep stops.
  explicit FakeClock(std::stop_source stop, int sleepsBeforeStop) : stop_(std::move(stop)), left_(sleepsBeforeStop) {}
  TimePoint now() override { return now_; }
  bool sleepUntil(TimePoint time, std::stop_token) override {
    // Records every requested wake time, including the one that stops the loop.
    sleeps.push_back(time);
    // Jumps straight to the wake time, never backwards, as if the wait had passed.
    now_ = std::max(now_, time);
    if (--left_ < 0) {
      stop_.request_stop();
      return false;
    }
    return true;
  }
  std::vector<TimePoint> sleeps;

 private:
  TimePoint now_{};
  std::stop_source stop_;
  int left_;
};

// The program's parts as the update wiring sees them, each recording what it was asked.
class UpdaterSetupTest : public ::testing::Test {
 public:
  UpdaterSetupTest()
      : server_([this](httplib::Server& server) {
          server.Get("/update/latest.json", [this](const httplib::Request&, httplib::Response& res) {
            std::lock_guard lock(mutex_);
            res.status = manifestStatus_;
            res.set_content(manifest_, "application/json");
          });
          server.Get("/files/keldran.bin", [](const httplib::Request&, httplib::Response& res) {
            res.set_content("release", "application/octet-stream");
          });
          server.Get("/files/keldran_0.6.0_amd64.deb", [](const httplib::Request&, httplib::Response& res) {
            res.set_content("package", "application/vnd.debian.binary-package");
          });
        }) {}

  ~UpdaterSetupTest() override {
    // Removes the folder of any staged download a test left behind. A null service means makeHost
    // was never called.
    if (const auto staged = host_.service ? host_.service->stagedPath() : ""; !staged.empty()) {
      fs::remove_all(fs::path(staged).parent_path());
    }
  }

  // Every hook records into the fixture instead of acting, and startTask only queues, so nothing
  // runs until a test calls the task. The copy kept in host_ lets the destructor and the tests
  // reach the service.
  UpdaterHost makeHost(std::string version = "0.5.1") {
    UpdaterHost host;
    host.version = std::move(version);
    host.manifestAddress = server_.url("/update/latest.json");
    host.downloadPage = kDownloadPage;
    host.logger = &logger_;
    host.logLine = [this](std::string_view text) { plainLines_.emplace_back(text); };
    host.setMenu = [this](shell::Menu menu) { menus_.push_back(std::move(menu)); };
    host.browserOpener = [this](const std::string& address) { opened_.push_back(address); };
    host.startTask = [this](std::function<void()> task) { tasks_.push_back(std::move(task)); };
    host.service = std::make_shared<update::UpdateService>();
    // This clock stops at its first sleep, so a background loop given this host ends at once.
    host.clock = std::make_shared<FakeClock>(std::stop_source(), 0);
    host_ = host;
    return host;
  }

  // The default digest matches the body that /files/keldran.bin serves, so the download verifies.
  void offer(const std::string& version, const std::string& sha256 = hexDigest("release")) {
    std::lock_guard lock(mutex_);
    // The platform key is the running machine's system and architecture, so the offer matches
    // wherever the tests run.
    const std::string key = update::runningOperatingSystem() + "-" + update::runningArchitecture();
    manifest_ = json{{"version", version},
                     {"platforms", {{key, {{"url", server_.url("/files/keldran.bin")}, {"sha256", sha256}}}}}}
                    .dump();
  }

  void failManifest() {
    std::lock_guard lock(mutex_);
    manifestStatus_ = 503;
  }

  std::string manifestFailure() const {
    const auto url = server_.url("/update/latest.json");
    // The exact error text that the check path is expected to log when the manifest answers 503.
    return "updater: check: provider manifest: manifest: GET " + url + ": 503 Service Unavailable";
  }

  // The structured lines written so far, without their time stamps.
  std::vector<std::string> logLines() const {
    std::vector<std::string> lines;
    std::istringstream in(logged_.str());
    for (std::string line; std::getline(in, line);) {
      // Drops everything up to the first space, which is the time field, so lines compare equal to
      // formatLogRecord output. A line with no space stays whole, because npos + 1 wraps to 0.
      lines.push_back(line.substr(line.find(' ') + 1));
    }
    return lines;
  }

  // Starts the updater, then discards the task startUpdater queued, so a test sees only the tasks
  // its own actions add.
  std::shared_ptr<const UpdaterHost> configured(std::string version = "0.5.1") {
    auto updater = startUpdater(makeHost(std::move(version)));
    EXPECT_NE(updater, nullptr);
    tasks_.clear();
    return updater;
  }

 protected:
  std::mutex mutex_;
  // By default the manifest offers the running version, 0.5.1, so a check finds nothing newer.
  std::string manifest_ = R"({"version":"0.5.1"})";
  int manifestStatus_ = 200;
  TestServer server_;
  std::ostringstream logged_;
  shell::Logger logger_{logged_};
  std::vector<std::string> plainLines_;
  std::vector<shell::Menu> menus_;
  std::vector<std::string> opened_;
  std::vector<std::function<void()>> tasks_;
  UpdaterHost host_;
};

// The record expected for msg=update with this level and these attributes, without a time stamp.
std::string line(LogLevel level, std::initializer_list<shell::LogAttribute> attributes) {
  return shell::formatLogRecord(level, "update", attributes);
}

TEST_F(UpdaterSetupTest, InstallsTheKeldranMenuAndStartsTheBackgroundChecks) {
  auto updater = startUpdater(makeHost());
  ASSERT_NE(updater, nullptr);
  ASSERT_EQ(menus_.size(), 1u);
  const auto& submenus = menus_.front().submenus();
  ASSERT_EQ(submenus.size(), 1u);
  EXPECT_EQ(submenus.front().label(), "Keldran");
  ASSERT_EQ(submenus.front().items().size(), 2u);
  EXPECT_EQ(submenus.front().items()[0].label, "Check for Updates…");
  EXPECT_EQ(submenus.front().items()[1].label, "Download latest (browser)…");
  // startUpdater queues exactly one task and logs nothing until a task runs.
  EXPECT_EQ(tasks_.size(), 1u);
  EXPECT_TRUE(logLines().empty());
  EXPECT_TRUE(plainLines_.empty());
}

TEST_F(UpdaterSetupTest, MenuItemsRunOnTasksOfTheirOwn) {
  offer("0.5.1");
  auto updater = configured();
  const auto& items = menus_.front().submenus().front().items();

  // The click only queues work; the browser opens once the queued task runs.
  items[1].onClick();
  EXPECT_TRUE(opened_.empty());
  ASSERT_EQ(tasks_.size(), 1u);
  tasks_.back()();
  EXPECT_EQ(opened_, std::vector<std::string>{kDownloadPage});
  EXPECT_TRUE(logLines().empty());

  // Check for Updates queues its own task as well. Running it logs up-to-date, because the offer
  // equals the running version.
  items[0].onClick();
  EXPECT_TRUE(logLines().empty());
  ASSERT_EQ(tasks_.size(), 2u);
  tasks_.back()();
  EXPECT_EQ(logLines(),
            std::vector<std::string>{line(LogLevel::Info, {{"status", "up-to-date"}, {"version", "0.5.1"}})});
}

TEST_F(UpdaterSetupTest, DevelopmentBuildsAndModeStayUnconfiguredAndSilent) {
  // A "dev" version without dev mode, and dev mode with any version, leave the updater off and
  // silent. The empty version is silent here too, although without dev mode it logs an error.
  for (const auto& [version, devMode] : {std::pair<std::string, bool>{"dev", false}, {"0.5.1", true}, {"", true}}) {
    auto host = makeHost(version);
    host.devMode = devMode;
    EXPECT_EQ(startUpdater(host), nullptr) << version;
  }
  EXPECT_TRUE(menus_.empty());
  EXPECT_TRUE(tasks_.empty());
  EXPECT_TRUE(logLines().empty());
  EXPECT_TRUE(plainLines_.empty());
}

TEST_F(UpdaterSetupTest, AnEmptyVersionLogsTheInitFailureAndConfiguresNothing) {
  EXPECT_EQ(startUpdater(makeHost("")), nullptr);
  // Written through the plain logLine hook, not the structured logger.
  EXPECT_EQ(plainLines_, std::vector<std::string>{"updater: init: updater: the running version is required"});
  EXPECT_TRUE(menus_.empty());
  EXPECT_TRUE(tasks_.empty());
  EXPECT_TRUE(logLines().empty());
}

TEST_F(UpdaterSetupTest, ManualFlowLogsTheOutcomeAndOpensTheDownloadPageUnlessCurrent) {
  struct Case {
    const char* name;
    std::function<void(UpdaterSetupTest&)> arrange;
    std::function<std::vector<std::string>(UpdaterSetupTest&)> expectedLines;
    bool opensBrowser;
    bool staged;
  };
  // up_to_date: v0.5.1 matches the running 0.5.1 despite the v, so it only logs. available: 0.6.0
  // is downloaded, staged and the page opened. check_failure: a 503 is logged and the page still
  // opens. download_failure: the digest differs from the served bytes, so nothing stays staged and
  // the page opens.
  const Case cases[] = {
      {"up_to_date", [](auto& t) { t.offer("v0.5.1"); },
       [](auto&) {
         return std::vector{line(LogLevel::Info, {{"status", "up-to-date"}, {"version", "0.5.1"}})};
       },
       false, false},
      {"available", [](auto& t) { t.offer("v0.6.0"); },
       [](auto&) {
         return std::vector{line(LogLevel::Info, {{"status", "available"}, {"version", "0.6.0"}})};
       },
       true, true},
      {"check_failure", [](auto& t) { t.failManifest(); },
       [](auto& t) {
         return std::vector{line(LogLevel::Error, {{"check", t.manifestFailure()}})};
       },
       true, false},
      {"download_failure", [](auto& t) { t.offer("0.6.0", hexDigest("another build")); },
       [](auto&) {
         return std::vector{
             line(LogLevel::Info, {{"status", "available"}, {"version", "0.6.0"}}),
             line(LogLevel::Error, {{"download", "updater: sha256 mismatch: expected " + hexDigest("another build") +
                                                     ", got " + hexDigest("release")}})};
       },
       true, false},
  };
  for (const auto& c : cases) {
    // Each case starts with an empty log and an empty opened list; configured also gives it a
    // fresh service.
    logged_.str("");
    opened_.clear();
    c.arrange(*this);
    auto updater = configured();
    runManualUpdate(*updater);
    EXPECT_EQ(logLines(), c.expectedLines(*this)) << c.name;
    EXPECT_EQ(opened_, c.opensBrowser ? std::vector<std::string>{kDownloadPage} : std::vector<std::string>{}) << c.name;
    const auto staged = host_.service->stagedPath();
    EXPECT_EQ(!staged.empty(), c.staged) << c.name;
    // The staged file holds the served release bytes. Its folder is then removed.
    if (!staged.empty()) {
      EXPECT_EQ(readFile(staged), "release") << c.name;
      fs::remove_all(fs::path(staged).parent_path());
    }
    // Reset by hand, or the failManifest case would make every later case fail.
    manifestStatus_ = 200;
  }
}

TEST_F(UpdaterSetupTest, APackageInstallChecksItsOwnEntryAndOffersTheVerifiedPackage) {
  const std::string running = update::runningOperatingSystem() + "-" + update::runningArchitecture();
  {
    std::lock_guard lock(mutex_);
    manifest_ = json{{"version", "0.6.0"},
                     {"platforms",
                      {{running, {{"url", server_.url("/files/keldran.bin")}, {"sha256", hexDigest("release")}}},
                       {running + "-deb",
                        {{"url", server_.url("/files/keldran_0.6.0_amd64.deb")}, {"sha256", hexDigest("package")}}}}}}
                    .dump();
  }
  auto host = makeHost();
  // A -deb architecture makes the key os-arch-deb, so that entry's package is chosen over the
  // plain release of the same version.
  host.architecture = update::runningArchitecture() + "-deb";
  auto updater = startUpdater(host);
  ASSERT_NE(updater, nullptr);
  runManualUpdate(*updater);
  const auto staged = host.service->stagedPath();
  ASSERT_FALSE(staged.empty());
  EXPECT_EQ(fs::path(staged).filename(), "keldran_0.6.0_amd64.deb");
  EXPECT_EQ(readFile(staged), "package");
  // For a package, the verified staged file itself is opened, not the download page.
  EXPECT_EQ(opened_, std::vector<std::string>{staged});
  fs::remove_all(fs::path(staged).parent_path());
}

TEST_F(UpdaterSetupTest, QuietCheckOnlyLogsAndNeverDownloadsOrOpens) {
  struct Case {
    const char* name;
    std::function<void(UpdaterSetupTest&)> arrange;
    std::function<std::vector<std::string>(UpdaterSetupTest&)> expectedLines;
  };
  // Quiet checks log nothing when up to date, log available with the hint, and log failures. None
  // of them downloads or opens anything.
  const Case cases[] = {
      {"up_to_date", [](auto& t) { t.offer("0.5.1"); }, [](auto&) { return std::vector<std::string>{}; }},
      {"available", [](auto& t) { t.offer("0.6.0"); },
       [](auto&) {
         return std::vector{line(LogLevel::Info, {{"status", "available"}, {"version", "0.6.0"}, {"hint", kHint}})};
       }},
      {"check_failure", [](auto& t) { t.failManifest(); },
       [](auto& t) {
         return std::vector{line(LogLevel::Error, {{"check", t.manifestFailure()}})};
       }},
  };
  for (const auto& c : cases) {
    logged_.str("");
    c.arrange(*this);
    auto updater = configured();
    runQuietCheck(*updater);
    EXPECT_EQ(logLines(), c.expectedLines(*this)) << c.name;
    EXPECT_TRUE(opened_.empty()) << c.name;
    EXPECT_EQ(host_.service->stagedPath(), "") << c.name;
    manifestStatus_ = 200;
  }
}

TEST_F(UpdaterSetupTest, BackgroundLoopChecksAfterTheFirstDelayThenEveryPeriod) {
  offer("0.6.0");
  auto host = makeHost();
  std::stop_source stop;
  // Three sleeps succeed and the fourth stops the loop, which gives three checks.
  auto clock = std::make_shared<FakeClock>(stop, 3);
  host.clock = clock;
  auto updater = startUpdater(host);
  ASSERT_NE(updater, nullptr);
  runSilentUpdateChecks(*updater, stop.get_token());
  const CheckClock::TimePoint start{};
  ASSERT_EQ(clock->sleeps.size(), 4u);
  // The first check is due 12s after the start, then one every 6h from that first due time. The
  // fourth wake request, at 12s+18h, is where the stop arrives.
  EXPECT_EQ(clock->sleeps[0], start + 12s);
  EXPECT_EQ(clock->sleeps[1], start + 12s + 6h);
  EXPECT_EQ(clock->sleeps[2], start + 12s + 12h);
  EXPECT_EQ(clock->sleeps[3], start + 12s + 18h);
  const auto available = line(LogLevel::Info, {{"status", "available"}, {"version", "0.6.0"}, {"hint", kHint}});
  // Each of the three checks logs available with the hint, as the quiet check does.
  EXPECT_EQ(logLines(), std::vector<std::string>(3, available));
}

TEST(NextCheckTime, DropsAllButOneTickThatFellDueDuringACheck) {
  using TimePoint = CheckClock::TimePoint;
  const TimePoint due{100h};
  // With ticks every 6h after due, the result is the latest tick at or before the check's end, or
  // the first tick if none has passed yet. Ending at due+17h, ticks +6h and +12h have passed, so
  // +12h is returned and +6h is dropped.
  const std::tuple<std::chrono::minutes, std::chrono::minutes> cases[] = {
      {0min, 6h},        // the check ended at once: the next tick
      {5h + 59min, 6h},  // still within the period
      {6h, 6h},          // one tick fell due exactly now: it runs at once
      {6h + 1min, 6h},   // one tick waited
      {17h, 12h},        // two ticks fell due: one runs at once, the other is dropped
      {18h + 1min, 18h},
  };
  for (const auto& [checkTook, expectedOffset] : cases) {
    EXPECT_EQ(nextCheckTime(due, 6h, due + checkTook), due + expectedOffset) << checkTook.count();
  }
}

TEST(ManifestAddress, ComesFromTheEnvironmentWhenSetAndNotEmpty) {
  // An unset or empty variable gives the default address; any other value is returned unchanged.
  const std::pair<const char*, std::string> cases[] = {
      {nullptr, manifest::kDefaultManifestURL},
      {"", manifest::kDefaultManifestURL},
      {"http://127.0.0.1:9/latest.json", "http://127.0.0.1:9/latest.json"},
      {"   ", "   "},  // the provider trims it to nothing and uses its default
  };
  for (const auto& [value, expected] : cases) {
    if (value == nullptr) {
      unsetenv("KELDRAN_UPDATE_MANIFEST");
    } else {
      setenv("KELDRAN_UPDATE_MANIFEST", value, 1);
    }
    EXPECT_EQ(manifestAddressFromEnvironment(), expected);
  }
  unsetenv("KELDRAN_UPDATE_MANIFEST");
  // The built-in default address must use https.
  EXPECT_TRUE(std::string(manifest::kDefaultManifestURL).starts_with("https://"));
}

TEST(LaunchOpener, PassesTheAddressAsTheOnlyArgumentWithoutAShell) {
  const fs::path folder = fs::temp_directory_path() / ("keldran-opener-" + std::to_string(getpid()));
  fs::create_directories(folder);
  const fs::path script = folder / "opener";
  const fs::path record = folder / "arguments";
  // The script writes the argument count and first argument to a .tmp file, then renames it. The
  // record appears whole or not at all, so the test never reads half of it.
  std::ofstream(script) << "#!/bin/sh\nprintf '%s|%s' \"$#\" \"$1\" > '" << record.string() << ".tmp'\nmv '"
                        << record.string() << ".tmp' '" << record.string() << "'\n";
  fs::permissions(script, fs::perms::owner_all);
  // The address holds shell metacharacters. The record must show exactly one argument holding it
  // verbatim, and no file named pwned may appear in the working folder.
  const std::string address = "https://dist.example/download/x.exe?a=1&b=2; touch pwned $(id)";
  ASSERT_TRUE(launchOpener(script.string(), address).ok());
  // launchOpener does not wait for the script, so the test polls for up to about 5 seconds (500 ×
  // 10ms).
  for (int i = 0; i < 500 && !fs::exists(record); ++i) {
    std::this_thread::sleep_for(10ms);
  }
  std::ifstream in(record);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "1|" + address);
  EXPECT_FALSE(fs::exists("pwned"));
  fs::remove_all(folder);
}

TEST(LaunchOpener, AMissingProgramIsAnError) {
  const auto launched = launchOpener("keldran-no-such-opener", "https://dist.example/");
  ASSERT_FALSE(launched.ok());
  // The message is the program name followed by the system's error text.
  EXPECT_EQ(launched.error().message, "keldran-no-such-opener: No such file or directory");
}

// The system opener is looked up on PATH; without it the plain line logger says why.
TEST(OpenBrowser, LogsWhenTheOpenerCannotBeStarted) {
  // PATH is saved, pointed at an empty folder so no opener is found, and restored before the
  // assertions, so a failed check cannot leave it changed.
  const std::string path = std::getenv("PATH") != nullptr ? std::getenv("PATH") : "";
  const fs::path empty = fs::temp_directory_path() / ("keldran-no-opener-" + std::to_string(getpid()));
  fs::create_directories(empty);
  setenv("PATH", empty.c_str(), 1);
  ::testing::internal::CaptureStderr();
  openBrowser("https://dist.example/download/keldra-desktop.exe");
  const auto logged = ::testing::internal::GetCapturedStderr();
  setenv("PATH", path.c_str(), 1);
  fs::remove_all(empty);
  // Expected stderr is one line: a date-time stamp, "updater: open browser:", the opener's name
  // and the lookup error.
  EXPECT_TRUE(std::regex_match(
      logged,
      std::regex(R"(\d{4}/\d{2}/\d{2} \d{2}:\d{2}:\d{2} updater: open browser: [\w-]+: No such file or directory\n)")))
      << logged;
}

}  // namespace
}  // namespace keldran::updater
