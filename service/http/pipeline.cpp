#include "http/pipeline.h"

#include <soci/error.h>

#include <algorithm>

#include "http/problem.h"

namespace keldran::http {
namespace {

constexpr const char* kAllowedMethods = "GET, POST, PATCH, DELETE";
constexpr const char* kAllowedHeaders = "Authorization, Content-Type";
constexpr const char* kPreflightMaxAge = "600";

bool startsWith(const std::string& text, std::string_view prefix) { return text.compare(0, prefix.size(), prefix) == 0; }

bool isDistributionPath(const std::string& path) { return startsWith(path, "/update/") || startsWith(path, "/download/"); }

// Raises 414, 431 or 413 for a request over the size limits.
void checkSizes(const Request& request) {
  if (request.path.size() + request.query.size() > kMaxUrlBytes)
    throw ApiError(414, "The request address is longer than 32 KiB");
  const bool headerTooLong = std::any_of(request.headers.begin(), request.headers.end(), [](const auto& header) {
    return header.first.size() + header.second.size() > kMaxHeaderBytes;
  });
  if (headerTooLong || request.headers.size() > kMaxHeaderCount)
    throw ApiError(431, "The request headers are larger than allowed (at most 100 headers of 32 KiB each)");
  if (request.body.size() > kMaxBodyBytes) throw payloadTooLarge();
}

}  // namespace

bool Pipeline::isAllowedOrigin(const std::optional<std::string>& origin) const {
  return origin && std::find(allowedOrigins_.begin(), allowedOrigins_.end(), *origin) != allowedOrigins_.end();
}

Response Pipeline::handle(const Request& request) const {
  const bool isApi = startsWith(request.path, "/api/");
  Response response = request.method == "OPTIONS" ? preflight(request, isApi) : dispatch(request);
  const auto origin = request.header("Origin");
  if (isApi && isAllowedOrigin(origin)) {
    response.setHeader("Access-Control-Allow-Origin", *origin);
    response.setHeader("Access-Control-Expose-Headers", "Retry-After");
  }
  if (isApi) response.setHeader("Vary", "Origin");
  if (isDistributionPath(request.path)) response.setHeader("Access-Control-Allow-Origin", "*");
  return response;
}

Response Pipeline::dispatch(const Request& request) const {
  try {
    checkSizes(request);
    return router_.dispatch(request);
  } catch (const ApiError& error) {
    return problemResponse(error);
  } catch (const soci::soci_error& error) {
    // Without its context: that would list the bound values (emails, hashes).
    log_.line("error: " + request.method + " " + request.path + ": database: " + error.get_error_message());
    return internalErrorResponse();
  } catch (const std::exception& error) {
    log_.line("error: " + request.method + " " + request.path + ": " + error.what());
    return internalErrorResponse();
  }
}

Response Pipeline::preflight(const Request& request, bool isApi) const {
  if (isDistributionPath(request.path)) {
    Response response = Response::noContent();
    response.setHeader("Access-Control-Allow-Methods", "GET");
    return response;
  }
  if (!isApi) return problemResponse(notFound("No such endpoint: " + request.path));
  if (!isAllowedOrigin(request.header("Origin")))
    return problemResponse(ApiError(403, "This origin may not call the journal service"));
  Response response = Response::noContent();
  response.setHeader("Access-Control-Allow-Methods", kAllowedMethods);
  response.setHeader("Access-Control-Allow-Headers", kAllowedHeaders);
  response.setHeader("Access-Control-Max-Age", kPreflightMaxAge);
  return response;
}

}  // namespace keldran::http
