/*
 * Drives a real UpdateService end to end against a local HTTP server. The fixture serves a
 * changeable manifest at /update/latest.json, published files under /files/, and a /held/file
 * route that blocks at a Gate. Each test edits the manifest or files under mutex_ and initialises
 * a service with a fresh temporary root_. It then checks, downloads, and inspects the error text,
 * the staged path, and what remains in root_. The cases cover initialisation order, provider
 * fallback and error wording, digest and download failures, archive unpacking, overlapping
 * downloads, and removal of earlier staging folders.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <thread>

#include <nlohmann/json.hpp>

#include "archive_fixture.h"
#include "manifest/provider.h"
#include "test_files.h"
#include "test_server.h"
#include "update/platform.h"
#include "update/sha256.h"
#include "update/update_service.h"

namespace keldran::update {
namespace {

namespace fs = std::filesystem;
using common::Status;
using nlohmann::json;
using testing::hexDigest;
using testing::namesIn;
using testing::readFile;
using testing_support::Gate;
using testing_support::TestServer;

// A distribution host with a manifest and release files the test publishes, and a real
// update service with the manifest provider pointed at it.
class UpdateServiceTest : public ::testing::Test {
 protected:
  // Members are initialised in declaration order, and server_ is declared after mutex_, manifest_,
  // files_ and held_. So those all exist before the handlers can run, and server_ is destroyed
  // before them.
  UpdateServiceTest()
      : server_([this](httplib::Server& server) {
          server.Get("/update/latest.json", [this](const httplib::Request&, httplib::Response& res) {
            std::lock_guard lock(mutex_);
            res.set_content(manifest_, "application/json");
          });
          // The regex capture is the key into files_. An unknown name answers 404, which the
          // failed-download test relies on.
          server.Get(R"(/files/(.+))", [this](const httplib::Request& req, httplib::Response& res) {
            std::lock_guard lock(mutex_);
            const auto found = files_.find(req.matches[1]);
            if (found == files_.end()) {
              res.status = 404;
              return;
            }
            res.set_content(found->second, "application/octet-stream");
          });
          // The handler reports its arrival, then blocks until the test opens the gate or the
          // Gate's ten-second limit passes. This keeps a download in flight for as long as the
          // test needs.
          server.Get("/held/file", [this](const httplib::Request&, httplib::Response& res) {
            held_.arrive();
            held_.waitUntilOpen();
            res.set_content("held", "application/octet-stream");
          });
        }) {}

  // mkdtemp rewrites the XXXXXX in place, so pattern then holds the new folder's path. Each test
  // gets its own empty root_.
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "keldran-service-test-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    root_ = pattern;
  }
  void TearDown() override {
    // Opening the gate first releases any handler still waiting, so the server thread can finish
    // when server_ is stopped.
    held_.open();
    fs::remove_all(root_);
  }

  // Pointing the provider at a path the server does not serve gives a provider whose check fails
  // with 404.
  std::shared_ptr<const UpdateProvider> provider(const std::string& manifestPath = "/update/latest.json") {
    return manifest::New({server_.url(manifestPath), nullptr});
  }

  // The running version is 0.5.1, so an offered v0.6.0 counts as newer. The provider list holds
  // only the fixture's provider.
  UpdateServiceConfig config() { return {"0.5.1", {provider()}, "", "", root_}; }

  // Offers version 0.6.0 for this system with a file at `path` and the given digest.
  void offer(const std::string& path, const std::string& sha256) {
    // The platform key joins the running operating system and architecture with a dash. The check
    // test expects these same two values back in the offered artifact.
    const std::string key = runningOperatingSystem() + "-" + runningArchitecture();
    std::lock_guard lock(mutex_);
    manifest_ =
        json{{"version", "v0.6.0"}, {"platforms", {{key, {{"url", server_.url(path)}, {"sha256", sha256}}}}}}.dump();
  }

  // An empty sha256 means the true digest of bytes is offered. Passing a digest lets a test offer
  // a mismatching one.
  void publish(const std::string& name, const std::string& bytes, std::string sha256 = {}) {
    {
      std::lock_guard lock(mutex_);
      files_[name] = bytes;
    }
    offer("/files/" + name, sha256.empty() ? hexDigest(bytes) : sha256);
  }

  void offerCurrentVersion() {
    std::lock_guard lock(mutex_);
    // This is the configured running version, so the check finds nothing newer to offer.
    manifest_ = R"({"version":"0.5.1"})";
  }

  // Initialises, checks and downloads; the check must offer a release.
  Status checkAndDownload(UpdateService& service) {
    // EXPECT is used instead of ASSERT because gtest's ASSERT macros need a void function. The
    // download is attempted either way, so its own error is what the caller sees.
    const auto checked = service.check({});
    EXPECT_TRUE(checked.ok() && checked.value().has_value());
    return service.downloadAndInstall({});
  }

  std::mutex mutex_;
  std::string manifest_ = "{}";
  std::map<std::string, std::string> files_;
  Gate held_;
  TestServer server_;
  fs::path root_;
};

// Both operations are refused before initialise. An empty version and an empty provider list are
// each rejected, and a second successful initialise is refused.
TEST_F(UpdateServiceTest, InitialiseNeedsAVersionAndHappensOnce) {
  UpdateService service;
  EXPECT_EQ(service.check({}).error().message, "updater: not initialised");
  EXPECT_EQ(service.downloadAndInstall({}).error().message, "updater: not initialised");
  auto empty = config();
  empty.version = "";
  EXPECT_EQ(service.initialise(empty).error().message, "updater: the running version is required");
  auto none = config();
  none.providers.clear();
  EXPECT_FALSE(service.initialise(none).ok());
  ASSERT_TRUE(service.initialise(config()).ok());
  EXPECT_EQ(service.initialise(config()).error().message, "updater: already initialised");
}

// The first provider gets 404 and the second offers v0.6.0, so the result comes from the second.
// The reported version has lost its leading v.
TEST_F(UpdateServiceTest, CheckTakesTheFirstReleaseOfferedByTheProvidersInOrder) {
  publish("keldran.bin", "release bytes");
  UpdateService service;
  auto cfg = config();
  cfg.providers = {provider("/missing.json"), provider()};
  ASSERT_TRUE(service.initialise(cfg).ok());
  const auto checked = service.check({});
  ASSERT_TRUE(checked.ok()) << checked.error().message;
  ASSERT_TRUE(checked.value().has_value());
  EXPECT_EQ(checked.value()->version, "0.6.0");
  EXPECT_EQ(checked.value()->providerName, "manifest");
  EXPECT_EQ(checked.value()->artifact.platform, runningOperatingSystem());
  EXPECT_EQ(checked.value()->artifact.architecture, runningArchitecture());
}

// With a single failing provider, the error message wraps the provider's own message, and the same
// text stays reachable as the cause.
TEST_F(UpdateServiceTest, CheckFailsOnlyWhenEveryProviderFailsAndNamesIt) {
  UpdateService service;
  auto cfg = config();
  cfg.providers = {provider("/missing.json")};
  ASSERT_TRUE(service.initialise(cfg).ok());
  const auto checked = service.check({});
  ASSERT_FALSE(checked.ok());
  const std::string providerMessage = "manifest: GET " + server_.url("/missing.json") + ": 404 Not Found";
  EXPECT_EQ(checked.error().message, "updater: check: provider manifest: " + providerMessage);
  ASSERT_NE(checked.error().cause, nullptr);
  EXPECT_EQ(checked.error().cause->message, providerMessage);
}

TEST_F(UpdateServiceTest, CurrentVersionLeavesNothingToDownload) {
  offerCurrentVersion();
  UpdateService service;
  ASSERT_TRUE(service.initialise(config()).ok());
  const auto checked = service.check({});
  ASSERT_TRUE(checked.ok());
  EXPECT_FALSE(checked.value().has_value());
  EXPECT_EQ(service.downloadAndInstall({}).error().message, "updater: no pending release to download");
  EXPECT_EQ(service.stagedPath(), "");
}

// The staged file lies in a folder directly under root_, which the two parent_path steps confirm.
TEST_F(UpdateServiceTest, StagesAVerifiedFileUnderItsArtifactName) {
  const std::string bytes(100000, 'k');
  publish("keldran-0.6.0.bin", bytes);
  UpdateService service;
  ASSERT_TRUE(service.initialise(config()).ok());
  const auto status = checkAndDownload(service);
  ASSERT_TRUE(status.ok()) << status.error().message;
  const fs::path staged = service.stagedPath();
  EXPECT_EQ(staged.filename(), "keldran-0.6.0.bin");
  EXPECT_EQ(staged.parent_path().parent_path(), root_);
  EXPECT_EQ(readFile(staged), bytes);
}

// The server sends "tampered bytes" but the manifest promises the digest of "genuine bytes". The
// download must therefore be refused and nothing left in root_.
TEST_F(UpdateServiceTest, ADigestMismatchLeavesNothingStaged) {
  publish("keldran.bin", "tampered bytes", hexDigest("genuine bytes"));
  UpdateService service;
  ASSERT_TRUE(service.initialise(config()).ok());
  const auto status = checkAndDownload(service);
  ASSERT_FALSE(status.ok());
  EXPECT_TRUE(status.error().message.starts_with("updater: sha256 mismatch: expected " + hexDigest("genuine bytes")))
      << status.error().message;
  EXPECT_EQ(service.stagedPath(), "");
  EXPECT_TRUE(namesIn(root_).empty());
}

// Only the manifest is set; files_ has no gone.bin, so the download gets a 404.
TEST_F(UpdateServiceTest, AFailedDownloadLeavesNothingStaged) {
  offer("/files/gone.bin", hexDigest("x"));
  UpdateService service;
  ASSERT_TRUE(service.initialise(config()).ok());
  const auto status = checkAndDownload(service);
  ASSERT_FALSE(status.ok());
  const std::string cause = "manifest: download " + server_.url("/files/gone.bin") + ": 404 Not Found";
  EXPECT_EQ(status.error().message, "updater: download: " + cause);
  EXPECT_EQ(status.error().cause->message, cause);
  EXPECT_TRUE(namesIn(root_).empty());
}

// Each archive holds one top-level folder, "keldran". After unpacking, the archive is gone and
// that folder is the only entry in the staging folder.
TEST_F(UpdateServiceTest, ArchivesAreReplacedByTheirSingleTopLevelEntry) {
  const std::pair<const char*, ArchiveKind> cases[] = {{"keldran-linux.zip", ArchiveKind::kZip},
                                                       {"keldran-linux.tar.gz", ArchiveKind::kTarGzip}};
  for (const auto& [name, kind] : cases) {
    publish(name, testing::makeArchive(kind, {testing::file("keldran/keldran-desktop", "program"),
                                              testing::file("keldran/VERSION", "0.6.0")}));
    UpdateService service;
    ASSERT_TRUE(service.initialise(config()).ok());
    const auto status = checkAndDownload(service);
    ASSERT_TRUE(status.ok()) << status.error().message;
    const fs::path staged = service.stagedPath();
    EXPECT_EQ(staged.filename(), "keldran") << name;
    EXPECT_EQ(namesIn(staged.parent_path()), std::set<std::string>{"keldran"}) << name;
    EXPECT_EQ(readFile(staged / "keldran-desktop"), "program") << name;
    fs::remove_all(staged.parent_path());
  }
}

// Three archives are refused: one with two top-level entries, one with a member whose name climbs
// out with "..", and one with a symlink whose target climbs out. The last check confirms nothing
// was written beside root_.
TEST_F(UpdateServiceTest, UnusableArchivesFailAndLeaveNothingStaged) {
  const std::vector<testing::Member> cases[] = {
      {testing::file("keldran-desktop", "program"), testing::file("README", "two entries")},
      {testing::file("keldran/ok", "1"), testing::file("../../escaped", "x")},
      {testing::directory("keldran/"), testing::symlink("keldran/etc", "../../../../etc")},
  };
  for (const auto& members : cases) {
    publish("release.tgz", testing::makeArchive(ArchiveKind::kTarGzip, members));
    UpdateService service;
    ASSERT_TRUE(service.initialise(config()).ok());
    const auto status = checkAndDownload(service);
    ASSERT_FALSE(status.ok());
    EXPECT_TRUE(status.error().message.starts_with("updater: unpack: ")) << status.error().message;
    EXPECT_EQ(service.stagedPath(), "");
    EXPECT_TRUE(namesIn(root_).empty());
    EXPECT_FALSE(fs::exists(root_.parent_path() / "escaped"));
  }
}

// The first download blocks inside the /held/file handler, and waitForArrival proves it is in
// flight before the second call. The second call must fail at once, and the gate opens only after
// it returns.
TEST_F(UpdateServiceTest, ASecondDownloadWhileOneRunsFailsAtOnce) {
  offer("/held/file", hexDigest("held"));
  UpdateService service;
  ASSERT_TRUE(service.initialise(config()).ok());
  ASSERT_TRUE(service.check({}).ok());
  Status first;
  std::thread running([&] { first = service.downloadAndInstall({}); });
  ASSERT_TRUE(held_.waitForArrival());
  const auto second = service.downloadAndInstall({});
  held_.open();
  running.join();
  ASSERT_FALSE(second.ok());
  EXPECT_EQ(second.error().message, "updater: a download is already in progress");
  ASSERT_TRUE(first.ok()) << first.error().message;
  EXPECT_EQ(readFile(service.stagedPath()), "held");
}

// A failed second download still removes the first staging folder, leaving root_ empty. The third,
// successful download leaves exactly one entry.
TEST_F(UpdateServiceTest, TheNextDownloadDiscardsThePreviousStagingFolder) {
  publish("keldran.bin", "first build");
  UpdateService service;
  ASSERT_TRUE(service.initialise(config()).ok());
  ASSERT_TRUE(checkAndDownload(service).ok());
  const fs::path firstFolder = fs::path(service.stagedPath()).parent_path();

  publish("keldran.bin", "second build", hexDigest("not the second build"));
  ASSERT_FALSE(checkAndDownload(service).ok());
  EXPECT_FALSE(fs::exists(firstFolder));
  EXPECT_TRUE(namesIn(root_).empty());

  publish("keldran.bin", "third build");
  ASSERT_TRUE(checkAndDownload(service).ok());
  EXPECT_EQ(readFile(service.stagedPath()), "third build");
  EXPECT_EQ(namesIn(root_).size(), 1u);
}

}  // namespace
}  // namespace keldran::update
