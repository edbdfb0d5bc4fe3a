#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <map>

#include "installed_build.h"
#include "local_service/document_gate.h"
#include "local_service/failure_page.h"
#include "local_service/instance_record.h"
#include "local_service/service_paths.h"
#include "temporary_folder.h"
#include "update/platform.h"

namespace keldran::local_service {
namespace {

namespace fs = std::filesystem;
using testing_support::TemporaryFolder;

EnvironmentLookup environmentOf(std::map<std::string, std::string> values) {
  return [values = std::move(values)](std::string_view name) -> std::optional<std::string> {
    auto found = values.find(std::string(name));
    if (found == values.end()) return std::nullopt;
    return found->second;
  };
}

void writeFile(const fs::path& file, const std::string& text, fs::perms permissions) {
  fs::create_directories(file.parent_path());
  std::ofstream(file) << text;
  fs::permissions(file, permissions);
}

fs::perms modeOf(const fs::path& path) { return fs::status(path).permissions() & fs::perms::all; }

TEST(LocalPaths, FollowXdgFoldersAndFallBackToHome) {
  struct Case {
    std::map<std::string, std::string> environment;
    LocalPaths expected;
  };
  const Case cases[] = {
      {{{"HOME", "/home/t"}},
       {"/home/t/.local/share/keldran", "/home/t/.local/share/keldran/journal.db",
        "/home/t/.local/share/keldran/backups", "/home/t/.local/state/keldran/keldran-server.log",
        "/home/t/.cache/keldran"}},
      {{{"HOME", "/home/t"}, {"XDG_DATA_HOME", "/d"}, {"XDG_STATE_HOME", "/s"}, {"XDG_RUNTIME_DIR", "/run/user/1000"}},
       {"/d/keldran", "/d/keldran/journal.db", "/d/keldran/backups", "/s/keldran/keldran-server.log",
        "/run/user/1000/keldran"}},
      // Relative XDG values are not to be used.
      {{{"HOME", "/home/t"}, {"XDG_DATA_HOME", "data"}, {"XDG_RUNTIME_DIR", "run"}, {"XDG_CACHE_HOME", "/c"}},
       {"/home/t/.local/share/keldran", "/home/t/.local/share/keldran/journal.db",
        "/home/t/.local/share/keldran/backups", "/home/t/.local/state/keldran/keldran-server.log", "/c/keldran"}},
  };
  for (const auto& [environment, expected] : cases) {
    auto paths = localPaths(environmentOf(environment));
    ASSERT_TRUE(paths) << paths.error().message;
    EXPECT_EQ(paths.value().dataFolder, expected.dataFolder);
    EXPECT_EQ(paths.value().journal, expected.journal);
    EXPECT_EQ(paths.value().backups, expected.backups);
    EXPECT_EQ(paths.value().logFile, expected.logFile);
    EXPECT_EQ(paths.value().runtimeFolder, expected.runtimeFolder);
  }
  auto homeless = localPaths(environmentOf({{"XDG_DATA_HOME", "/d"}}));
  ASSERT_FALSE(homeless);
  EXPECT_EQ(homeless.error().message, "local service: neither XDG_STATE_HOME nor HOME names an absolute folder");
}

TEST(LocalPaths, PreparedFoldersArePrivateAndAnExistingJournalTightened) {
  TemporaryFolder root;
  auto paths = localPaths(environmentOf({{"HOME", root.path().string()}})).value();
  fs::create_directories(paths.dataFolder);
  fs::permissions(paths.dataFolder, fs::perms::owner_all | fs::perms::group_read | fs::perms::others_read);
  writeFile(paths.journal, "", fs::perms::owner_read | fs::perms::owner_write | fs::perms::others_read);
  ASSERT_TRUE(prepareFolders(paths));
  for (const auto& folder : {paths.dataFolder, paths.backups, paths.logFile.parent_path(), paths.runtimeFolder}) {
    EXPECT_EQ(modeOf(folder), fs::perms::owner_all) << folder;
  }
  EXPECT_EQ(modeOf(paths.journal), fs::perms::owner_read | fs::perms::owner_write);
}

TEST(ServiceProgram, FoundNextToTheDesktopProgramThenInLibKeldran) {
  TemporaryFolder root;
  const auto desktop = root.path() / "bin" / "keldran-desktop";
  const auto beside = root.path() / "bin" / "keldran-server";
  const auto packaged = root.path() / "lib" / "keldran" / "keldran-server";
  EXPECT_EQ(serviceCandidates(desktop), (std::vector<fs::path>{beside, packaged}));

  auto missing = findServiceProgram(desktop);
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error().message, "local service: the journal service program was not found at " + beside.string() +
                                         " or " + packaged.string());

