#include <signal.h>
#include <soci/soci.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "support/service_test.h"

namespace keldran::testing {
namespace {

using ServerLifecycleTest = ServiceTest;

TEST_F(ServerLifecycleTest, HealthAnswersJsonWithoutAToken) {
  const Reply reply = api().get("/health");
  EXPECT_EQ(reply.status, 200);
  EXPECT_EQ(reply.json()["status"], "ok");
  EXPECT_EQ(reply.header("Content-Type").value_or(""), "application/json; charset=utf-8");
}

TEST_F(ServerLifecycleTest, HelpAndVersionPrintAndExitCleanly) {
  ServerProcess help({"--help"});
  EXPECT_EQ(help.waitForExit(), 0);
  EXPECT_NE(help.log().find("--reset-delivery"), std::string::npos);
  ServerProcess version({"--version"});
  EXPECT_EQ(version.waitForExit(), 0);
  EXPECT_NE(version.log().find("keldran-server 0.5.1"), std::string::npos);
}

TEST_F(ServerLifecycleTest, RefusesToStartWithExitStatus2AndSaysWhy) {
  const std::string db = database().url();
  const struct {
    std::vector<std::string> arguments;
    std::map<std::string, std::string> environment;
    std::string message;
  } cases[] = {
      {{"--frobnicate"}, {}, "unknown option \"--frobnicate\""},
      {{"--listen", "localhost"}, {}, "--listen: expected HOST:PORT"},
      {{"--listen", "127.0.0.1:70000"}, {}, "--listen: expected HOST:PORT"},
      {{"--threads", "0", "--database", db}, {}, "--threads: expected a number from 1 to 256"},
      {{"--database", db}, {{"KELDRAN_THREADS", "many"}}, "--threads: expected a number"},
      {{"--reset-delivery", "email", "--database", db}, {}, "--reset-delivery: expected log or direct"},
      {{"--listen", "0.0.0.0:0", "--reset-delivery", "direct", "--database", db}, {}, "needs a loopback"},
      {{"--releases", "/nonexistent/releases", "--database", db}, {}, "is not a folder"},
      {{"--database", db}, {{"KELDRAN_RELEASES_DIR", "/nonexistent/releases"}}, "is not a folder"},
      {{"--trusted-proxy", "proxy.local", "--database", db}, {}, "--trusted-proxy: expected an IP address or range"},
      {{"--database", db}, {{"KELDRAN_TRUSTED_PROXIES", "10.0.0.0/8, 10.0.0.0/99"}}, "got \"10.0.0.0/99\""},
      {{"--pool-size", "0", "--database", db}, {}, "--pool-size: expected a number from 1 to 1000"},
      {{"--listen", "127.0.0.1:0", "--database", "mysql://x"}, {}, "unsupported database URL"},
      {{"--listen", "127.0.0.1:0", "--database", "postgresql://keldran:secret-pw@127.0.0.1:1/none"},
       {},
       "cannot use the database"},
      {{"--listen", "127.0.0.1:0", "--database", "sqlite:/proc/keldran/journal.db"}, {}, "cannot use the database"},
      {{"--listen", "no-such-host.invalid:0", "--database", db}, {}, "cannot listen on"},
  };
  for (const auto& c : cases) {
    ServerProcess process(c.arguments, c.environment);
    EXPECT_EQ(process.waitForExit(), 2) << c.message;
    EXPECT_NE(process.log().find(c.message), std::string::npos) << process.log();
    EXPECT_EQ(process.log().find("secret-pw"), std::string::npos) << "a password reached the log";
  }
}

TEST_F(ServerLifecycleTest, RefusesAPortInUse) {
  ServerProcess second({"--listen", "127.0.0.1:" + std::to_string(port()), "--database", database().url()});
  EXPECT_EQ(second.waitForExit(), 2);
  EXPECT_NE(second.log().find("cannot listen on 127.0.0.1 port " + std::to_string(port())), std::string::npos)
      << second.log();
  EXPECT_EQ(api().get("/health").status, 200) << "the first server must keep serving";
}

TEST_F(ServerLifecycleTest, RefusesADatabaseOfANewerSchema) {
  ASSERT_EQ(stopServer(), 0);
  {
    auto session = database().connect();
    *session << "INSERT INTO schema_migrations (version, name, applied_at) VALUES (999, '999_future.sql', 0)";
  }
  ServerProcess process(baseArguments());
  EXPECT_EQ(process.waitForExit(), 2);
  EXPECT_NE(process.log().find("schema version 999, newer than this keldran-server knows"), std::string::npos)
      << process.log();
}

TEST_F(ServerLifecycleTest, StartingAgainAppliesNoMigrationTwice) {
  const long long applied = database().scalar("SELECT COUNT(*) FROM schema_migrations");
  EXPECT_GE(applied, 1);
  startServer({});
  EXPECT_EQ(database().scalar("SELECT COUNT(*) FROM schema_migrations"), applied);
}

TEST_F(ServerLifecycleTest, ASqliteJournalIsTheOwnersAlone) {
  if (database().isPostgresql()) GTEST_SKIP() << "the files of a PostgreSQL server are its own";
  TempDir home;
  const std::filesystem::path file = std::filesystem::path(home.path()) / "keldran" / "data" / "journal.db";
  startServer({"--database", "sqlite:" + file.string()});
  registerUser("ann@example.com");
  using std::filesystem::perms;
  const auto permissionsOf = [](const std::filesystem::path& path) {
    return std::filesystem::status(path).permissions() & perms::all;
  };
  EXPECT_EQ(permissionsOf(file.parent_path()), perms::owner_all);
  EXPECT_EQ(permissionsOf(file.parent_path().parent_path()), perms::owner_all);
  for (const std::string suffix : {"", "-wal", "-shm"})
    EXPECT_EQ(permissionsOf(file.string() + suffix), perms::owner_read | perms::owner_write) << suffix;
}

TEST_F(ServerLifecycleTest, AJournalOpenToOthersIsTightenedAtStart) {
  if (database().isPostgresql()) GTEST_SKIP() << "the files of a PostgreSQL server are its own";
  TempDir home;
  const std::filesystem::path file = std::filesystem::path(home.path()) / "journal.db";
  startServer({"--database", "sqlite:" + file.string()});
  const TestUser ann = registerUser("ann@example.com");
  ASSERT_EQ(stopServer(), 0);
  using std::filesystem::perms;
  const perms openToAll = perms::owner_read | perms::owner_write | perms::group_read | perms::others_read;
  std::filesystem::permissions(file, openToAll);
  std::ofstream(file.string() + "-wal").close();  // an empty log, as a copied journal may bring
  std::filesystem::permissions(file.string() + "-wal", openToAll);

  startServer({"--database", "sqlite:" + file.string()});
  EXPECT_EQ(api().get("/auth/me", ann.accessToken).status, 200);
  for (const std::string suffix : {"", "-wal", "-shm"})
    EXPECT_EQ(std::filesystem::status(file.string() + suffix).permissions() & perms::all,
              perms::owner_read | perms::owner_write)
        << suffix;
  EXPECT_NE(server().log().find("the journal file " + file.string() + " was open to other users (0644)"),
            std::string::npos)
      << server().log();
}

TEST_F(ServerLifecycleTest, EveryLogLineKeepsTheOneLineFormat) {
  // A second start meets tables that exist: PostgreSQL says so in notices.
  startServer({});
  registerUser("ann@example.com");
  ASSERT_EQ(stopServer(), 0);
  std::istringstream lines(server().log());
  for (std::string line; std::getline(lines, line);)
    EXPECT_TRUE(line.size() > 25 && line.compare(0, 2, "20") == 0 && line[23] == 'Z') << line;
}

TEST_F(ServerLifecycleTest, RestartKeepsAccountsAndSettings) {
  const TestUser ann = registerUser("ann@example.com");
  ASSERT_EQ(api()
                .patch("/settings", {{"timezone", "Europe/Istanbul"}, {"starting_capital", "2500.75"}}, ann.accessToken)
                .status,
            200);
  ASSERT_EQ(api().post("/tags", {{"name", "Breakout retest"}}, ann.accessToken).status, 201);
  ASSERT_EQ(stopServer(), 0);
  startServer({});

  const Reply settings = api().get("/settings", ann.accessToken);
  ASSERT_EQ(settings.status, 200) << "the session outlives a restart";
  EXPECT_EQ(settings.json()["timezone"], "Europe/Istanbul");
  EXPECT_EQ(settings.json()["starting_capital"], "2500.75");
  EXPECT_EQ(api().get("/tags", ann.accessToken).json()[0]["name"], "Breakout retest");
  EXPECT_EQ(api().post("/auth/login", {{"email", ann.email}, {"password", ann.password}}).status, 200);
}

TEST_F(ServerLifecycleTest, RecoversWhenPostgresqlDropsItsConnections) {
  if (!database().isPostgresql()) GTEST_SKIP() << "a PostgreSQL server restart has no SQLite counterpart";
  const TestUser ann = registerUser("ann@example.com");
  {
    auto session = database().connect();
    long long dropped = 0;
    *session << "SELECT COUNT(pg_terminate_backend(pid)) FROM pg_stat_activity"
                " WHERE datname = current_database() AND pid <> pg_backend_pid()",
        soci::into(dropped);
    ASSERT_GE(dropped, 1);
  }
  for (int i = 0; i < 6; ++i) EXPECT_EQ(api().get("/settings", ann.accessToken).status, 200) << i;
  EXPECT_EQ(api().patch("/settings", {{"monthly_goal_percent", "4"}}, ann.accessToken).status, 200);
  EXPECT_EQ(api().get("/settings", ann.accessToken).json()["monthly_goal_percent"], "4");
}

TEST_F(ServerLifecycleTest, SigtermLetsARequestInFlightFinish) {
  // Registration hashes a password (well over 50 ms), so the signal lands while it runs.
  // The connection is opened first, so only sending the request races the signal.
  ApiClient client(port());
  ASSERT_EQ(client.get("/health").status, 200);
  Reply inFlight;
  std::thread request([&] {
    inFlight = client.post("/auth/register",
                           {{"email", "late@example.com"}, {"password", "password123"}, {"display_name", "Late"}});
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(40));
  const int status = server().stop(SIGTERM);
  request.join();
  EXPECT_EQ(status, 0);
  EXPECT_EQ(inFlight.status, 201) << server().log();
  EXPECT_NE(server().log().find("received SIGTERM, shutting down"), std::string::npos);
  EXPECT_EQ(database().scalar("SELECT COUNT(*) FROM users WHERE email = 'late@example.com'"), 1);
}

TEST_F(ServerLifecycleTest, SigintStopsCleanlyAndLogsOneLinePerRequest) {
  api().get("/health");
  api().get("/nowhere?secret=1");
  EXPECT_EQ(server().stop(SIGINT), 0);
  const std::string log = server().log();
  EXPECT_NE(log.find("GET /api/v1/health 200 "), std::string::npos) << log;
  EXPECT_NE(log.find("GET /api/v1/nowhere 404 "), std::string::npos) << "the query stays out of the log:\n" << log;
  EXPECT_EQ(log.find("secret"), std::string::npos);
  EXPECT_NE(log.find("stopped"), std::string::npos);
}

}  // namespace
}  // namespace keldran::testing
