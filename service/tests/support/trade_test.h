#pragma once

#include <map>
#include <memory>
#include <string>

#include "support/service_test.h"

namespace soci {
class session;
}

namespace keldran::testing {

// A closed or open trade body in the form the interface sends, for building fixtures.
struct TradeShape {
  std::string side = "long";
  std::string symbol = "BTC/USDT";
  std::string entryPrice = "100";
  std::string quantity = "1";
  std::string openedAt = "2026-03-01T10:00:00.000Z";
  std::string exitPrice;  // empty: the trade stays open
  std::string closedAt = "2026-03-02T10:00:00.000Z";
  std::string fees = "0";
};

nlohmann::json tradeBody(const TradeShape& shape);

// Takes a database back to the schema before R-multiples and per-day analytics were
// kept (migration 6), for tests of a database from an earlier release.
void dropDayAnalytics(soci::session& session);

// Takes a database back to the schema before the per-month analytics (migration 9);
// undo it before any earlier migration.
void dropMonthAnalytics(soci::session& session);

// Takes a database back to the schema before SQLite's index of the columns filtered
// lists test (migration 12); undo it before any earlier migration.
void dropFilteredListIndex(soci::session& session);

// Takes a database back to the schema before the tag rows' index in each trade's order
// (migration 11); undo it before any earlier migration.
void dropTagOrderIndex(soci::session& session);

// Takes a database back to the schema before the filtered lists' indexes and the tag
// rows' opening times (migration 10); undo it before any earlier migration.
void dropListIndexes(soci::session& session);

// Takes a database back to the schema before imported trades and fills kept their
// source ids (migration 7); undo it before any earlier migration.
void dropImportSources(soci::session& session);

// Takes a database back to the schema before spent refresh tokens were kept
// (migration 8); undo it before any earlier migration.
void dropSpentRefreshTokens(soci::session& session);

// Service tests about trades: creating them through the API, and restarting the
// server with its clock fixed at a given instant (KELDRAN_TEST_NOW).
class TradeTest : public ServiceTest {
 protected:
  // The client of the server started last, by SetUp or restartAt.
  ApiClient& client() { return clockedClient_ ? *clockedClient_ : api(); }

  // Stops the running server and starts another, with the same arguments, on the
  // same database whose clock stands still at `now`.
  void restartAt(const std::string& now);

  // Registers an account through client(); the base class's registerUser talks to
  // the first server only.
  TestUser signUp(const std::string& email);
  // Signs `user` in again through client() and returns the new access token.
  std::string signIn(const TestUser& user);

  // POSTs the trade and returns its id; fails the test unless it was created.
  std::string createTrade(const std::string& token, const nlohmann::json& body);

 private:
  std::unique_ptr<ServerProcess> clockedServer_;
  std::unique_ptr<ApiClient> clockedClient_;
};

}  // namespace keldran::testing
