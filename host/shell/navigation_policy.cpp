#include "shell/navigation_policy.h"

#include <algorithm>
#include <cctype>

#include "common/text.h"

namespace keldran::shell {

namespace {

std::string schemeOf(std::string_view uri) {
  auto colon = uri.find(':');
  // No colon, or a colon first, means no scheme; "/path" and ":x" both give "".
  if (colon == std::string_view::npos || colon == 0) return {};
  auto scheme = uri.substr(0, colon);
  bool valid = std::isalpha(static_cast<unsigned char>(scheme[0])) && std::ranges::all_of(scheme, [](unsigned char c) {
                 return std::isalnum(c) || c == '+' || c == '-' || c == '.';
               });
  return valid ? common::asciiLower(scheme) : std::string();
}

bool isWebAddress(std::string_view uri) {
  auto scheme = schemeOf(uri);
  return (scheme == "http" || scheme == "https") && !originOf(uri).empty();
}

}  // namespace

std::string originOf(std::string_view uri) {
  auto scheme = schemeOf(uri);
  // Only URIs with "://" after the scheme have an origin, so "mailto:a@b" and "about:blank" give
  // "".
  if (scheme.empty() || uri.substr(scheme.size(), 3) != "://") return {};
  auto rest = uri.substr(scheme.size() + 3);
  auto authority = rest.substr(0, rest.find_first_of("/?#"));
  if (auto at = authority.rfind('@'); at != std::string_view::npos) authority.remove_prefix(at + 1);
  if (authority.empty()) return {};
  return scheme + "://" + common::asciiLower(authority);
}

NavigationDecision decideNavigation(std::string_view uri, const std::vector<std::string>& ownOrigins) {
  auto scheme = schemeOf(uri);
  // blob: and about: stay in the window whatever their origin.
  if (scheme == "blob" || scheme == "about") return NavigationDecision::Allow;
  auto origin = originOf(uri);
  if (!origin.empty() && std::ranges::find(ownOrigins, origin) != ownOrigins.end()) {
    return NavigationDecision::Allow;
  }
  return isWebAddress(uri) ? NavigationDecision::OpenInBrowser : NavigationDecision::Ignore;
}

NavigationDecision decideNewWindow(std::string_view uri) {
  return isWebAddress(uri) ? NavigationDecision::OpenInBrowser : NavigationDecision::Ignore;
}

}  // namespace keldran::shell
