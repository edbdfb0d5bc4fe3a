#include "http/json_body.h"

#include "http/problem.h"

#include <vector>

namespace keldran::http {
namespace {

bool holdsNul(const std::string& text) { return text.find('\0') != std::string::npos; }

// True when a key or string anywhere in `value` holds U+0000. Walks with a stack
// of its own: a body may nest deeper than the thread's stack allows.
bool anyTextHoldsNul(const nlohmann::json& value) {
  std::vector<const nlohmann::json*> pending{&value};
  while (!pending.empty()) {
    const nlohmann::json& item = *pending.back();
    pending.pop_back();
    if (item.is_string() && holdsNul(item.get_ref<const std::string&>())) return true;
    if (item.is_object())
      for (const auto& [key, member] : item.items()) {
        if (holdsNul(key)) return true;
        pending.push_back(&member);
      }
    if (item.is_array())
      for (const nlohmann::json& element : item) pending.push_back(&element);
  }
  return false;
}

}  // namespace

nlohmann::json parseJsonObject(const Request& request) {
  nlohmann::json body = nlohmann::json::parse(request.body, nullptr, false);
  if (body.is_discarded()) throw badRequest("The request body is not valid JSON");
  if (!body.is_object()) throw badRequest("The request body must be a JSON object");
  // PostgreSQL text cannot hold U+0000: it would cut the value short there.
  if (anyTextHoldsNul(body)) throw badRequest("Text in the request body must not contain the character U+0000");
  return body;
}

}  // namespace keldran::http
