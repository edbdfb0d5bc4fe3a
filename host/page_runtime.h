#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "common/result.h"

namespace keldran::host {

// What the host tells the page before any of its scripts run: where the journal service
// is (and whether it runs on this computer), which update manifest the menu reads, and
// the running build's platform key.
struct PageRuntime {
  std::optional<std::string> apiBaseUrl;
  bool localService = false;
  std::optional<std::string> updateManifestUrl;
  std::optional<std::string> platformKey;
};

// A usable API root for KELDRAN_API_URL: an absolute http or https address with a host,
// no user name or password, no query or fragment, printable ASCII only; one trailing "/"
// is dropped. The error says why the value cannot be used.
common::Result<std::string> validateApiUrl(std::string_view value);

// The API root from the environment: nothing when KELDRAN_API_URL is unset or blank, or
// when it is unusable, which is logged with the reason (the page then keeps the service
// address it was built with).
std::optional<std::string> apiUrlFromEnvironment();

// True when KELDRAN_API_URL holds anything but blanks: the trader chose a service, usable
// or not, so the window starts none of its own.
bool apiUrlConfigured();

// The user script that hands `runtime` to the page as `window.__KELDRAN_RUNTIME__`. Values
// are JSON-encoded with everything outside printable ASCII escaped, so no value can end
// the literal or the statement.
std::string pageRuntimeScript(const PageRuntime& runtime);

}  // namespace keldran::host
