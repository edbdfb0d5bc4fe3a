#include <gtest/gtest.h>
#include <httplib.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <mutex>
#include <thread>

#include "assets/dev_server_proxy.h"

namespace keldran::assets {
namespace {

struct Seen {
  std::string method;
  std::string target;
  httplib::Headers headers;
  std::string body;
};

// A development server stand-in that records the last request and answers 201.
class DevServer {
 public:
  DevServer() {
    server_.set_tcp_nodelay(true);
    auto record = [this](const httplib::Request& request, httplib::Response& response) {
      {
        std::lock_guard lock(mutex_);
        seen_ = {request.method, request.target, request.headers, request.body};
      }
      response.status = 201;
      response.set_header("X-Reply", "from-dev-server");
      response.set_header("Keep-Alive", "timeout=5");
      response.set_content("reply:" + request.body, "text/plain");
    };
    for (auto method : {&httplib::Server::Get, &httplib::Server::Post, &httplib::Server::Put, &httplib::Server::Patch,
                        &httplib::Server::Delete}) {
      (server_.*method)(".*", record);
    }
    port_ = server_.bind_to_any_port("127.0.0.1");
    thread_ = std::thread([this] { server_.listen_after_bind(); });
    while (!server_.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ~DevServer() {
    server_.stop();
    thread_.join();
  }

  std::string address() const { return "http://127.0.0.1:" + std::to_string(port_); }
  Seen seen() {
    std::lock_guard lock(mutex_);
    return seen_;
  }

 private:
  httplib::Server server_;
  int port_ = 0;
  std::thread thread_;
  std::mutex mutex_;
  Seen seen_;
};

bool hasHeader(const httplib::Headers& headers, const std::string& name) { return headers.find(name) != headers.end(); }

TEST(DevServerProxy, ForwardsRequestAndPassesReplyBack) {
  DevServer server;
  auto proxy = assets::devServerProxy(server.address());
  auto response = proxy({
      .method = "POST",
      .path = "/api/items",
      .query = "a=1&b=two%20words",
      .headers = {{"X-Custom", "kept"},
                  {"Content-Type", "application/json"},
                  {"Connection", "X-Private"},
                  {"X-Private", "dropped"},
                  {"Keep-Alive", "timeout=1"},
                  {"Proxy-Authorization", "secret"},
                  {"TE", "trailers"},
                  {"Host", "keldran.invalid"}},
      .body = "{\"x\":1}",
  });

  auto seen = server.seen();
  EXPECT_EQ(seen.method, "POST");
  EXPECT_EQ(seen.target, "/api/items?a=1&b=two%20words");
  EXPECT_EQ(seen.body, "{\"x\":1}");
  EXPECT_EQ(seen.headers.find("X-Custom")->second, "kept");
  EXPECT_EQ(seen.headers.find("Content-Type")->second, "application/json");
  EXPECT_EQ(seen.headers.find("Host")->second, server.address().substr(7));
  for (const char* hop : {"X-Private", "Keep-Alive", "Proxy-Authorization", "TE"}) {
    EXPECT_FALSE(hasHeader(seen.headers, hop)) << hop;
  }

  EXPECT_EQ(response.status, 201);
  EXPECT_EQ(response.body, "reply:{\"x\":1}");
  EXPECT_EQ(shell::findHeader(response.headers, "X-Reply"), "from-dev-server");
  EXPECT_EQ(shell::findHeader(response.headers, "Content-Type"), "text/plain");
  EXPECT_FALSE(shell::findHeader(response.headers, "Keep-Alive").has_value());
}

TEST(DevServerProxy, ForwardsEveryMethodWithItsBody) {
  DevServer server;
  auto proxy = assets::devServerProxy(server.address());
  const std::pair<const char*, const char*> cases[] = {
      {"GET", ""}, {"PUT", "put-body"}, {"PATCH", "patch-body"}, {"DELETE", ""}, {"POST", ""}};
  for (const auto& [method, body] : cases) {
    auto response = proxy({.method = method, .path = "/x", .body = body});
    EXPECT_EQ(response.status, 201) << method;
    EXPECT_EQ(server.seen().method, method);
    EXPECT_EQ(server.seen().body, body) << method;
    EXPECT_EQ(server.seen().target, "/x") << method;
    // The page sent no Content-Type, so the development server sees none.
    EXPECT_FALSE(hasHeader(server.seen().headers, "Content-Type")) << method;
  }
}

// A port that nothing listens on: bound once to learn a free number, then closed.
int unusedPort() {
  int probe = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  bind(probe, reinterpret_cast<sockaddr*>(&address), sizeof address);
  socklen_t length = sizeof address;
  getsockname(probe, reinterpret_cast<sockaddr*>(&address), &length);
  close(probe);
  return ntohs(address.sin_port);
}

TEST(DevServerProxy, AnswersBadGatewayWhenServerIsDown) {
  auto proxy = assets::devServerProxy("http://127.0.0.1:" + std::to_string(unusedPort()));
  EXPECT_EQ(proxy({.method = "GET", .path = "/"}).status, 502);
  EXPECT_EQ(proxy({.method = "POST", .path = "/api", .body = "x"}).status, 502);
}

TEST(DevServerProxy, InvalidAddressAnswersInternalError) {
  for (const char* address : {"", "not a url", "ftp://localhost:21", "http://[::1"}) {
    auto response = assets::devServerProxy(address)({.method = "GET", .path = "/"});
    EXPECT_EQ(response.status, 500) << address;
    EXPECT_EQ(response.body, "invalid dev server URL") << address;
  }
}

}  // namespace
}  // namespace keldran::assets
