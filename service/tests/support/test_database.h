#pragma once

#include <memory>
#include <optional>
#include <string>

#include "support/server_process.h"

namespace soci {
class session;
}

namespace keldran::testing {

// A fresh, empty database of the backend the test run asks for
// (KELDRAN_TEST_BACKEND = sqlite, the default, or postgresql): a SQLite file in
// a temporary folder, or a database of a unique name on the PostgreSQL server
// of KELDRAN_TEST_PG_URL, dropped again by the destructor.
class TestDatabase {
 public:
  TestDatabase();
  ~TestDatabase();
  TestDatabase(const TestDatabase&) = delete;
  TestDatabase& operator=(const TestDatabase&) = delete;

  // Why this backend cannot be tested here (PostgreSQL without a server URL).
  const std::optional<std::string>& skipReason() const { return skipReason_; }
  bool isPostgresql() const { return postgresql_; }
  // The URL to give keldran-server --database.
  const std::string& url() const { return url_; }
  // A connection of its own, for looking at what the server stored.
  std::unique_ptr<soci::session> connect() const;
  // The single number a query gives (such as a COUNT).
  long long scalar(const std::string& query) const;

 private:
  bool postgresql_ = false;
  std::optional<std::string> skipReason_;
  std::string url_;
  std::string adminUrl_;
  std::string name_;
  TempDir folder_;
};

}  // namespace keldran::testing
