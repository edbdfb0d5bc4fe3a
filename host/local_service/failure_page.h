#pragma once

#include <string>

namespace keldran::local_service {

// The page the window shows when the journal service cannot run: the reason, where its
// log is and a "Try again" button that loads the page again. English, or Turkish when the
// page's language is Turkish. Every value is HTML-escaped.
std::string failurePage(const std::string& reason, const std::string& logFile);

}  // namespace keldran::local_service
