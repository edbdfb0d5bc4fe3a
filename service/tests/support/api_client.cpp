/*
 * Sends HTTP requests to the service under test over one kept-alive connection and returns each
 * answer as a Reply with status, body and headers. get, post, patch and del add the /api/v1
 * prefix, serialize the JSON body and add a bearer token, then pass through send, which also
 * records each answer with logReply.
 */
#include "support/api_client.h"

#include <httplib.h>

#include "support/reply_log.h"

namespace keldran::testing {

// Parsing does not throw: a body that is not JSON yields a discarded value.
nlohmann::json Reply::json() const { return nlohmann::json::parse(body, nullptr, false); }

// Header names are matched case-insensitively; with repeated headers the first one in multimap
// order wins.
std::optional<std::string> Reply::header(const std::string& name) const {
  for (const auto& [key, value] : headers)
    if (strcasecmp(key.c_str(), name.c_str()) == 0) return value;
  return std::nullopt;
}

ApiClient::ApiClient(unsigned short port) : client_(std::make_unique<httplib::Client>("127.0.0.1", port)) {
  client_->set_tcp_nodelay(true);
  client_->set_keep_alive(true);
  // Reads wait up to 30 seconds before the request counts as failed.
  client_->set_read_timeout(30, 0);
}

ApiClient::~ApiClient() = default;
ApiClient::ApiClient(ApiClient&&) noexcept = default;

Reply ApiClient::send(const std::string& method, const std::string& path, const std::string& body,
                      const Headers& headers) {
  httplib::Request request;
  request.method = method;
  request.path = path;
  for (const auto& [name, value] : headers) request.headers.emplace(name, value);
  // A Content-Type is added only when there is a body and the caller did not set one, so an empty
  // body goes out with no content type.
  if (!body.empty()) {
    request.body = body;
    if (!request.has_header("Content-Type")) request.headers.emplace("Content-Type", "application/json");
  }
  const httplib::Result result = client_->send(request);
  Reply reply;
  // No answer leaves status 0 and empty fields, and nothing is logged.
  if (!result) return reply;
  reply.status = result->status;
  reply.body = result->body;
  for (const auto& [name, value] : result->headers) reply.headers.emplace(name, value);
  logReply(method, path, reply.status, reply.body);
  return reply;
}

Reply ApiClient::sendApi(const std::string& method, const std::string& apiPath,
                         const std::optional<nlohmann::json>& body, const std::string& token) {
  Headers headers;
  // An empty token sends no Authorization header at all, for unauthenticated calls.
  if (!token.empty()) headers.emplace("Authorization", "Bearer " + token);
  // A missing body becomes an empty string, which send treats as having no body.
  return send(method, "/api/v1" + apiPath, body ? body->dump() : "", headers);
}

Reply ApiClient::get(const std::string& apiPath, const std::string& token) {
  return sendApi("GET", apiPath, std::nullopt, token);
}
Reply ApiClient::post(const std::string& apiPath, const nlohmann::json& body, const std::string& token) {
  return sendApi("POST", apiPath, body, token);
}
Reply ApiClient::patch(const std::string& apiPath, const nlohmann::json& body, const std::string& token) {
  return sendApi("PATCH", apiPath, body, token);
}
Reply ApiClient::del(const std::string& apiPath, const std::string& token) {
  return sendApi("DELETE", apiPath, std::nullopt, token);
}

}  // namespace keldran::testing
