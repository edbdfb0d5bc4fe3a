#include "http/pipeline.h"

#include <soci/error.h>

#include <algorithm>
#include <cctype>

#include "common/text.h"
#include "domain/text.h"
#include "http/problem.h"

namespace keldran::http {
namespace {

constexpr const char* kAllowedMethods = "GET, POST, PATCH, DELETE";
constexpr const char* kAllowedHeaders = "Authorization, Content-Type";
constexpr const char* kPreflightMaxAge = "600";

bool startsWith(const std::string& text, std::string_view prefix) {
  return text.compare(0, prefix.size(), prefix) == 0;
}

bool isDistributionPath(const std::string& path) {
  return startsWith(path, "/update/") || startsWith(path, "/download/");
}

// Raises 414, 431 or 413 for a request over the size limits, 503 for a body refused
// while the server held too many others, 507 for one it had no file for.
void checkSizes(const Request& request) {
  if (request.path.size() + request.query.size() > kMaxUrlBytes)
    throw ApiError(414, "The request address is longer than 32 KiB");
  const bool headerTooLong = std::any_of(request.headers.begin(), request.headers.end(), [](const auto& header) {
    return header.first.size() + header.second.size() > kMaxHeaderBytes;
  });
  if (headerTooLong || request.headers.size() > kMaxHeaderCount)
    throw ApiError(431, "The request headers are larger than allowed (at most 100 headers of 32 KiB each)");
  const std::uint64_t limit = bodyLimit(request.method, request.path);
  if (request.bodyTooLarge || request.body.size() > limit) throw payloadTooLarge(limit);
  if (request.bodyUnstorable)
    throw ApiError(507,
                   "The service cannot keep the request body while it arrives: no file could be made or written "
                   "for it in its temporary folder (missing, not writable or full); nothing was changed");
  if (request.serverBusy)
    throw ApiError(503, "The service is receiving too many request bodies at once; try again shortly", {},
                   std::chrono::seconds(1));
}

// Two Host fields leave it to each reader which one counts (a proxy may route by one
// and this service check the other): HTTP/1.1 requires refusing such a request.
void checkSingleHost(const Request& request) {
  const auto hosts = std::count_if(request.headers.begin(), request.headers.end(),
                                   [](const auto& header) { return common::equalsIgnoringCase(header.first, "host"); });
  if (hosts > 1) throw badRequest("A request must not carry more than one Host header");
}

// Every body is JSON. Refusing other types also means a page of another origin
// cannot send a body without the browser asking first (a "simple" request may
// only carry text/plain, form or multipart bodies).
void checkBodyType(const Request& request) {
  if (request.body.empty() && !request.bodyFile) return;
  std::string type = request.header("Content-Type").value_or("");
  type = common::asciiLower(type.substr(0, type.find(';')));
  type.erase(0, type.find_first_not_of(" \t"));
  type.erase(type.find_last_not_of(" \t") + 1);
  if (type != "application/json") throw ApiError(415, "Request bodies must be sent as application/json");
}

// A broken escape must not read as an absent key: a client with a mangled
// cursor would get the first page again and again.
void checkQuery(const Request& request) {
  std::string_view rest = request.query;
  while (!rest.empty()) {
    const auto amp = rest.find('&');
    const std::string_view pair = rest.substr(0, amp);
    rest = amp == std::string_view::npos ? std::string_view() : rest.substr(amp + 1);
    const auto eq = pair.find('=');
    const auto key = percentDecode(pair.substr(0, eq), true);
    const bool valueBroken = eq != std::string_view::npos && !percentDecode(pair.substr(eq + 1), true);
    if (!key || valueBroken) {
      const std::string name = key ? *key : std::string(pair.substr(0, eq));
      throw badRequest("The query value of \"" + name + "\" is not valid percent-encoding");
    }
  }
}

}  // namespace

bool spoolsBody(std::string_view method, std::string_view path) {
  return method == "POST" && path == "/api/v1/backup/restore";
}

std::uint64_t bodyLimit(std::string_view method, std::string_view path) {
  return spoolsBody(method, path) ? kMaxSpooledBodyBytes : kMaxBodyBytes;
}

bool hashesPassword(std::string_view path) {
  for (std::string_view route :
       {"/api/v1/auth/register", "/api/v1/auth/login", "/api/v1/auth/reset-password", "/api/v1/settings/password"})
    if (path == route) return true;
  return false;
}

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
    checkSingleHost(request);
    if (allowedHosts_) {
      const std::string host = common::asciiLower(request.header("Host").value_or(""));
      if (std::find(allowedHosts_->begin(), allowedHosts_->end(), host) == allowedHosts_->end())
        throw ApiError(421, "This service answers only to its own address");
    }
    checkBodyType(request);
    checkQuery(request);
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
