#include "app/server_app.h"

#include <stdexcept>

#include "http/pipeline.h"
#include "http/routes.h"
#include "http/server.h"
#include "storage/database.h"

namespace keldran::app {
namespace {

// Network threads only parse and write; the handlers run on the workers.
std::size_t networkThreadsFor(std::size_t workers) { return workers > 2 ? 2 : 1; }

// One connection per worker, and one for the occasional background task.
std::size_t connectionsFor(std::size_t workers) { return workers + 1; }

std::string describe(const ListenAddress& listen, unsigned short port) {
  const bool bracket = listen.host.find(':') != std::string::npos;
  return (bracket ? "[" + listen.host + "]" : listen.host) + ":" + std::to_string(port);
}

}  // namespace

int runServer(const Options& options) {
  http::Logger log;
  log.line("keldran-server " KELDRAN_APP_VERSION " starting");
  std::unique_ptr<storage::Database> database;
  try {
    database = storage::Database::open(options.databaseUrl, connectionsFor(options.threads));
  } catch (const storage::DatabaseError& error) {
    log.line(std::string("cannot start: ") + error.what());
    return kExitCannotStart;
  }
  log.line("database ready (" + std::string(database->backend() == storage::Backend::Sqlite ? "SQLite" : "PostgreSQL") +
           ", schema version " + std::to_string(database->schemaVersion()) + ")");

  http::AppContext context(*database, log);
  context.resetDelivery = options.resetDelivery;
  context.releasesDir = options.releasesDir;
  http::Router router;
  try {
    http::registerRoutes(router, context);
  } catch (const std::invalid_argument& error) {
    log.line(std::string("cannot start: ") + error.what());
    return kExitCannotStart;
  }
  const http::Pipeline pipeline(router, options.allowedOrigins, log);

  http::HttpServer server(
      http::ServerConfig{bindAddresses(options.listen), options.listen.port, options.threads,
                         networkThreadsFor(options.threads), std::chrono::seconds(10)},
      pipeline, log);
  try {
    server.start();
  } catch (const std::exception& error) {
    log.line(std::string("cannot start: ") + error.what());
    return kExitCannotStart;
  }
  log.line("listening on " + describe(options.listen, server.port()) +
           (options.resetDelivery == http::ResetDelivery::Direct ? " (reset tokens returned directly)" : ""));
  server.serveUntilSignalled();
  log.line("stopped");
  return 0;
}

}  // namespace keldran::app
