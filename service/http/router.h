#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "http/message.h"

namespace keldran::http {

// Values of the {name} segments of a matched pattern, percent-decoded.
using PathParams = std::map<std::string, std::string>;
using Handler = std::function<Response(const Request&, const PathParams&)>;

// Maps method and path to a handler. Patterns are absolute paths whose segments
// are literal or {name}; a literal segment wins over {name} ("/trades/trash"
// before "/trades/{id}"). A path known under other methods gives 405 with Allow,
// an unknown path 404, both as problem replies.
class Router {
 public:
  void add(std::string method, std::string pattern, Handler handler);
  Response dispatch(const Request& request) const;

 private:
  struct Route {
    std::string method;
    std::vector<std::string> segments;
    std::size_t literalCount = 0;
    Handler handler;
  };

  static bool matches(const Route& route, const std::vector<std::string>& segments, PathParams& params);
  std::vector<Route> routes_;
};

std::vector<std::string> splitPath(const std::string& path);

}  // namespace keldran::http
