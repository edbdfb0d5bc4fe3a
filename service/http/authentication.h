#pragma once

#include <string>

#include "http/app_context.h"
#include "http/message.h"

namespace keldran::http {

// The signed-in account behind a request and the session it used.
struct Caller {
  std::string userId;
  std::string sessionId;
};

// Reads "Authorization: Bearer <access token>" and finds its live session.
// Raises 401 "Not signed in" for a missing, malformed, unknown or expired token.
Caller authenticate(storage::Transaction& tx, const Request& request);
// The same in a read transaction of its own.
Caller authenticate(AppContext& context, const Request& request);

}  // namespace keldran::http
