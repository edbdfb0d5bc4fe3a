#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "support/api_client.h"
#include "support/server_process.h"
#include "support/test_database.h"

namespace keldran::testing {

struct TestUser {
  std::string email;
  std::string password;
  std::string accessToken;
  std::string refreshToken;
};

// A fresh database and a running keldran-server on it for each test. The suite
// runs once per backend (see TestDatabase); PostgreSQL cases are skipped when no
// server URL is given.
//
//   TEST_F(ServiceTest, Something) {
//     const TestUser ann = registerUser("ann@example.com");
//     EXPECT_EQ(api().get("/settings", ann.accessToken).status, 200);
//   }
class ServiceTest : public ::testing::Test {
 protected:
  void SetUp() override;

  // Arguments beyond --listen and --database for the server SetUp starts.
  virtual std::vector<std::string> extraArguments() const { return {"--reset-delivery", "direct"}; }

  // Starts (another) server on this test's database; the previous one stops first.
  void startServer(const std::vector<std::string>& extra);
  // Stops the server with SIGTERM and returns its exit status.
  int stopServer();
  std::vector<std::string> baseArguments() const;

  ApiClient& api() { return *client_; }
  ServerProcess& server() { return *server_; }
  unsigned short port() const { return port_; }
  TestDatabase& database() { return *database_; }

  // Registers an account through the API and returns its tokens.
  TestUser registerUser(const std::string& email, const std::string& password = "correct horse",
                        const std::string& displayName = "Trader");

 private:
  std::unique_ptr<TestDatabase> database_;
  std::unique_ptr<ServerProcess> server_;
  std::unique_ptr<ApiClient> client_;
  unsigned short port_ = 0;
};

}  // namespace keldran::testing
