#include <malloc.h>

#include <fstream>
#include <limits>
#include <sstream>
#include <variant>

#include "domain/backup_reader.h"
#include "domain/service_clock.h"
#include "domain/trade_cursor.h"
#include "http/authentication.h"
#include "http/backup_document.h"
#include "http/problem.h"
#include "http/routes.h"
#include "http/trade_json.h"
#include "platform/read_ahead.h"
#include "storage/backup_restore.h"
#include "storage/owned_stored_trade.h"
#include "storage/trades_repository.h"

namespace keldran::http {
namespace {

// The export reads the list this many trades at a time.
constexpr int kExportPage = 1000;
constexpr std::size_t kExportPieceBytes = std::size_t{64} * 1024;

Response downloadBackup(AppContext& context, const Request& request) {
  const Caller caller = authenticate(context, request);
  const EpochMillis now = serviceNow();
  Response response = Response::jsonStream([&context, userId = caller.userId, now](BodySink& sink) {
    context.db.scan([&](storage::Transaction& tx) { writeBackup(tx, userId, now, sink); });
  });
  response.setHeader("Content-Disposition", "attachment; filename=\"" + backupFileName(now) + "\"");
  return response;
}

ApiError backupRefused(const BackupError& error) {
  return ApiError(error.problem == BackupProblem::NewerVersion ? 422 : 400, error.detail);
}

// The body as a stream: the file it was kept in, else the text held.
std::unique_ptr<std::istream> bodyStream(const Request& request) {
  if (request.bodyFile) {
    auto file = std::make_unique<std::ifstream>(*request.bodyFile, std::ios::binary);
    if (!*file) throw std::runtime_error("cannot read the kept request body");
    return file;
  }
  return std::make_unique<std::istringstream>(request.body);
}

Response restoreBackup(AppContext& context, const Request& request) {
  const Caller caller = authenticate(context, request);
  const auto in = bodyStream(request);
  const EpochMillis now = serviceNow();
  storage::RestoreOutcome outcome;
  try {
    outcome = context.db.write([&](storage::Transaction& tx) {
      storage::BackupRestore restore(tx, caller.userId, now);
      // The document is read on a thread of its own, ahead of the trades being stored:
      // the database works on one batch while the next is parsed.
      using Part = std::variant<BackupHeader, BackupTrade>;
      const auto read = platform::readAhead<Part>(
          [&](const platform::Emit<Part>& emit) {
            return readBackup(*in, {[&](const BackupHeader& header) { emit(Part(header)); },
                                    [&](BackupTrade&& trade) { emit(Part(std::move(trade))); }});
          },
          [&](Part&& part) {
            if (auto* trade = std::get_if<BackupTrade>(&part)) {
              restore.trade(std::move(*trade));
            } else {
              restore.header(std::get<BackupHeader>(part));
            }
          });
      if (!read) throw backupRefused(read.error());
      return restore.finish();
    });
  } catch (const storage::RestoreRefused& refused) {
    throw badRequest(refused.what());
  }
  // A restore is rare and passes its whole file through many small blocks: what they
  // left free in the heap goes back to the system rather than staying the service's.
  ::malloc_trim(0);
  return Response::json(200, {{"catalog_added", outcome.catalogAdded},
                              {"trades_added", outcome.tradesAdded},
                              {"trades_skipped", outcome.tradesSkipped}});
}

// Every live trade of the account, newest first: the list's pages, read one after
// another in one transaction.
void visitLiveTrades(storage::Transaction& tx, const std::string& userId,
                     const platform::Emit<storage::OwnedStoredTrade>& emit) {
  std::optional<TradeCursor> cursor;
  storage::TradesRepository repository(tx);
  for (int listed = kExportPage; listed == kExportPage;) {
    listed = 0;
    TradeCursor last;
    repository.livePage(userId, cursor, kExportPage, [&](const storage::StoredTrade& trade) {
      last.openedAt = trade.openedAt;
      last.id.assign(trade.id);
      ++listed;
      emit(storage::OwnedStoredTrade(trade));
    });
    cursor = last;
  }
}

// Every live trade as list items, newest first, written as they come. The trades are
// read on a thread of their own, ahead of their writing: the database works on the next
// page while this one is written out.
void writeExport(storage::Transaction& tx, const std::string& userId, BodySink& sink) {
  std::string out = "[";
  bool first = true;
  platform::readAhead<storage::OwnedStoredTrade>(
      [&](const platform::Emit<storage::OwnedStoredTrade>& emit) { visitLiveTrades(tx, userId, emit); },
      [&](storage::OwnedStoredTrade&& trade) {
        if (!std::exchange(first, false)) out += ',';
        appendTradeJson(out, trade.trade());
        if (out.size() >= kExportPieceBytes) {
          sink.write(out);
          out.clear();
        }
      });
  out += ']';
  sink.write(out);
}

Response exportTrades(AppContext& context, const Request& request) {
  const Caller caller = authenticate(context, request);
  return Response::jsonStream([&context, userId = caller.userId](BodySink& sink) {
    context.db.read([&](storage::Transaction& tx) { writeExport(tx, userId, sink); });
  });
}

}  // namespace

void registerBackupRoutes(Router& router, AppContext& context) {
  router.add("GET", std::string(kApiRoot) + "/backup", withContext(context, downloadBackup));
  router.add("POST", std::string(kApiRoot) + "/backup/restore", withContext(context, restoreBackup));
  router.add("GET", std::string(kApiRoot) + "/trades/export", withContext(context, exportTrades));
}

}  // namespace keldran::http
