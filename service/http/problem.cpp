/*
 * Turns raised ApiErrors into JSON problem replies. The helpers build ApiErrors with fixed
 * statuses, refused maps an InputError's kind to a status, and refuseAny raises it when problems
 * were found. problemResponse builds the body from reasonPhrase, status and detail, adding field
 * errors and Retry-After when present.
 */
#include "http/problem.h"

namespace keldran::http {

// Statuses without a case fall to the default, so an unlisted status such as 418 would still be
// titled Internal Server Error.
std::string reasonPhrase(int status) {
  switch (status) {
    case 200:
      return "OK";
    case 201:
      return "Created";
    case 204:
      return "No Content";
    case 400:
      return "Bad Request";
    case 401:
      return "Unauthorized";
    case 403:
      return "Forbidden";
    case 404:
      return "Not Found";
    case 405:
      return "Method Not Allowed";
    case 409:
      return "Conflict";
    case 413:
      return "Payload Too Large";
    case 414:
      return "URI Too Long";
    case 415:
      return "Unsupported Media Type";
    case 421:
      return "Misdirected Request";
    case 422:
      return "Unprocessable Entity";
    case 429:
      return "Too Many Requests";
    case 431:
      return "Request Header Fields Too Large";
    case 503:
      return "Service Unavailable";
    case 507:
      return "Insufficient Storage";
    default:
      return "Internal Server Error";
  }
}

// Base classes are initialized before members, so runtime_error copies detail before detail_ takes
// it by move; what() and detail() give the same text.
ApiError::ApiError(int status, std::string detail, FieldErrors errors, std::optional<std::chrono::seconds> retryAfter)
    : std::runtime_error(detail),
      status_(status),
      detail_(std::move(detail)),
      errors_(std::move(errors)),
      retryAfter_(retryAfter) {}

ApiError badRequest(std::string detail) { return ApiError(400, std::move(detail)); }
ApiError notSignedIn() { return ApiError(401, "Not signed in"); }
ApiError unauthorized(std::string detail) { return ApiError(401, std::move(detail)); }
ApiError notFound(std::string detail) { return ApiError(404, std::move(detail)); }
ApiError conflict(std::string detail) { return ApiError(409, std::move(detail)); }
// Shifting by 20 gives whole MiB rounded down: 1048576 reads 1 MiB, 268435456 reads 256 MiB.
ApiError payloadTooLarge(std::uint64_t limitBytes) {
  return ApiError(413, "The request body is larger than " + std::to_string(limitBytes >> 20) + " MiB");
}

ApiError validationFailed(FieldErrors errors) {
  return refused(InputError{InputErrorKind::Invalid, std::move(errors)});
}

ApiError tooManyRequests(std::chrono::seconds retryAfter) {
  return ApiError(429, "Too many attempts; try again in " + std::to_string(retryAfter.count()) + " seconds", {},
                  retryAfter);
}

// Only the Invalid kind keeps the field errors; WrongType and NotFound replies carry the detail
// alone.
ApiError refused(InputError error) {
  std::string detail = error.detail();
  switch (error.kind) {
    case InputErrorKind::WrongType:
      return ApiError(400, std::move(detail));
    case InputErrorKind::NotFound:
      return ApiError(404, std::move(detail));
    case InputErrorKind::Invalid:
      break;
  }
  return ApiError(422, std::move(detail), std::move(error.errors));
}

// With no problems found this returns normally and raises nothing.
void refuseAny(Problems& problems) {
  if (problems.any()) throw refused(problems.take());
}

Response problemResponse(const ApiError& error) {
  nlohmann::json body = {
      {"title", reasonPhrase(error.status())}, {"status", error.status()}, {"detail", error.detail()}};
  // The errors key is added only when there is at least one field error; otherwise the body holds
  // title, status and detail alone.
  if (!error.errors().empty()) {
    nlohmann::json errors = nlohmann::json::array();
    for (const FieldError& fieldError : error.errors())
      errors.push_back({{"field", fieldError.field}, {"message", fieldError.message}});
    body["errors"] = std::move(errors);
  }
  Response response = Response::json(error.status(), body);
  // Whole seconds, e.g. tooManyRequests(std::chrono::seconds(30)) sends Retry-After: 30.
  if (error.retryAfter()) response.setHeader("Retry-After", std::to_string(error.retryAfter()->count()));
  return response;
}

Response internalErrorResponse() {
  return problemResponse(ApiError(500, "Something went wrong on the server; please try again"));
}

}  // namespace keldran::http
