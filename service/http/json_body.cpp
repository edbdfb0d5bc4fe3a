#include "http/json_body.h"

#include "http/problem.h"

namespace keldran::http {

nlohmann::json parseJsonObject(const Request& request) {
  nlohmann::json body = nlohmann::json::parse(request.body, nullptr, false);
  if (body.is_discarded()) throw badRequest("The request body is not valid JSON");
  if (!body.is_object()) throw badRequest("The request body must be a JSON object");
  return body;
}

std::optional<std::string> optionalString(const nlohmann::json& body, const char* key) {
  const auto found = body.find(key);
  if (found == body.end()) return std::nullopt;
  if (!found->is_string()) throw badRequest(std::string(key) + " must be a string");
  return found->get<std::string>();
}

std::optional<std::optional<std::string>> optionalNullableString(const nlohmann::json& body, const char* key) {
  const auto found = body.find(key);
  if (found == body.end()) return std::nullopt;
  if (found->is_null()) return std::optional<std::string>();
  if (!found->is_string()) throw badRequest(std::string(key) + " must be a string or null");
  return std::optional<std::string>(found->get<std::string>());
}

}  // namespace keldran::http
