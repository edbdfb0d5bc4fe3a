/*
 * Runs the per-test fixture. SetUp makes a fresh TestDatabase and skips the test when that backend
 * is unavailable. Otherwise it starts keldran-server on that database, and startServer opens an
 * ApiClient on the port the server reports. Tests reach the server through api(); stopServer or
 * another startServer call ends it.
 */
#include "support/service_test.h"

#include <signal.h>

namespace keldran::testing {

void ServiceTest::SetUp() {
  database_ = std::make_unique<TestDatabase>();
  // GTEST_SKIP returns from SetUp, so no server starts and the test body does not run.
  if (database_->skipReason()) GTEST_SKIP() << *database_->skipReason();
  startServer(extraArguments());
}

std::vector<std::string> ServiceTest::baseArguments() const {
  // Port 0 lets the server choose a free port, which startServer then learns from
  // waitUntilListening.
  return {"--listen", "127.0.0.1:0", "--database", database_->url(), "--threads", "4"};
}

void ServiceTest::startServer(const std::vector<std::string>& extra) {
  // The client is released before the server, so nothing still points at the old port once the
  // ServerProcess destructor stops that process.
  client_.reset();
  server_.reset();
  std::vector<std::string> arguments = baseArguments();
  arguments.insert(arguments.end(), extra.begin(), extra.end());
  server_ = std::make_unique<ServerProcess>(arguments);
  const auto listening = server_->waitUntilListening();
  // ASSERT_TRUE returns from this function on failure, leaving client_ null and port_ unchanged.
  ASSERT_TRUE(listening) << "keldran-server did not start:\n" << server_->log();
  port_ = *listening;
  client_ = std::make_unique<ApiClient>(port_);
}

int ServiceTest::stopServer() {
  client_.reset();
  return server_->stop(SIGTERM);
}

TestUser ServiceTest::registerUser(const std::string& email, const std::string& password,
                                   const std::string& displayName) {
  const Reply reply =
      api().post("/auth/register", {{"email", email}, {"password", password}, {"display_name", displayName}});
  EXPECT_EQ(reply.status, 201) << reply.body;
  const nlohmann::json body = reply.json();
  // A failed registration still hands back the email and password, but with empty tokens.
  if (reply.status != 201) return TestUser{email, password, "", ""};
  return TestUser{email, password, body["tokens"]["access_token"], body["tokens"]["refresh_token"]};
}

}  // namespace keldran::testing