  writeFile(beside, "#!/bin/sh\n", fs::perms::owner_read | fs::perms::owner_write);  // not executable
  writeFile(packaged, "#!/bin/sh\n", fs::perms::owner_all);
  EXPECT_EQ(findServiceProgram(desktop).value(), packaged);
  fs::permissions(beside, fs::perms::owner_all);
  EXPECT_EQ(findServiceProgram(desktop).value(), beside);
}

TEST(ListeningPort, ReadFromTheServiceLine) {
  const std::pair<const char*, std::optional<int>> cases[] = {
      {"2026-01-01T00:00:00Z listening on 127.0.0.1:41234", 41234},
      {"listening on 127.0.0.1:8080 (reset tokens returned directly)", 8080},
      {"listening on localhost:8080", std::nullopt},
      {"listening on 127.0.0.1:0", std::nullopt},
      {"listening on 127.0.0.1:70000", std::nullopt},
      {"listening on 127.0.0.1:", std::nullopt},
      {"cannot start: Address already in use", std::nullopt},
  };
  for (const auto& [line, port] : cases) EXPECT_EQ(listeningPort(line), port) << line;
}

TEST(InstanceRecord, RoundTripsAndRefusesDamagedFiles) {
  const InstanceRecord record{41234, 500, 400};
  auto parsed = parseInstanceRecord(formatInstanceRecord(record));
  ASSERT_TRUE(parsed);
  EXPECT_EQ(parsed->port, 41234);
  EXPECT_EQ(parsed->service, 500);
  EXPECT_EQ(parsed->owner, 400);
  const char* damaged[] = {
      "",
      "{\"port\":41234,\"service\":500}",
      "{\"port\":0,\"service\":500,\"owner\":400}",
      "{\"port\":65536,\"service\":500,\"owner\":400}",
      "{\"port\":\"41234\",\"service\":500,\"owner\":400}",
      "{\"port\":41234,\"service\":-1,\"owner\":400}",
      "{\"port\":41234,\"service\":500,\"owner\":4",
      "[41234,500,400]",
  };
  for (const char* text : damaged) EXPECT_FALSE(parseInstanceRecord(text)) << text;
}

TEST(InstanceRecord, WrittenPrivatelyInOnePiece) {
  TemporaryFolder root;
  const auto file = root.path() / "service.json";
  writeFile(file, "stale", fs::perms::owner_all | fs::perms::others_all);
  ASSERT_TRUE(writeInstanceRecord(file, {8080, 2, 3}));
  EXPECT_EQ(readInstanceRecord(file)->port, 8080);
  EXPECT_EQ(modeOf(file), fs::perms::owner_read | fs::perms::owner_write);
  EXPECT_FALSE(fs::exists(root.path() / "service.json.new"));
}

TEST(FailurePage, ShowsReasonLogAndRetryInBothLanguagesEscaped) {
  auto page = failurePage("port <taken> & \"busy\"", "/home/t/.local/state/keldran/keldran-server.log");
  EXPECT_NE(page.find("port &lt;taken&gt; &amp; &quot;busy&quot;"), std::string::npos);
  EXPECT_EQ(page.find("<taken>"), std::string::npos);
  EXPECT_NE(page.find("<code>/home/t/.local/state/keldran/keldran-server.log</code>"), std::string::npos);
  for (const char* text :
       {"The journal service could not start", "Try again", "Günlük hizmeti başlatılamadı", "Yeniden dene"}) {
    EXPECT_NE(page.find(text), std::string::npos) << text;
  }
}

TEST(DocumentGate, PagesWaitForTheServiceAndShowItsFailure) {
  shell::AssetHandler inner = [](const shell::AssetRequest& request) {
    auto type = request.path.starts_with("/assets/") ? "text/javascript" : "text/html; charset=utf-8";
    return shell::AssetResponse{.status = 200, .headers = {{"Content-Type", type}}, .body = "inner " + request.path};
  };
  int asked = 0;
  ServiceOutcome outcome{
      .apiUrl = std::nullopt, .failure = "local service: it ended (exit status 2)", .logFile = "/l/s.log"};
  auto gated = gateDocuments(inner, [&] {
    ++asked;
    return outcome;
  });

  auto script = gated({.path = "/assets/index.js"});
  EXPECT_EQ(script.body, "inner /assets/index.js");
  EXPECT_EQ(asked, 0);

  auto failed = gated({.path = "/dashboard"});
  EXPECT_EQ(asked, 1);
  EXPECT_EQ(failed.status, 503);
  EXPECT_NE(failed.body.find("<p class=\"reason\">it ended (exit status 2)</p>"), std::string::npos);
  EXPECT_NE(failed.body.find("/l/s.log"), std::string::npos);

  outcome = {.apiUrl = "http://127.0.0.1:4000/api/v1", .failure = "", .logFile = "/l/s.log"};
  auto page = gated({.path = "/dashboard"});
  EXPECT_EQ(page.status, 200);
  EXPECT_EQ(page.body, "inner /dashboard");
}

TEST(InstalledBuild, APackageNamesItsFormatBesideTheProgram) {
  TemporaryFolder root;
  const auto program = root.path() / "usr" / "bin" / "keldran-desktop";
  const auto marker = root.path() / "usr" / "lib" / "keldran" / "package-format";
  const auto running = update::runningOperatingSystem() + "-" + update::runningArchitecture();
  EXPECT_EQ(host::installedBuild(program).key(), running);
  const std::pair<const char*, std::string> cases[] = {
      {"deb\n", running + "-deb"}, {"deb", running + "-deb"}, {"Deb\n", running},
      {"../deb\n", running},       {"\n", running},
  };
  for (const auto& [text, key] : cases) {
    writeFile(marker, text, fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_EQ(host::installedBuild(program).key(), key) << text;
  }
}

}  // namespace
}  // namespace keldran::local_service
