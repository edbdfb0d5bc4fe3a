#pragma once

#include "http/app_context.h"
#include "http/router.h"

namespace keldran::http {

// The API root that every resource path hangs under.
inline constexpr const char* kApiRoot = "/api/v1";

// A route handler from a function of the shared context, with or without path parameters.
inline Handler withContext(AppContext& context, Response (*handler)(AppContext&, const Request&)) {
  return [&context, handler](const Request& request, const PathParams&) { return handler(context, request); };
}
inline Handler withContext(AppContext& context, Response (*handler)(AppContext&, const Request&, const PathParams&)) {
  return [&context, handler](const Request& request, const PathParams& params) {
    return handler(context, request, params);
  };
}

// Each resource file (http/<resource>.cpp) adds its routes with one of these.
void registerHealthRoutes(Router& router, AppContext& context);
void registerOpenApiRoutes(Router& router, AppContext& context);
void registerAuthRoutes(Router& router, AppContext& context);
void registerSettingsRoutes(Router& router, AppContext& context);
void registerCatalogRoutes(Router& router, AppContext& context);
void registerDistributionRoutes(Router& router, AppContext& context);
void registerTradeRoutes(Router& router, AppContext& context);
void registerTradeImportRoutes(Router& router, AppContext& context);
void registerAnalyticsRoutes(Router& router, AppContext& context);
void registerBackupRoutes(Router& router, AppContext& context);

// The one place where resources join the service: a new resource declares its
// register function above and adds one line to registerRoutes (routes.cpp).
void registerRoutes(Router& router, AppContext& context);

}  // namespace keldran::http
