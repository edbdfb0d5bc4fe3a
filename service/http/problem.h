#pragma once

#include <chrono>
#include <optional>
#include <stdexcept>
#include <string>

#include "domain/field_error.h"
#include "domain/input_error.h"
#include "http/message.h"

namespace keldran::http {

// A failure that a handler raises; problemResponse turns it into the reply. Every
// detail is one sentence for the user, without a closing full stop.
class ApiError : public std::runtime_error {
 public:
  ApiError(int status, std::string detail, FieldErrors errors = {},
           std::optional<std::chrono::seconds> retryAfter = std::nullopt);

  int status() const { return status_; }
  const std::string& detail() const { return detail_; }
  const FieldErrors& errors() const { return errors_; }
  std::optional<std::chrono::seconds> retryAfter() const { return retryAfter_; }

 private:
  int status_;
  std::string detail_;
  FieldErrors errors_;
  std::optional<std::chrono::seconds> retryAfter_;
};

ApiError badRequest(std::string detail);                                         // 400
ApiError notSignedIn();                                                          // 401 "Not signed in"
ApiError unauthorized(std::string detail);                                       // 401
ApiError notFound(std::string detail = "The requested resource was not found");  // 404
ApiError conflict(std::string detail);                                           // 409
ApiError payloadTooLarge(std::uint64_t limitBytes);                              // 413
ApiError validationFailed(FieldErrors errors);                                   // 422, as refused
ApiError tooManyRequests(std::chrono::seconds retryAfter);                       // 429 with Retry-After

// Refused input, by kind: a wrong JSON type 400, a name of something that is not
// there 404, broken rules 422 with every problem listed; the detail names the first.
ApiError refused(InputError error);
// Raises refused() with the problems found, if any.
void refuseAny(Problems& problems);

// The standard reason phrase of a status ("Not Found").
std::string reasonPhrase(int status);

// The JSON problem reply {"title","status","detail"[,"errors"]} for an error.
Response problemResponse(const ApiError& error);
// The generic 500 reply; the cause belongs in the log only.
Response internalErrorResponse();

}  // namespace keldran::http
