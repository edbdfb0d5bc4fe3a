#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace keldran::shell {

enum class NavigationDecision {
  Allow,          // stays in the window
  OpenInBrowser,  // handed to the system browser, ignored in the window
  Ignore,         // neither followed nor opened
};

// Where a navigation of the window goes. The page's own origins, blob: and about:
// stay inside; other http(s) addresses go to the browser; anything else is dropped.
NavigationDecision decideNavigation(std::string_view uri, const std::vector<std::string>& ownOrigins);

// Where a request for a new window goes: never a window of ours.
NavigationDecision decideNewWindow(std::string_view uri);

// "scheme://host[:port]" of an absolute URL, lower-cased; empty when it has none.
std::string originOf(std::string_view uri);

}  // namespace keldran::shell
