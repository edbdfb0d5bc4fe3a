#include "local_service/document_gate.h"

#include "common/text.h"
#include "local_service/failure_page.h"

namespace local_service {

shell::AssetHandler gateDocuments(shell::AssetHandler inner, std::function<ServiceOutcome()> awaitService) {
  return [inner = std::move(inner), awaitService = std::move(awaitService)](const shell::AssetRequest& request) {
    auto reply = inner(request);
    auto type = shell::findHeader(reply.headers, "Content-Type");
    if (!type || !common::startsWithIgnoringCase(*type, "text/html")) return reply;
    auto outcome = awaitService();
    if (outcome.apiUrl) return reply;
    return shell::AssetResponse{
        .status = 503,
        .headers = {{"Content-Type", "text/html; charset=utf-8"}, {"Cache-Control", "no-store"}},
        .body = failurePage(outcome.failure, outcome.logFile.string()),
    };
  };
}

}  // namespace local_service
