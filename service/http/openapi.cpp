/*
 * Serves the embedded OpenAPI document unchanged as a 200 JSON text reply at GET under the API
 * root.
 */
#include "http/openapi.h"

#include "http/routes.h"

namespace keldran::http {
namespace {

Response document(AppContext&, const Request&) { return Response::jsonText(200, std::string(openApiDocument())); }

}  // namespace

void registerOpenApiRoutes(Router& router, AppContext& context) {
  router.add("GET", std::string(kApiRoot) + "/openapi.json", withContext(context, document));
}

}  // namespace keldran::http
