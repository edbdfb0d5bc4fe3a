/*
 * Turns the migration files into one backend's ordered list of statements. Files of the other
 * backend are dropped, the decimal placeholders are replaced, the text is split into statements
 * and the version is read from the name's numeric prefix. A std::map keyed by version both orders
 * the migrations and rejects a second file of the same version.
 */
#include "storage/migrations.h"

#include <algorithm>
#include <charconv>
#include <map>
#include <sstream>
#include <stdexcept>

#include "storage/sqlite_decimal_sum.h"

namespace keldran::storage {
namespace {

constexpr std::string_view kDecimalPlaceholder = "{{DECIMAL}}";
constexpr std::string_view kDecimalSumPlaceholder = "{{DECIMAL_SUM}}";

std::string_view backendSuffix(Backend backend) {
  return backend == Backend::Sqlite ? ".sqlite.sql" : ".postgresql.sql";
}

bool endsWith(std::string_view text, std::string_view suffix) {
  return text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}

// Parses the digits before the first '_': "12_init.sql" gives 12. "init.sql" (no underscore),
// "12a_init.sql" (parsing stops before the underscore) and "0_init.sql" all throw. std::min keeps
// the parsed range inside the name when find returns npos.
long long versionOf(const std::string& name) {
  long long version = 0;
  const auto underscore = name.find('_');
  const auto [end, error] = std::from_chars(name.data(), name.data() + std::min(underscore, name.size()), version);
  if (underscore == std::string::npos || error != std::errc() || end != name.data() + underscore || version <= 0)
    throw std::invalid_argument("migration file name must start with a version number and '_': " + name);
  return version;
}

std::string replaced(std::string text, std::string_view placeholder, std::string_view by) {
  // The search resumes after the inserted text, so a replacement that itself contains the
  // placeholder is not scanned again.
  for (auto at = text.find(placeholder); at != std::string::npos; at = text.find(placeholder, at + by.size()))
    text.replace(at, placeholder.size(), by);
  return text;
}

std::string withDecimalSql(std::string text, Backend backend) {
  const bool sqlite = backend == Backend::Sqlite;
  text = replaced(std::move(text), kDecimalPlaceholder, sqlite ? "TEXT" : "NUMERIC");
  // On SQLite the sum placeholder becomes the SQL text defined in sqlite_decimal_sum.h.
  return replaced(std::move(text), kDecimalSumPlaceholder, sqlite ? kSqliteDecimalSum : "SUM");
}

bool isCommentOrBlank(const std::string& line) {
  const auto first = line.find_first_not_of(" \t\r");
  // Only whole lines whose first non-blank characters are "--" count; a comment after code on the
  // same line stays in the statement.
  return first == std::string::npos || line.compare(first, 2, "--") == 0;
}

}  // namespace

// Collects lines until one ends in ';', ignoring trailing spaces and CR. For example, "CREATE
// TABLE a (\n x INT\n);" yields one statement, with each kept line ending in '\n'.
std::vector<std::string> splitStatements(const std::string& text) {
  std::vector<std::string> statements;
  std::string current;
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) {
    if (isCommentOrBlank(line)) continue;
    current += line;
    current += '\n';
    const auto last = line.find_last_not_of(" \t\r");
    if (last != std::string::npos && line[last] == ';') {
      statements.push_back(current);
      current.clear();
    }
  }
  // Text left after the last ';' is still kept as a statement when it holds anything but
  // whitespace.
  if (current.find_first_not_of(" \t\r\n") != std::string::npos) statements.push_back(current);
  return statements;
}

std::vector<Migration> migrationsFor(Backend backend, const std::vector<MigrationFile>& files) {
  const std::string_view otherSuffix =
      backendSuffix(backend == Backend::Sqlite ? Backend::Postgresql : Backend::Sqlite);
  std::map<long long, Migration> byVersion;
  for (const MigrationFile& file : files) {
    if (!endsWith(file.name, ".sql")) throw std::invalid_argument("not a migration file: " + file.name);
    // Shared ".sql" files and files of this backend both pass; only the other backend's suffix is
    // skipped.
    if (endsWith(file.name, otherSuffix)) continue;
    // Placeholders are replaced before splitting, so a substituted text containing a ';' at a
    // line's end would split there.
    Migration migration{versionOf(file.name), file.name, splitStatements(withDecimalSql(file.text, backend))};
    if (!byVersion.emplace(migration.version, migration).second)
      throw std::invalid_argument("two migrations share the version of " + file.name);
  }
  std::vector<Migration> ordered;
  for (auto& [version, migration] : byVersion) ordered.push_back(std::move(migration));
  return ordered;
}

}  // namespace keldran::storage
