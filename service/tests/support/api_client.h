#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

namespace httplib {
class Client;
}

namespace keldran::testing {

struct Reply {
  int status = 0;  // 0 when no reply came (connection refused or closed)
  std::string body;
  std::multimap<std::string, std::string> headers;

  nlohmann::json json() const;
  std::optional<std::string> header(const std::string& name) const;
};

using Headers = std::multimap<std::string, std::string>;

// An HTTP/1.1 client for one server on 127.0.0.1, keeping its connection alive.
class ApiClient {
 public:
  explicit ApiClient(unsigned short port);
  ~ApiClient();
  ApiClient(ApiClient&&) noexcept;

  // Sends `body` as it is (Content-Type application/json when not empty).
  Reply send(const std::string& method, const std::string& path, const std::string& body = "",
             const Headers& headers = {});

  // The same for JSON bodies and an optional bearer token; paths are below /api/v1.
  Reply get(const std::string& apiPath, const std::string& token = "");
  Reply post(const std::string& apiPath, const nlohmann::json& body, const std::string& token = "");
  Reply patch(const std::string& apiPath, const nlohmann::json& body, const std::string& token = "");
  Reply del(const std::string& apiPath, const std::string& token = "");

 private:
  Reply sendApi(const std::string& method, const std::string& apiPath, const std::optional<nlohmann::json>& body,
                const std::string& token);
  std::unique_ptr<httplib::Client> client_;
};

}  // namespace keldran::testing
