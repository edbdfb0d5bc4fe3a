/*
 * Answers the health route with 200 and the app version only after a trivial query succeeds in a
 * read transaction; any exception from the database is logged and turned into a 503 problem reply.
 */
#include <soci/soci.h>

#include "http/problem.h"
#include "http/routes.h"
#include "storage/statement.h"

namespace keldran::http {
namespace {

constexpr const char* kPing = "SELECT 1";

// Reachable means the database answers too.
Response health(AppContext& context, const Request&) {
  try {
    context.db.read([](storage::Transaction& tx) {
      int one = 0;
      // execute(true) runs the query and fetches its one row into `one`.
      storage::Statement(tx, kPing).bind(soci::into(one)).execute(true);
    });
  } catch (const std::exception& error) {
    context.log.line(std::string("health: database unavailable: ") + error.what());
    return problemResponse(ApiError(503, "The journal database is not reachable"));
  }
  return Response::json(200, {{"status", "ok"}, {"version", KELDRAN_APP_VERSION}});
}

}  // namespace

void registerHealthRoutes(Router& router, AppContext& context) {
  router.add("GET", std::string(kApiRoot) + "/health", withContext(context, health));
}

}  // namespace keldran::http
