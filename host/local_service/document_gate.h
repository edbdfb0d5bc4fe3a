#pragma once

#include <functional>

#include "local_service/local_service.h"
#include "shell/asset_handler.h"

namespace keldran::local_service {

// Pages (HTML replies of `inner`) wait for the journal service, so that the page's
// settings name it before the page runs; while it cannot run, the failure page is served
// in their place. Every other reply passes at once.
shell::AssetHandler gateDocuments(shell::AssetHandler inner, std::function<ServiceOutcome()> awaitService);

}  // namespace keldran::local_service
