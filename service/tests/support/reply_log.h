#pragma once

#include <string>

namespace keldran::testing {

// Appends one reply of the service, with the request that got it and the running test's
// name, to this process's file in the reply log folder (KELDRAN_REPLY_LOG_DIR, set by the
// build). After the suites, the folder is checked against the API description.
void logReply(const std::string& method, const std::string& path, int status, const std::string& body);

}  // namespace keldran::testing
