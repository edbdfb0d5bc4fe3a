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
using sqlite_api::sqlite3_destructor_type;  // named by SQLITE_TRANSIENT
using sqlite_api::sqlite3_value;

void fold(sqlite3_context* context, int, sqlite3_value** values) {
  if (sqlite_api::sqlite3_value_type(values[0]) == SQLITE_NULL) return sqlite_api::sqlite3_result_null(context);
  const auto* text = reinterpret_cast<const char*>(sqlite_api::sqlite3_value_text(values[0]));
  if (!text) return sqlite_api::sqlite3_result_error_nomem(context);
  try {
    const std::string folded =
        searchFolded(std::string_view(text, static_cast<std::size_t>(sqlite_api::sqlite3_value_bytes(values[0]))));
    sqlite_api::sqlite3_result_text(context, folded.data(), static_cast<int>(folded.size()), SQLITE_TRANSIENT);
  } catch (const std::exception& error) {
    sqlite_api::sqlite3_result_error(context, error.what(), -1);
  }
}

}  // namespace

void addSqliteSearchFold(sqlite_api::sqlite3* connection) {
  const int result = sqlite_api::sqlite3_create_function_v2(connection, kSqliteSearchFold, 1,
                                                            SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS,
                                                            nullptr, fold, nullptr, nullptr, nullptr);
  if (result != SQLITE_OK)
    throw DatabaseError(std::string("SQLite could not add search_fold: ") + sqlite_api::sqlite3_errstr(result));
}

}  // namespace keldran::storage
