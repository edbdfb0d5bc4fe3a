#include "app/server_app.h"

#include <sys/resource.h>

#include <stdexcept>
#include <thread>

#include "app/auto_backup.h"
#include "app/jobs.h"
#include "domain/service_clock.h"
#include "http/pipeline.h"
#include "http/routes.h"
#include "http/server.h"
#include "storage/database.h"

namespace keldran::app {
namespace {

// Network threads only parse and write; the handlers run on the pools.
std::size_t networkThreadsFor(std::size_t threads) { return threads > 2 ? 2 : 1; }

// Reads: one thread per thread asked for (by default a core each).
std::size_t readThreadsFor(std::size_t threads) { return threads; }

// Changes mostly wait: for the commit that holds them (SQLite commits the changes
// that arrive meanwhile together, so more of them waiting make larger groups and
// fewer commits) or for a PostgreSQL round trip. Enough threads that a crowd of
// changes joins the next group instead of queueing in front of it.
std::size_t writeThreadsFor(std::size_t threads) { return std::max<std::size_t>(threads, 64); }

// Argon2 takes 64 MiB and a core for a good part of a second: at most half the
// machine's cores hash at once, however many threads were asked for, so that a crowd
// of logins cannot starve every other call.
std::size_t passwordThreadsFor(std::size_t threads) {
  const std::size_t cores = std::max<std::size_t>(std::thread::hardware_concurrency(), 1);
  return std::max<std::size_t>(std::min(threads, cores) / 2, 1);
}

// A connection for each thread that may hold one, and one for the occasional
// background task; at most 16, so that several instances fit one PostgreSQL.
std::size_t connectionsFor(std::size_t threads) {
  return std::min<std::size_t>(readThreadsFor(threads) + writeThreadsFor(threads) + passwordThreadsFor(threads) + 1,
                               16);
}

// Raises the soft limit of open files to the hard one and gives how many
// connections may be open at once: what is left after the database's
// connections, files being sent (up to a quarter) and the odd file of our own.
std::size_t connectionLimitWithinFiles(std::size_t databaseConnections, http::Logger& log) {
  rlimit files{};
  if (::getrlimit(RLIMIT_NOFILE, &files) != 0) return 1024;
  if (files.rlim_cur < files.rlim_max) {
    rlimit raised = files;
    raised.rlim_cur = files.rlim_max;
    if (::setrlimit(RLIMIT_NOFILE, &raised) == 0) files = raised;
  }
  const auto limit = static_cast<std::size_t>(std::min<rlim_t>(files.rlim_cur, 1u << 24));
  const std::size_t reserved = 32 + databaseConnections + limit / 4;
  const std::size_t connections = limit > reserved + 16 ? limit - reserved : 16;
  log.line("open files limit " + std::to_string(limit) + ": at most " + std::to_string(connections) +
           " connections at once");
  return connections;
}

std::string describe(const ListenAddress& listen, unsigned short port) {
  const bool bracket = listen.host.find(':') != std::string::npos;
  return (bracket ? "[" + listen.host + "]" : listen.host) + ":" + std::to_string(port);
}

}  // namespace

int runServer(const Options& options) {
  http::Logger log;
  log.line("keldran-server " KELDRAN_APP_VERSION " starting");
  if (options.fixedNow) {
    fixServiceClock(*options.fixedNow);
    log.line("service clock fixed at " + formatInstant(*options.fixedNow) + " (KELDRAN_TEST_NOW)");
  }
  std::unique_ptr<storage::Database> database;
  try {
    database = storage::Database::open(options.databaseUrl, options.poolSize.value_or(connectionsFor(options.threads)),
                                       [&log](const std::string& notice) { log.line(notice); });
  } catch (const storage::DatabaseError& error) {
    log.line(std::string("cannot start: ") + error.what());
    return kExitCannotStart;
  }
  log.line("database ready (" + std::string(database->backend() == storage::Backend::Sqlite ? "SQLite" : "PostgreSQL") +
           ", schema version " + std::to_string(database->schemaVersion()) + ", " +
           std::to_string(database->poolSize()) + " connections)");

  try {
    rebuildPendingAnalytics(*database, log);
  } catch (const std::exception& error) {
    log.line(std::string("cannot start: analytics could not be worked out: ") + error.what());
    return kExitCannotStart;
  }
  http::AppContext context(*database, log);
  context.resetDelivery = options.resetDelivery;
  context.releasesDir = options.releasesDir;
  recountDaysOnZoneChange(context);
  http::Router router;
  http::registerRoutes(router, context);
  const Maintenance maintenance(*database, log);
  std::optional<AutoBackup> autoBackup;
  if (options.autoBackupDir) {
    autoBackup.emplace(*database, log, *options.autoBackupDir, options.autoBackupKeep);
    log.line("automatic backups into " + options.autoBackupDir->string() + ", the newest " +
             std::to_string(options.autoBackupKeep) + " of each account kept");
  }
  http::Pipeline pipeline(router, options.allowedOrigins, log);

  http::HttpServer server(
      http::ServerConfig{bindAddresses(options.listen), options.listen.port, readThreadsFor(options.threads),
                         writeThreadsFor(options.threads), passwordThreadsFor(options.threads),
                         networkThreadsFor(options.threads), std::chrono::seconds(10),
                         connectionLimitWithinFiles(database->poolSize(), log), options.trustedProxies},
      pipeline, log);
  try {
    server.start();
  } catch (const std::exception& error) {
    log.line(std::string("cannot start: ") + error.what());
    return kExitCannotStart;
  }
  if (options.resetDelivery == http::ResetDelivery::Direct)
    pipeline.acceptOnlyHosts(loopbackHostNames(options.listen, server.port()));
  log.line("listening on " + describe(options.listen, server.port()) +
           (options.resetDelivery == http::ResetDelivery::Direct ? " (reset tokens returned directly)" : ""));
  server.serveUntilSignalled();
  log.line("stopped");
  return 0;
}

}  // namespace keldran::app
