/*
 * Tests the service's start-up and request handling. Options come from parseInvocation with
 * defaults, then the environment, then command-line arguments, each overriding the last. The
 * helpers that turn a listen address into bind addresses and accepted Host names are checked,
 * along with router dispatch and path parameters, query decoding, and problem responses built from
 * validation failures. PostgreSQL URLs are converted to keyword strings and masked for logs.
 * Migration files are chosen per backend and ordered by version.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "app/options.h"
#include "http/message.h"
#include "http/problem.h"
#include "http/router.h"
#include "storage/connection_url.h"
#include "storage/migrations.h"

namespace keldran {
namespace {

using app::parseInvocation;

TEST(OptionsTest, DefaultsEnvironmentAndOptionsInThatOrder) {
  // The third argument is the thread count used when none is given. With no XDG_DATA_HOME, the
  // database path is built under HOME as .local/share/keldran/journal.db.
  const auto defaults = parseInvocation({}, {{"HOME", "/home/ann"}}, 4);
  ASSERT_TRUE(defaults) << defaults.error();
  EXPECT_EQ(defaults->options.listen.host, "localhost");
  EXPECT_EQ(defaults->options.listen.port, 8080);
  EXPECT_EQ(defaults->options.databaseUrl, "sqlite:/home/ann/.local/share/keldran/journal.db");
  EXPECT_EQ(defaults->options.allowedOrigins,
            (std::vector<std::string>{"keldran://localhost", "http://localhost:5173"}));
  EXPECT_EQ(defaults->options.threads, 4u);
  EXPECT_EQ(defaults->options.resetDelivery, http::ResetDelivery::Log);
  EXPECT_FALSE(defaults->options.releasesDir);

  // XDG_DATA_HOME takes the place of HOME/.local/share. Origins are split at commas, and the space
  // after each comma is dropped.
  const std::map<std::string, std::string> environment = {
      {"XDG_DATA_HOME", "/data"},
      {"KELDRAN_LISTEN", "127.0.0.1:9000"},
      {"KELDRAN_ALLOWED_ORIGINS", "https://a.example, https://b.example"},
      {"KELDRAN_THREADS", "3"},
      {"KELDRAN_RESET_DELIVERY", "direct"}};
  const auto fromEnvironment = parseInvocation({}, environment, 4);
  ASSERT_TRUE(fromEnvironment) << fromEnvironment.error();
  EXPECT_EQ(fromEnvironment->options.databaseUrl, "sqlite:/data/keldran/journal.db");
  EXPECT_EQ(fromEnvironment->options.listen.port, 9000);
  EXPECT_EQ(fromEnvironment->options.allowedOrigins,
            (std::vector<std::string>{"https://a.example", "https://b.example"}));
  EXPECT_EQ(fromEnvironment->options.threads, 3u);
  EXPECT_EQ(fromEnvironment->options.resetDelivery, http::ResetDelivery::Direct);

  // Arguments win over the environment and accept both "--name value" and "--name=value". A
  // bracketed IPv6 host loses its brackets. --allow-origin replaces the environment's list instead
  // of adding to it.
  const auto fromOptions = parseInvocation({"--listen", "[::1]:7000", "--allow-origin", "keldran://localhost",
                                            "--threads=2", "--reset-delivery", "log", "--database", "sqlite:/x.db"},
                                           environment, 4);
  ASSERT_TRUE(fromOptions) << fromOptions.error();
  EXPECT_EQ(fromOptions->options.listen.host, "::1");
  EXPECT_EQ(fromOptions->options.listen.port, 7000);
  EXPECT_EQ(fromOptions->options.allowedOrigins, (std::vector<std::string>{"keldran://localhost"}));
  EXPECT_EQ(fromOptions->options.threads, 2u);
  EXPECT_EQ(fromOptions->options.resetDelivery, http::ResetDelivery::Log);
  EXPECT_EQ(fromOptions->options.databaseUrl, "sqlite:/x.db");
}

TEST(OptionsTest, TrustedProxiesAndPoolSizeFromEnvironmentOrOptions) {
  const auto defaults = parseInvocation({}, {}, 4);
  ASSERT_TRUE(defaults);
  EXPECT_TRUE(defaults->options.trustedProxies.empty()) << "no proxy is trusted unless named";
  EXPECT_FALSE(defaults->options.poolSize);

  // Proxies are given as a comma-separated list of address ranges.
  const std::map<std::string, std::string> environment = {{"KELDRAN_TRUSTED_PROXIES", "10.0.0.0/8, fd00::/8"},
                                                          {"KELDRAN_POOL_SIZE", "6"}};
  const auto fromEnvironment = parseInvocation({}, environment, 4);
  ASSERT_TRUE(fromEnvironment) << fromEnvironment.error();
  EXPECT_EQ(fromEnvironment->options.trustedProxies.size(), 2u);
  EXPECT_EQ(fromEnvironment->options.poolSize, 6u);

  const auto fromOptions = parseInvocation({"--trusted-proxy", "192.0.2.7", "--pool-size=3"}, environment, 4);
  ASSERT_TRUE(fromOptions) << fromOptions.error();
  ASSERT_EQ(fromOptions->options.trustedProxies.size(), 1u);
  EXPECT_TRUE(isInRanges("192.0.2.7", fromOptions->options.trustedProxies));
  EXPECT_FALSE(isInRanges("10.1.1.1", fromOptions->options.trustedProxies));
  EXPECT_EQ(fromOptions->options.poolSize, 3u);
}

TEST(OptionsTest, DirectDeliveryAnswersToTheLoopbackNamesOfItsPort) {
  EXPECT_EQ(app::loopbackHostNames({"localhost", 8080}, 8080),
            (std::vector<std::string>{"localhost:8080", "127.0.0.1:8080", "[::1]:8080"}));
  EXPECT_EQ(app::loopbackHostNames({"127.0.0.2", 0}, 4321),
            (std::vector<std::string>{"localhost:4321", "127.0.0.1:4321", "[::1]:4321", "127.0.0.2:4321"}));
  // With port 80, each name is also accepted without a port, since a Host header may leave out the
  // default HTTP port.
  EXPECT_EQ(app::loopbackHostNames({"::1", 80}, 80),
            (std::vector<std::string>{"localhost:80", "localhost", "127.0.0.1:80", "127.0.0.1", "[::1]:80", "[::1]"}));
}

TEST(OptionsTest, LocalhostMeansBothLoopbackAddresses) {
  EXPECT_EQ(app::bindAddresses({"localhost", 8080}), (std::vector<std::string>{"127.0.0.1", "::1"}));
  EXPECT_EQ(app::bindAddresses({"0.0.0.0", 8080}), (std::vector<std::string>{"0.0.0.0"}));
  EXPECT_TRUE(app::isLoopback({"127.0.0.2", 1}));
  EXPECT_TRUE(app::isLoopback({"::1", 1}));
  EXPECT_FALSE(app::isLoopback({"0.0.0.0", 1}));
  EXPECT_FALSE(app::isLoopback({"192.168.1.5", 1}));
}

TEST(OptionsTest, TheTestClockIsReadFromTheEnvironmentAndCheckedAtStart) {
  EXPECT_FALSE(parseInvocation({}, {}, 1)->options.fixedNow) << "the system clock unless fixed";
  const auto fixed = parseInvocation({}, {{"KELDRAN_TEST_NOW", "2026-03-10T12:00:00Z"}}, 1);
  ASSERT_TRUE(fixed) << fixed.error();
  // 2026-03-10T12:00:00Z as milliseconds since the epoch.
  EXPECT_EQ(fixed->options.fixedNow, 1773144000000);
  // Both unreadable text and an impossible calendar date are refused, and the error names the
  // variable.
  for (const char* bad : {"next tuesday", "2026-02-30T00:00:00Z"}) {
    const auto refused = parseInvocation({}, {{"KELDRAN_TEST_NOW", bad}}, 1);
    ASSERT_FALSE(refused) << bad;
    EXPECT_NE(refused.error().find("KELDRAN_TEST_NOW"), std::string::npos) << refused.error();
  }
}

TEST(OptionsTest, HelpAndVersionWinOverEverythingElse) {
  // --help wins even after other options, and --version wins even when KELDRAN_THREADS holds an
  // unreadable value.
  EXPECT_EQ(parseInvocation({"--threads", "1", "--help"}, {}, 1)->action, app::Action::ShowHelp);
  EXPECT_EQ(parseInvocation({"--version"}, {{"KELDRAN_THREADS", "x"}}, 1)->action, app::Action::ShowVersion);
}

TEST(RouterTest, LiteralSegmentsWinAndParametersAreDecoded) {
  http::Router router;
  router.add("GET", "/items/{id}", [](const http::Request&, const http::PathParams& p) {
    return http::Response::json(200, {{"id", p.at("id")}});
  });
  // The literal route is added after the parameter one but still wins for /items/trash.
  router.add("GET", "/items/trash",
             [](const http::Request&, const http::PathParams&) { return http::Response::json(200, "trash"); });
  router.add("DELETE", "/items/{id}",
             [](const http::Request&, const http::PathParams&) { return http::Response::noContent(); });
  const auto get = [&](const std::string& path, const std::string& method = "GET") {
    http::Request request;
    request.method = method;
    request.path = path;
    return router.dispatch(request);
  };
  EXPECT_EQ(get("/items/trash").body, "\"trash\"");
  EXPECT_EQ(get("/items/a%20b").body, R"({"id":"a b"})");
  // A path that matches under another method gives 405. Its Allow header lists that path's methods
  // in the order they were added.
  const http::Response wrongMethod = get("/items/x", "PATCH");
  EXPECT_EQ(wrongMethod.status, 405);
  EXPECT_NE(std::find(wrongMethod.headers.begin(), wrongMethod.headers.end(),
                      std::pair<std::string, std::string>("Allow", "GET, DELETE")),
            wrongMethod.headers.end());
  // A path with too few or too many segments matches no route and throws.
  EXPECT_THROW(get("/items"), http::ApiError);
  EXPECT_THROW(get("/items/x/y"), http::ApiError);
  EXPECT_THROW(get("/items/%zz"), http::ApiError) << "a broken escape matches nothing";
  EXPECT_THROW(get("/items/%E2%82"), http::ApiError) << "nor does a value that is not UTF-8";
  EXPECT_THROW(get("/items/x%00y"), http::ApiError) << "nor one with control bytes";
}

TEST(RequestTest, QueryValuesArePercentDecoded) {
  http::Request request;
  // In a query, '+' decodes to a space and %2B to a literal '+'. A key without '=' has an empty
  // value, while a broken escape such as %4 leaves the value absent rather than throwing.
  request.query = "limit=20&cursor=a%2Bb%3D&q=two+words&flag&x=%4";
  EXPECT_EQ(request.queryValue("limit"), "20");
  EXPECT_EQ(request.queryValue("cursor"), "a+b=");
  EXPECT_EQ(request.queryValue("q"), "two words");
  EXPECT_EQ(request.queryValue("flag"), "");
  EXPECT_FALSE(request.queryValue("x"));
  EXPECT_FALSE(request.queryValue("missing"));
}

TEST(ProblemTest, ValidationProblemsNameTheFirstField) {
  const http::Response response =
      http::problemResponse(http::validationFailed({{"legs[1].price", "must be a number greater than 0"}, {"b", "c"}}));
  EXPECT_EQ(response.status, 422);
  const auto body = nlohmann::json::parse(response.body);
  EXPECT_EQ(body["detail"], "legs[1].price must be a number greater than 0");
  EXPECT_EQ(body["errors"].size(), 2u);
  EXPECT_EQ(body["title"], "Unprocessable Entity");
}

TEST(ProblemTest, RefusedInputTakesTheStatusOfItsWorstKindAndNamesItsFirstProblem) {
  const struct {
    bool wrongType;
    bool notFound;
    int status;
    std::string detail;
    std::size_t listed;
  } cases[] = {
      {true, true, 400, "legs[0].price must be a number written as text", 0},
      {false, true, 404, "legs[1].id is not a leg of this trade", 0},
      {false, false, 422, "symbol is required", 2},
  };
  for (const auto& c : cases) {
    // The status follows the worst kind of problem present: a wrong type gives 400, then not found
    // 404, then plain invalid input 422. The detail names the first problem of that kind, not the
    // first recorded. Only 422 lists the errors.
    Problems problems;
    problems.invalid("symbol", "is required");
    if (c.notFound) problems.notFound("legs[1].id", "is not a leg of this trade");
    problems.invalid("exchange", "is required");
    if (c.wrongType) problems.wrongType("legs[0].price", "must be a number written as text");
    const auto body = nlohmann::json::parse(http::problemResponse(http::refused(problems.take())).body);
    EXPECT_EQ(body["status"], c.status);
    EXPECT_EQ(body["detail"], c.detail);
    EXPECT_EQ(body.value("errors", nlohmann::json::array()).size(), c.listed) << c.detail;
    EXPECT_FALSE(problems.any()) << "taking the problems leaves none behind";
  }
}

TEST(ConnectionUrlTest, PostgresqlUrlsBecomeKeywordStrings) {
  // A URL becomes a libpq keyword string with each value in single quotes. The password is
  // percent-decoded and its quote escaped with a backslash. Brackets leave the IPv6 host, query
  // parameters follow as keywords, and a missing port or user is left out.
  EXPECT_EQ(storage::postgresqlConnectString("postgresql://keldran:pw@127.0.0.1:5432/journal"),
            "host='127.0.0.1' port='5432' dbname='journal' user='keldran' password='pw'");
  EXPECT_EQ(storage::postgresqlConnectString("postgres://u:p%40ss%27w@[::1]:6000/db?sslmode=require"),
            "host='::1' port='6000' dbname='db' user='u' password='p@ss\\'w' sslmode='require'");
  EXPECT_EQ(storage::postgresqlConnectString("postgresql://localhost/db"), "host='localhost' dbname='db'");
  // A broken escape yields an empty result instead of a string.
  EXPECT_FALSE(storage::postgresqlConnectString("postgresql://u:%zz@h/db"));
  // Only the password is masked, and a text without one comes back unchanged.
  EXPECT_EQ(storage::withoutPassword("postgresql://keldran:secret@h:1/db"), "postgresql://keldran:***@h:1/db");
  EXPECT_EQ(storage::withoutPassword("sqlite:/x.db"), "sqlite:/x.db");
}

TEST(MigrationsTest, FilesArePickedPerBackendInVersionOrder) {
  // The number before the first '_' is the version. A ".postgresql.sql" or ".sqlite.sql" file
  // serves one backend only, and files are sorted by version whatever order they arrive in.
  const std::vector<storage::MigrationFile> files = {
      {"002_more.postgresql.sql", "CREATE TABLE p (a {{DECIMAL}});"},
      {"001_base.sql", "-- comment\nCREATE TABLE a (\n  x {{DECIMAL}}\n);\n\nCREATE INDEX i ON a (x);\n"},
      {"002_more.sqlite.sql", "CREATE TABLE s (a {{DECIMAL}});"},
      {"003_sums.sql", "INSERT INTO t SELECT {{DECIMAL_SUM}}(a), {{DECIMAL_SUM}}(b) FROM a;"},
  };
  const auto sqlite = storage::migrationsFor(storage::Backend::Sqlite, files);
  ASSERT_EQ(sqlite.size(), 3u);
  EXPECT_EQ(sqlite[0].version, 1);
  // Comment lines are dropped and the text is split into statements, each ending in ";\n".
  // {{DECIMAL}} becomes TEXT for SQLite and NUMERIC for PostgreSQL, and {{DECIMAL_SUM}} becomes
  // decimal_sum or SUM.
  EXPECT_EQ(sqlite[0].statements,
            (std::vector<std::string>{"CREATE TABLE a (\n  x TEXT\n);\n", "CREATE INDEX i ON a (x);\n"}));
  EXPECT_EQ(sqlite[1].statements, (std::vector<std::string>{"CREATE TABLE s (a TEXT);\n"}));
  EXPECT_EQ(sqlite[2].statements,
            (std::vector<std::string>{"INSERT INTO t SELECT decimal_sum(a), decimal_sum(b) FROM a;\n"}));
  const auto postgresql = storage::migrationsFor(storage::Backend::Postgresql, files);
  ASSERT_EQ(postgresql.size(), 3u);
  EXPECT_EQ(postgresql[1].statements, (std::vector<std::string>{"CREATE TABLE p (a NUMERIC);\n"}));
  EXPECT_EQ(postgresql[2].statements, (std::vector<std::string>{"INSERT INTO t SELECT SUM(a), SUM(b) FROM a;\n"}));

  // A name without a numeric version, and two files giving the same backend one version, both
  // throw std::invalid_argument.
  EXPECT_THROW(storage::migrationsFor(storage::Backend::Sqlite, {{"x_base.sql", ""}}), std::invalid_argument);
  EXPECT_THROW(storage::migrationsFor(storage::Backend::Sqlite, {{"001_a.sql", ""}, {"001_b.sqlite.sql", ""}}),
               std::invalid_argument);
}

TEST(MigrationsTest, EmbeddedMigrationsAreConsistentForBothBackends) {
  for (auto backend : {storage::Backend::Sqlite, storage::Backend::Postgresql}) {
    const auto migrations = storage::migrationsFor(backend, storage::embeddedMigrationFiles());
    ASSERT_FALSE(migrations.empty());
    for (std::size_t i = 0; i < migrations.size(); ++i) {
      // The migrations built into the program must number 1, 2, 3 and so on, each with at least
      // one statement, for both backends.
      EXPECT_EQ(migrations[i].version, static_cast<long long>(i + 1)) << "versions have no gaps";
      EXPECT_FALSE(migrations[i].statements.empty()) << migrations[i].name;
    }
  }
}

}  // namespace
}  // namespace keldran
