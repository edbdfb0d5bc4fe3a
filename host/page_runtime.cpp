/*
 * Checks the KELDRAN_API_URL environment value with plain string scans, and builds the script that
 * hands the page its runtime settings. validateApiUrl strips the scheme, cuts the authority at the
 * first slash and tests it with hostOf and validPort. apiUrlFromEnvironment trims the variable and
 * validates it; a rejected value is logged and dropped. apiUrlConfigured only checks that the
 * trimmed value is non-empty. pageRuntimeScript writes only the settings that are present.
 */
#include "page_runtime.h"

#include <algorithm>
#include <cstdlib>

#include <nlohmann/json.hpp>

#include "common/text.h"
#include "shell/logger.h"

namespace keldran::host {

namespace {

constexpr std::string_view kApiUrlVariable = "KELDRAN_API_URL";

common::Error problem(std::string_view value, std::string_view reason) {
  return common::Error(std::string(kApiUrlVariable) + ": \"" + std::string(value) + "\" " + std::string(reason));
}

// The part after "[" host "]" or host, as ":port", must be a port number.
bool validPort(std::string_view hostAndPort) {
  auto close = hostAndPort.rfind(']');
  auto colon = hostAndPort.rfind(':');
  // No colon after the last "]" means no port was given, so "[::1]" and "example.org" pass, while
  // "[::1]:8080" goes on to check "8080".
  if (colon == std::string_view::npos || (close != std::string_view::npos && colon < close)) return true;
  auto digits = hostAndPort.substr(colon + 1);
  if (digits.empty() || digits.size() > 5 ||
      !std::ranges::all_of(digits, [](char c) { return c >= '0' && c <= '9'; })) {
    return false;
  }
  // At most five digits, so stoi cannot overflow; "99999" parses and then fails the range check,
  // as does "0".
  auto port = std::stoi(std::string(digits));
  return port >= 1 && port <= 65535;
}

std::string_view hostOf(std::string_view hostAndPort) {
  // For "[::1]:80" this gives "[::1]". validateApiUrl rejects an unclosed "[" before calling this.
  // Without a colon, find gives npos and the whole text is the host.
  if (hostAndPort.starts_with('[')) return hostAndPort.substr(0, hostAndPort.find(']') + 1);
  return hostAndPort.substr(0, hostAndPort.find(':'));
}

}  // namespace

common::Result<std::string> validateApiUrl(std::string_view value) {
  if (!std::ranges::all_of(value, [](char c) { return c > 0x20 && c < 0x7f; })) {
    return problem(value, "holds blanks, control characters or non-ASCII characters (percent-encode them)");
  }
  std::string_view rest;
  if (common::startsWithIgnoringCase(value, "http://")) {
    rest = value.substr(7);
  } else if (common::startsWithIgnoringCase(value, "https://")) {
    rest = value.substr(8);
  } else {
    return problem(value, "is not an absolute http or https address");
  }
  // Searched across the whole value, not only the path, so a "?" or "#" anywhere is refused.
  if (value.find_first_of("?#") != std::string_view::npos) return problem(value, "carries a query or fragment");
  auto authority = rest.substr(0, rest.find('/'));
  if (authority.find('@') != std::string_view::npos) return problem(value, "carries a user name or password");
  if (authority.starts_with('[') && authority.find(']') == std::string_view::npos) {
    return problem(value, "has an unclosed IPv6 address");
  }
  if (hostOf(authority).empty()) return problem(value, "names no host");
  if (!validPort(authority)) return problem(value, "has an invalid port");
  std::string url(value);
  if (url.ends_with('/')) url.pop_back();
  return url;
}

std::optional<std::string> apiUrlFromEnvironment() {
  const char* configured = std::getenv(std::string(kApiUrlVariable).c_str());
  if (configured == nullptr || common::trimSpace(configured).empty()) return std::nullopt;
  auto url = validateApiUrl(common::trimSpace(configured));
  if (!url) {
    shell::logLine(url.error().message + "; using the service address built into the interface");
    return std::nullopt;
  }
  return std::move(url).value();
}

bool apiUrlConfigured() {
  const char* configured = std::getenv(std::string(kApiUrlVariable).c_str());
  return configured != nullptr && !common::trimSpace(configured).empty();
}

std::string pageRuntimeScript(const PageRuntime& runtime) {
  auto settings = nlohmann::json::object();
  if (runtime.apiBaseUrl) settings["apiBaseUrl"] = *runtime.apiBaseUrl;
  if (runtime.localService) settings["localService"] = true;
  if (runtime.updateManifestUrl) settings["updateManifestUrl"] = *runtime.updateManifestUrl;
  if (runtime.platformKey) settings["platformKey"] = *runtime.platformKey;
  // ensure_ascii escapes U+2028 and U+2029 too; invalid UTF-8 becomes U+FFFD.
  auto literal = settings.dump(-1, ' ', true, nlohmann::json::error_handler_t::replace);
  return "window.__KELDRAN_RUNTIME__ = Object.freeze(" + literal + ");";
}

}  // namespace keldran::host
