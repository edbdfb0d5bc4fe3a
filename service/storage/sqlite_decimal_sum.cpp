#include "storage/sqlite_decimal_sum.h"

#include <soci/sqlite3/soci-sqlite3.h>

#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "domain/decimal_sum.h"
#include "storage/database.h"

namespace keldran::storage {
namespace {

using sqlite_api::sqlite3_context;
using sqlite_api::sqlite3_destructor_type;  // named by SQLITE_TRANSIENT
using sqlite_api::sqlite3_value;

// A group's sum lives on the heap, SQLite's aggregate context holding only a pointer
// to it (zero until the first value). SQLite calls finish once for every group whose
// context exists, also when a statement fails or stops early, so the sum is freed there.
DecimalSum** sumOf(sqlite3_context* context, bool create) {
  return static_cast<DecimalSum**>(sqlite_api::sqlite3_aggregate_context(context, create ? sizeof(DecimalSum*) : 0));
}

// A value's text as SQLite keeps it; nothing when SQLite ran out of memory making it.
std::optional<std::string_view> textOf(sqlite3_value* value) {
  const auto* text = reinterpret_cast<const char*>(sqlite_api::sqlite3_value_text(value));
  if (!text) return std::nullopt;
  return std::string_view(text, static_cast<std::size_t>(sqlite_api::sqlite3_value_bytes(value)));
}

// The statement's value: `sum`'s total as decimal text.
void resultTotal(sqlite3_context* context, const DecimalSum& sum) {
  const std::string text = sum.total().toString();
  sqlite_api::sqlite3_result_text(context, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
}

void add(sqlite3_context* context, int, sqlite3_value** values) {
  if (sqlite_api::sqlite3_value_type(values[0]) == SQLITE_NULL) return;
  DecimalSum** sum = sumOf(context, true);
  const auto text = textOf(values[0]);
  if (!sum || !text) return sqlite_api::sqlite3_result_error_nomem(context);
  try {
    if (!*sum) *sum = std::make_unique<DecimalSum>().release();
    (*sum)->add(*text);
  } catch (const std::exception& error) {
    sqlite_api::sqlite3_result_error(context, error.what(), -1);
  }
}

void finish(sqlite3_context* context) {
  DecimalSum** slot = sumOf(context, false);
  const std::unique_ptr<DecimalSum> sum(slot ? *slot : nullptr);
  if (!sum) return sqlite_api::sqlite3_result_null(context);
  try {
    resultTotal(context, *sum);
  } catch (const std::exception& error) {
    sqlite_api::sqlite3_result_error(context, error.what(), -1);
  }
}

void addTwo(sqlite3_context* context, int, sqlite3_value** values) {
  DecimalSum sum;
  try {
    for (int i = 0; i < 2; ++i) {
      if (sqlite_api::sqlite3_value_type(values[i]) == SQLITE_NULL) return sqlite_api::sqlite3_result_null(context);
      const auto text = textOf(values[i]);
      if (!text) return sqlite_api::sqlite3_result_error_nomem(context);
      sum.add(*text);
    }
    resultTotal(context, sum);
  } catch (const std::exception& error) {
    sqlite_api::sqlite3_result_error(context, error.what(), -1);
  }
}

void addFunction(sqlite_api::sqlite3* connection, const char* name, int arguments,
                 void (*scalar)(sqlite3_context*, int, sqlite3_value**),
                 void (*step)(sqlite3_context*, int, sqlite3_value**), void (*final)(sqlite3_context*)) {
  const int result = sqlite_api::sqlite3_create_function_v2(
      connection, name, arguments, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr, scalar, step, final, nullptr);
  if (result != SQLITE_OK)
    throw DatabaseError(std::string("SQLite could not add ") + name + ": " + sqlite_api::sqlite3_errstr(result));
}

}  // namespace

void addSqliteDecimalSum(sqlite_api::sqlite3* connection) {
  addFunction(connection, kSqliteDecimalSum, 1, nullptr, add, finish);
}

void addSqliteDecimalAdd(sqlite_api::sqlite3* connection) {
  addFunction(connection, kSqliteDecimalAdd, 2, addTwo, nullptr, nullptr);
}

}  // namespace keldran::storage
