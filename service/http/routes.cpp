/*
 * Registers every resource's routes on one router; the distribution routes are added only when a
 * releases folder is configured.
 */
#include "http/routes.h"

namespace keldran::http {

void registerRoutes(Router& router, AppContext& context) {
  registerHealthRoutes(router, context);
  registerOpenApiRoutes(router, context);
  registerAuthRoutes(router, context);
  registerSettingsRoutes(router, context);
  registerCatalogRoutes(router, context);
  registerTradeRoutes(router, context);
  registerTradeImportRoutes(router, context);
  registerAnalyticsRoutes(router, context);
  registerBackupRoutes(router, context);
  // Of two equally literal patterns, the one registered earlier wins.
  if (context.releasesDir) registerDistributionRoutes(router, context);
}

}  // namespace keldran::http
