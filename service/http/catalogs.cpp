/*
 * Serves listing and adding for the emotion, strategy and tag catalogs, each kind getting a GET
 * and a POST on its own path under the API root, with handlers that differ only in the CatalogKind
 * they carry. Listing authenticates and reads inside one read transaction; adding authenticates,
 * reads and checks the trimmed name, and only then opens a write transaction that stores the entry
 * with the service clock's time.
 */
#include "common/text.h"
#include "domain/catalog_rules.h"
#include "domain/json_reader.h"
#include "domain/service_clock.h"
#include "domain/text.h"
#include "http/authentication.h"
#include "http/json_body.h"
#include "http/problem.h"
#include "http/routes.h"
#include "storage/catalog_repository.h"

namespace keldran::http {
namespace {

nlohmann::json entryJson(const storage::CatalogEntry& entry) {
  nlohmann::json json = {{"id", entry.id}, {"name", entry.name}, {"is_system", entry.isSystem}};
  // `color` is written only when the entry has one, so the key is absent rather than null
  // otherwise.
  if (entry.color) json["color"] = *entry.color;
  return json;
}

Response listEntries(AppContext& context, const Request& request, CatalogKind kind) {
  return context.db.read([&](storage::Transaction& tx) {
    const Caller caller = authenticate(tx, request);
    nlohmann::json entries = nlohmann::json::array();
    for (const auto& entry : storage::CatalogRepository(tx).list(caller.userId, kind))
      entries.push_back(entryJson(entry));
    return Response::json(200, entries);
  });
}

Response addEntry(AppContext& context, const Request& request, CatalogKind kind) {
  const Caller caller = authenticate(context, request);
  const nlohmann::json body = parseJsonObject(request);
  Problems problems;
  JsonReader in(body, "", problems);
  // Surrounding whitespace is cut before the name rules run, so "  Calm " is checked and stored as
  // "Calm".
  const std::string name(common::trimSpace(in.requiredString("name").value_or("")));
  refuseAny(problems);
  // Name rules run only after the body's own problems have been refused.
  if (auto problem = catalogNameProblem(name)) throw validationFailed({{"name", *problem}});
  const auto entry = context.db.write([&](storage::Transaction& tx) {
    return storage::CatalogRepository(tx).addOwn(caller.userId, kind, name, serviceNow());
  });
  // An empty result from addOwn is reported as a clash with an entry of the same name, answered as
  // a conflict.
  if (!entry) throw conflict("An entry named \"" + name + "\" already exists");
  return Response::json(201, entryJson(*entry));
}

void registerCatalog(Router& router, AppContext& context, const std::string& path, CatalogKind kind) {
  // The handlers capture the context by reference, so it must outlive the router.
  router.add("GET", std::string(kApiRoot) + path, [&context, kind](const Request& request, const PathParams&) {
    return listEntries(context, request, kind);
  });
  router.add("POST", std::string(kApiRoot) + path,
             [&context, kind](const Request& request, const PathParams&) { return addEntry(context, request, kind); });
}

}  // namespace

void registerCatalogRoutes(Router& router, AppContext& context) {
  registerCatalog(router, context, "/emotions", CatalogKind::Emotion);
  registerCatalog(router, context, "/strategies", CatalogKind::Strategy);
  registerCatalog(router, context, "/tags", CatalogKind::Tag);
}

}  // namespace keldran::http
