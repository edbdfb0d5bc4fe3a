#include "storage/sqlite_search_fold.h"

#include <soci/sqlite3/soci-sqlite3.h>

#include <exception>
#include <string>
#include <string_view>

#include "domain/search_fold.h"
#include "storage/database.h"

namespace keldran::storage {
namespace {

using sqlite_api::sqlite3_context;
using sqlite_api::sqlite3_value;

// SQLite's text of a value; empty for NULL.
std::string_view textOf(sqlite3_value* value) {
  const auto* text = reinterpret_cast<const char*>(sqlite_api::sqlite3_value_text(value));
  if (!text) return {};
  return {text, static_cast<std::size_t>(sqlite_api::sqlite3_value_bytes(value))};
}

// A filtered list calls this for every trade it walks past: each text is folded into a
// buffer the thread keeps, so no row costs an allocation or a copy handed to SQLite.
void match(sqlite3_context* context, int count, sqlite3_value** values) {
  if (sqlite_api::sqlite3_value_type(values[0]) == SQLITE_NULL) return sqlite_api::sqlite3_result_int(context, 0);
  try {
    const std::string_view word = textOf(values[0]);
    thread_local std::string folded;
    for (int i = 1; i < count; ++i) {
      if (sqlite_api::sqlite3_value_type(values[i]) == SQLITE_NULL) continue;
      folded.clear();
      appendSearchFolded(folded, textOf(values[i]));
      if (folded.find(word) != std::string::npos) return sqlite_api::sqlite3_result_int(context, 1);
    }
    sqlite_api::sqlite3_result_int(context, 0);
  } catch (const std::exception& error) {
    sqlite_api::sqlite3_result_error(context, error.what(), -1);
  }
}

}  // namespace

void addSqliteSearchMatch(sqlite_api::sqlite3* connection) {
  const int result = sqlite_api::sqlite3_create_function_v2(connection, kSqliteSearchMatch, -1,
                                                            SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS,
                                                            nullptr, match, nullptr, nullptr, nullptr);
  if (result != SQLITE_OK)
    throw DatabaseError(std::string("SQLite could not add search_match: ") + sqlite_api::sqlite3_errstr(result));
}

}  // namespace keldran::storage
