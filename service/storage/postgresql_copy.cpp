/*
 * Sends rows to PostgreSQL through libpq's COPY FROM STDIN on the raw connection under the SOCI
 * session. copyText builds COPY's tab-separated text; copyRows starts the COPY, sends the whole
 * text in one call, ends it, then drains every result. An optional callback runs after the data is
 * sent and before the results are read.
 */
#include "storage/postgresql_copy.h"

#include <libpq-fe.h>
#include <soci/postgresql/soci-postgresql.h>

#include <memory>
#include <string_view>

namespace keldran::storage {
namespace {

struct ResultDeleter {
  void operator()(PGresult* result) const { PQclear(result); }
};
using ResultPtr = std::unique_ptr<PGresult, ResultDeleter>;

// Escapes the characters COPY's text format would read as an escape, a field separator or a row
// separator: the two characters a, tab become a, backslash, t.
void appendText(std::string& out, std::string_view text) {
  // A bound parameter ends at a NUL too: the same text is stored either way.
  text = text.substr(0, text.find('\0'));
  for (const char c : text) {
    switch (c) {
      case '\\':
        out += "\\\\";
        break;
      case '\t':
        out += "\\t";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      default:
        out += c;
    }
  }
}

[[noreturn]] void fail(PGconn* connection) {
  throw soci::soci_error(std::string("COPY failed: ") + PQerrorMessage(connection));
}

}  // namespace

std::string copyText(std::size_t width, const std::vector<BoundValue>& values) {
  std::string out;
  for (std::size_t i = 0; i < values.size(); ++i) {
    const BoundValue& value = values[i];
    // \N is COPY's NULL marker; a text value "\N" is sent as "\\N" by appendText, so the two stay
    // distinct.
    if (value.indicator == soci::i_null)
      out += "\\N";
    else if (value.whole)
      out += std::to_string(value.number);
    else
      appendText(out, value.text);
    // With width 3, values 0 and 1 end in a tab and value 2 ends in a newline, since (2 + 1) % 3
    // == 0.
    out += (i + 1) % width == 0 ? '\n' : '\t';
  }
  return out;
}

void copyRows(Transaction& tx, const std::string& copy, std::size_t width, const std::vector<BoundValue>& values,
              const std::function<void()>& whileStoring) {
  // Reaches into SOCI's PostgreSQL backend for the libpq connection.
  PGconn* connection = static_cast<soci::postgresql_session_backend*>(tx.sql().get_backend())->conn_;
  const std::string text = copyText(width, values);
  // PGRES_COPY_IN means the server now waits for the data; any other status throws with the
  // server's message.
  if (ResultPtr started(PQexec(connection, copy.c_str())); PQresultStatus(started.get()) != PGRES_COPY_IN)
    fail(connection);
  const bool sent = PQputCopyData(connection, text.data(), static_cast<int>(text.size())) == 1 &&
                    PQputCopyEnd(connection, nullptr) == 1;
  // Every result is read, so that the connection is ready for the next statement (or
  // the rollback) whatever happened.
  bool stored = sent;
  const auto readResults = [&] {
    // PQgetResult returns results until it returns null; any result that is not COMMAND_OK marks
    // the copy as failed.
    while (ResultPtr result{PQgetResult(connection)})
      if (PQresultStatus(result.get()) != PGRES_COMMAND_OK) stored = false;
  };
  // The callback runs only when the data and the end marker were sent.
  if (sent && whileStoring) {
    try {
      whileStoring();
    } catch (...) {
      readResults();
      throw;
    }
  }
  readResults();
  if (!stored) fail(connection);
}

}  // namespace keldran::storage
