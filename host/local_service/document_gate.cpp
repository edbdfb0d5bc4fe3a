/*
 * Wraps an asset handler so that HTML replies wait for the journal service's outcome. When the
 * service has failed, the page is replaced by an uncached 503 failure page. Non-HTML replies
 * return without waiting.
 */
#include "local_service/document_gate.h"

#include "common/text.h"
#include "local_service/failure_page.h"

namespace keldran::local_service {

namespace {

// The page speaks to the trader: the unit that raised the error is left out.
std::string forTheTrader(std::string_view reason) {
  // Example: "local service: cannot create /x: denied" becomes "cannot create /x: denied"; other
  // reasons are kept whole.
  constexpr std::string_view kUnit = "local service: ";
  return std::string(reason.starts_with(kUnit) ? reason.substr(kUnit.size()) : reason);
}

}  // namespace

shell::AssetHandler gateDocuments(shell::AssetHandler inner, std::function<ServiceOutcome()> awaitService) {
  return [inner = std::move(inner), awaitService = std::move(awaitService)](const shell::AssetRequest& request) {
    // The inner handler runs first, because only its Content-Type tells whether this reply is a
    // page.
    auto reply = inner(request);
    auto type = shell::findHeader(reply.headers, "Content-Type");
    // The comparison ignores case, so "TEXT/HTML; charset=utf-8" is gated too. A reply with no
    // Content-Type passes.
    if (!type || !common::startsWithIgnoringCase(*type, "text/html")) return reply;
    auto outcome = awaitService();
    if (outcome.apiUrl) return reply;
    // no-store makes the "Try again" reload come back through the gate instead of showing a cached
    // failure.
    return shell::AssetResponse{
        .status = 503,
        .headers = {{"Content-Type", "text/html; charset=utf-8"}, {"Cache-Control", "no-store"}},
        .body = failurePage(forTheTrader(outcome.failure), outcome.logFile.string()),
    };
  };
}

}  // namespace keldran::local_service
