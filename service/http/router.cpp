/*
 * Splits a request path into segments and matches them against the registered patterns one by one,
 * decoding each {name} segment into a path parameter. Among routes whose pattern matches and whose
 * method is the request's, the one with the most literal segments wins, and its handler makes the
 * reply. Routes that match only under other methods are gathered for a 405 reply with Allow; with
 * none at all, dispatch throws a 404.
 */
#include "http/router.h"

#include "domain/text.h"
#include "http/problem.h"

namespace keldran::http {
namespace {

// "{}" has no name, so it counts as a literal segment.
bool isParameter(const std::string& segment) {
  return segment.size() > 2 && segment.front() == '{' && segment.back() == '}';
}

}  // namespace

std::vector<std::string> splitPath(const std::string& path) {
  std::vector<std::string> segments;
  // "/a/b" gives ["a","b"], "/" gives [""] and "/a/" gives ["a",""], so a trailing slash never
  // matches a pattern without one.
  std::size_t start = path.empty() || path.front() != '/' ? 0 : 1;
  while (start <= path.size()) {
    const std::size_t end = std::min(path.find('/', start), path.size());
    segments.push_back(path.substr(start, end - start));
    start = end + 1;
  }
  return segments;
}

void Router::add(std::string method, std::string pattern, Handler handler) {
  Route route{std::move(method), splitPath(pattern), 0, std::move(handler)};
  for (const std::string& segment : route.segments) route.literalCount += !isParameter(segment);
  routes_.push_back(std::move(route));
}

bool Router::matches(const Route& route, const std::vector<std::string>& segments, PathParams& params) {
  if (route.segments.size() != segments.size()) return false;
  // The same map is reused for every route, so values from an earlier partial match must not leak
  // in.
  params.clear();
  for (std::size_t i = 0; i < segments.size(); ++i) {
    const std::string& expected = route.segments[i];
    if (isParameter(expected)) {
      // Identifiers are text: a value that is not, or holds control bytes, names nothing.
      auto value = percentDecode(segments[i], false);
      if (!value || value->empty() || !isValidUtf8(*value) || hasControlCharacter(*value)) return false;
      params[expected.substr(1, expected.size() - 2)] = std::move(*value);
    } else if (expected != segments[i]) {
      return false;
    }
  }
  return true;
}

Response Router::dispatch(const Request& request) const {
  const std::vector<std::string> segments = splitPath(request.path);
  const Route* best = nullptr;
  PathParams bestParams, params;
  std::string allowed;
  for (const Route& route : routes_) {
    if (!matches(route, segments, params)) continue;
    if (route.method != request.method) {
      if (allowed.find(route.method) == std::string::npos) allowed += (allowed.empty() ? "" : ", ") + route.method;
      continue;
    }
    // Strictly greater: of two equally literal matches, the one added first keeps the request.
    if (!best || route.literalCount > best->literalCount) {
      best = &route;
      bestParams = params;
    }
  }
  if (best) return best->handler(request, bestParams);
  if (allowed.empty()) throw notFound("No such endpoint: " + request.path);
  Response response = problemResponse(ApiError(405, request.method + " is not allowed here; use " + allowed));
  response.setHeader("Allow", allowed);
  return response;
}

}  // namespace keldran::http
