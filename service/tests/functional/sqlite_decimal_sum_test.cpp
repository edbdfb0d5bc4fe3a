#include <gtest/gtest.h>
#include <soci/soci.h>

#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "storage/database.h"
#include "support/test_database.h"

namespace keldran::testing {
namespace {

// decimal_sum, which migrations use on SQLite where SUM would add decimal text as
// floating point, and decimal_add, which the running totals add with, on a connection
// of the service's own Database.
class SqliteDecimalSumTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (database_.skipReason()) GTEST_SKIP() << *database_.skipReason();
    if (database_.isPostgresql()) GTEST_SKIP() << "PostgreSQL adds NUMERIC exactly with its own SUM";
    db_ = storage::Database::open(database_.url(), 1);
  }

  // decimal_sum over `values` (nothing for NULL), in a row each.
  std::optional<std::string> sum(const std::vector<std::optional<std::string>>& values) {
    std::string rows = "SELECT NULL AS x WHERE 0";
    for (const auto& value : values) rows += " UNION ALL SELECT " + (value ? "'" + *value + "'" : "NULL");
    return db_->read([&](storage::Transaction& tx) {
      std::string total;
      soci::indicator indicator = soci::i_null;
      tx.sql() << "SELECT decimal_sum(x) FROM (" + rows + ")", soci::into(total, indicator);
      return indicator == soci::i_ok ? std::optional(total) : std::nullopt;
    });
  }

  // decimal_add(a, b), NULL for nothing.
  std::optional<std::string> add(const std::optional<std::string>& a, const std::optional<std::string>& b) {
    const auto literal = [](const std::optional<std::string>& value) { return value ? "'" + *value + "'" : "NULL"; };
    return db_->read([&](storage::Transaction& tx) {
      std::string total;
      soci::indicator indicator = soci::i_null;
      tx.sql() << "SELECT decimal_add(" + literal(a) + ", " + literal(b) + ")", soci::into(total, indicator);
      return indicator == soci::i_ok ? std::optional(total) : std::nullopt;
    });
  }

  TestDatabase database_;
  std::unique_ptr<storage::Database> db_;
};

TEST_F(SqliteDecimalSumTest, AddsStoredDecimalsExactly) {
  struct Case {
    std::vector<std::optional<std::string>> values;
    std::optional<std::string> total;
  };
  const std::vector<Case> cases = {
      {{"0.1", "0.2", "0.3"}, "0.6"},
      {{"333333333333.3333", "333333333333.3333", "0.0001"}, "666666666666.6667"},
      {{"-1.5", "1.25", "0.25"}, "0"},
      {{"123456789012345678901234567890.12345678", "0.00000001", "-0.5"}, "123456789012345678901234567889.62345679"},
      {{"7", std::nullopt, "-0.0001"}, "6.9999"},
      {{std::nullopt}, std::nullopt},
      {{}, std::nullopt},
  };
  for (const Case& one : cases) {
    std::string values;
    for (const auto& value : one.values) values += (value ? *value : "NULL") + " ";
    EXPECT_EQ(sum(one.values), one.total) << values;
  }
}

TEST_F(SqliteDecimalSumTest, TextThatIsNoDecimalFailsTheStatement) {
  for (const std::string bad : {"1e5", "abc", "1.2.3", ""}) {
    EXPECT_THROW(sum({"1", bad}), std::exception) << bad;
    EXPECT_THROW(add("1", bad), std::exception) << bad;
  }
}

TEST_F(SqliteDecimalSumTest, DecimalAddAddsTwoStoredDecimalsExactly) {
  const struct {
    std::optional<std::string> a, b, total;
  } cases[] = {
      {"0.1", "0.2", "0.3"},
      {"333333333333.3333", "-0.0001", "333333333333.3332"},
      {"123456789012345678901234567890.12345678", "0.00000001", "123456789012345678901234567890.12345679"},
      {"-1.5", "1.5", "0"},
      {"7", std::nullopt, std::nullopt},
      {std::nullopt, "7", std::nullopt},
  };
  for (const auto& one : cases)
    EXPECT_EQ(add(one.a, one.b), one.total) << one.a.value_or("NULL") << " + " << one.b.value_or("NULL");
}

}  // namespace
}  // namespace keldran::testing
