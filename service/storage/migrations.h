#pragma once

#include <string>
#include <vector>

#include "storage/backend.h"

namespace keldran::storage {

// A migration file as embedded at build time: its name and text.
//
// Names are NNN_title.sql for a file that serves both databases, or
// NNN_title.sqlite.sql / NNN_title.postgresql.sql for a file that serves one.
// In shared files {{DECIMAL}} stands for the column type of exact decimals:
// TEXT in SQLite (so no digit is lost to floating point), NUMERIC in PostgreSQL;
// {{DECIMAL_SUM}} for the aggregate that adds such columns exactly: SQLite's own SUM
// would add them as floating point, so there it is this program's decimal_sum.
// Statements end with ';' at the end of a line (no ';' inside a statement's lines).
struct MigrationFile {
  std::string name;
  std::string text;
};

struct Migration {
  long long version = 0;
  std::string name;
  std::vector<std::string> statements;
};

const std::vector<MigrationFile>& embeddedMigrationFiles();

// The migrations of one backend in version order. Throws std::invalid_argument
// on a badly named file or two files of one version for the same backend.
std::vector<Migration> migrationsFor(Backend backend, const std::vector<MigrationFile>& files);

// Splits a migration's text into statements at ';' ending a line; lines that
// start with "--" are comments.
std::vector<std::string> splitStatements(const std::string& text);

}  // namespace keldran::storage
