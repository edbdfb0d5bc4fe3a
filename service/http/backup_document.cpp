/*
 * Streams an account's backup as JSON to a BodySink. The header holds the format, version, export
 * time, account, settings and the account's own catalog entries; the trades array follows it. The
 * text is built by hand in one buffer and handed to the sink in pieces of about 64 KiB, so the
 * whole document is never held at once. Trades come from BackupRepository on a read-ahead thread
 * while earlier ones are formatted. Each value arrives as an optional string and is rendered by
 * its column's kind.
 */
#include "http/backup_document.h"

#include <nlohmann/json.hpp>

#include "domain/backup_reader.h"
#include "domain/catalog_rules.h"
#include "domain/decimal.h"
#include "domain/trade_columns.h"
#include "http/json_text.h"
#include "platform/read_ahead.h"
#include "storage/backup_repository.h"
#include "storage/catalog_repository.h"
#include "storage/settings_repository.h"
#include "storage/users_repository.h"

namespace keldran::http {
namespace {

// Pieces are handed to the sink once this much has gathered.
constexpr std::size_t kPieceBytes = std::size_t{64} * 1024;

// An absent value becomes a bare null. Otherwise append writes the text between the quotes.
void appendQuoted(std::string& out, const std::optional<std::string>& value,
                  void (*append)(std::string&, std::string_view)) {
  if (!value) {
    out += "null";
    return;
  }
  out += '"';
  append(out, *value);
  out += '"';
}

// Stored instants are millisecond counts kept as text; std::stoll throws on text that is not a
// number.
void appendInstantText(std::string& out, std::string_view millis) {
  appendInstant(out, std::stoll(std::string(millis)));
}

// The stored "[]" is copied without parsing. Other values are re-parsed and dumped compactly, with
// invalid UTF-8 replaced rather than thrown on.
void appendStoredJson(std::string& out, const std::string& stored) {
  if (stored == "[]") {
    out += stored;
    return;
  }
  out += nlohmann::json::parse(stored).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

template <std::size_t N>
void appendColumns(std::string& out, const std::array<Column, N>& columns, const ColumnValues& values) {
  for (std::size_t i = 0; i < N; ++i) {
    // Only the first column is written without a leading comma.
    out += i ? ",\"" : "\"";
    out += columns[i].name;
    out += "\":";
    const auto& value = values[i];
    if (!value) {
      out += "null";
      continue;
    }
    switch (columns[i].kind) {
      case ColumnKind::Text:
        appendJsonString(out, *value);
        break;
      case ColumnKind::Decimal:
        appendQuoted(out, value, appendNormalisedDecimal);
        break;
      case ColumnKind::Instant:
        appendQuoted(out, value, appendInstantText);
        break;
      case ColumnKind::Flag:
        // A flag is false only for the text "0"; any other text is true.
        out += *value == "0" ? "false" : "true";
        break;
      case ColumnKind::Json:
        appendStoredJson(out, *value);
        break;
    }
  }
}

// A trade is its own columns, then its legs as objects of leg columns, then its tag ids as
// strings.
void appendTrade(std::string& out, const BackupTrade& trade) {
  out += '{';
  appendColumns(out, kTradeColumns, trade.values);
  out += ",\"legs\":[";
  for (std::size_t i = 0; i < trade.legs.size(); ++i) {
    out += i ? ",{" : "{";
    appendColumns(out, kLegColumns, trade.legs[i]);
    out += '}';
  }
  out += "],\"tag_ids\":[";
  for (std::size_t i = 0; i < trade.tagIds.size(); ++i) {
    if (i) out += ',';
    appendJsonString(out, trade.tagIds[i]);
  }
  out += "]}";
}

void appendOptional(std::string& out, const std::optional<std::string>& value) {
  if (value) {
    appendJsonString(out, *value);
  } else {
    out += "null";
  }
}

void appendCatalog(std::string& out, storage::CatalogRepository& catalog, const std::string& userId, CatalogKind kind) {
  out += '[';
  bool first = true;
  for (const auto& entry : catalog.list(userId, kind)) {
    // Built-in entries are skipped, so only the account's own entries go into the backup.
    if (entry.isSystem) continue;
    out += first ? "{\"color\":" : ",{\"color\":";
    first = false;
    appendOptional(out, entry.color);
    out += ",\"id\":";
    appendJsonString(out, entry.id);
    out += ",\"name\":";
    appendJsonString(out, entry.name);
    out += '}';
  }
  out += ']';
}

// The trades array is left open here, and writeBackup closes it after the last trade.
void appendHeader(std::string& out, storage::Transaction& tx, const std::string& userId, EpochMillis exportedAt) {
  out += "{\"format\":";
  appendJsonString(out, kBackupFormat);
  out += ",\"version\":" + std::to_string(kBackupVersion) + ",\"exported_at\":\"";
  appendInstant(out, exportedAt);
  out += "\",\"account\":{\"display_name\":";
  const auto user = storage::UsersRepository(tx).findById(userId);
  // If no account row is found, the name and email are written as empty strings.
  appendJsonString(out, user ? user->displayName : "");
  out += ",\"email\":";
  appendJsonString(out, user ? user->email : "");
  const AccountSettings settings = storage::SettingsRepository(tx).find(userId);
  out += "},\"settings\":{\"monthly_goal_percent\":";
  appendOptional(out, settings.monthlyGoalPercent);
  out += ",\"starting_capital\":";
  appendOptional(out, settings.startingCapital);
  out += ",\"timezone\":";
  appendJsonString(out, settings.timezone);
  storage::CatalogRepository catalog(tx);
  out += "},\n\"catalogs\":{\"emotions\":";
  appendCatalog(out, catalog, userId, CatalogKind::Emotion);
  out += ",\"strategies\":";
  appendCatalog(out, catalog, userId, CatalogKind::Strategy);
  out += ",\"tags\":";
  appendCatalog(out, catalog, userId, CatalogKind::Tag);
  out += "},\n\"trades\":[";
}

}  // namespace

void writeBackup(storage::Transaction& tx, const std::string& userId, EpochMillis exportedAt, BodySink& sink) {
  std::string out;
  // Twice the piece size, because the buffer is flushed only after it passes one piece, plus the
  // trade that pushed it over.
  out.reserve(kPieceBytes * 2);
  appendHeader(out, tx, userId, exportedAt);
  bool first = true;
  // The trades are read on a thread of its own, a few pages ahead of their writing.
  platform::readAhead<BackupTrade>(
      [&](const platform::Emit<BackupTrade>& emit) { storage::BackupRepository(tx).visitTrades(userId, emit); },
      [&](BackupTrade&& trade) {
        // Each trade starts on its own line.
        out += first ? "\n" : ",\n";
        first = false;
        appendTrade(out, trade);
        if (out.size() >= kPieceBytes) {
          sink.write(out);
          out.clear();
        }
      });
  // Closes the array and the document. This last write happens even when no trade was listed.
  out += "\n]}\n";
  sink.write(out);
}

// The first ten characters of the formatted export time go into the file name.
std::string backupFileName(EpochMillis at) { return "keldran-backup-" + formatInstant(at).substr(0, 10) + ".json"; }

}  // namespace keldran::http
