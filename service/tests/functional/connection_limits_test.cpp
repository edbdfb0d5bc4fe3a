#include <sys/resource.h>

#include <fstream>
#include <sstream>
#include <thread>

#include "support/raw_connection.h"
#include "support/service_test.h"

namespace keldran::testing {
namespace {

using ConnectionLimitsTest = ServiceTest;

// The soft and hard limits of open files of a process, as /proc shows them.
std::pair<std::string, std::string> fileLimitsOf(pid_t pid) {
  std::ifstream limits("/proc/" + std::to_string(pid) + "/limits");
  for (std::string line; std::getline(limits, line);) {
    if (line.rfind("Max open files", 0) != 0) continue;
    std::istringstream fields(line.substr(std::string("Max open files").size()));
    std::string soft, hard;
    fields >> soft >> hard;
    return {soft, hard};
  }
  return {};
}

std::vector<RawConnection> openIdleConnections(unsigned short port, int count) {
  std::vector<RawConnection> connections;
  for (int i = 0; i < count; ++i) connections.emplace_back(port);
  return connections;
}

bool healthAnswers(unsigned short port) { return ApiClient(port).get("/health").status == 200; }

TEST_F(ConnectionLimitsTest, KeepsAcceptingAfterRunningOutOfFiles) {
  // Lowered after start, so the connection limit cannot keep accept() away from the file limit.
  const rlimit tight{64, 64};
  ASSERT_EQ(::prlimit(server().pid(), RLIMIT_NOFILE, &tight, nullptr), 0);
  {
    auto idle = openIdleConnections(port(), 120);
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
  }
  ASSERT_TRUE(healthAnswers(port())) << server().log();
  const std::string log = server().log();
  EXPECT_NE(log.find("cannot accept connections: Too many open files"), std::string::npos) << log;
  EXPECT_NE(log.find("accepting connections again"), std::string::npos) << log;
}

TEST_F(ConnectionLimitsTest, RaisesTheFileLimitAndHoldsConnectionsBelowIt) {
  ServerProcess limited(baseArguments(), {}, {"prlimit", "--nofile=128:256", "--"});
  const auto listening = limited.waitUntilListening();
  ASSERT_TRUE(listening) << limited.log();
  EXPECT_EQ(fileLimitsOf(limited.pid()), (std::pair<std::string, std::string>("256", "256")));
  {
    auto idle = openIdleConnections(*listening, 300);
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
  }
  EXPECT_TRUE(healthAnswers(*listening)) << limited.log();
  EXPECT_EQ(limited.log().find("cannot accept"), std::string::npos)
      << "the connection limit must keep accept() within the file limit:\n"
      << limited.log();
}

std::string hostLine(unsigned short port) { return "Host: 127.0.0.1:" + std::to_string(port) + "\r\n"; }

std::string postHead(unsigned short port, const std::string& path, const std::string& framing,
                     const std::string& extra = "") {
  return "POST " + path + " HTTP/1.1\r\n" + hostLine(port) + "Content-Type: application/json\r\n" + extra + framing +
         "\r\n\r\n";
}

TEST_F(ConnectionLimitsTest, ADeclaredBodyOverTheLimitIsRefusedBeforeItArrives) {
  const struct {
    std::uint64_t declared;
    bool keepsConnection;
  } cases[] = {{16u << 20, true}, {1ull << 34, false}};
  for (const auto& c : cases) {
    RawConnection connection(port());
    ASSERT_TRUE(connection.send(postHead(port(), "/api/v1/auth/login", "Content-Length: " + std::to_string(c.declared),
                                         "Origin: keldran://localhost\r\n")));
    const std::string reply = connection.readReply();
    ASSERT_EQ(statusOf(reply), 413) << c.declared << ": " << reply;
    EXPECT_NE(reply.find("Access-Control-Allow-Origin: keldran://localhost"), std::string::npos) << reply;
    EXPECT_NE(reply.find("\"status\":413"), std::string::npos) << reply;
    EXPECT_EQ(reply.find("Connection: close") == std::string::npos, c.keepsConnection) << reply;
  }
}

TEST_F(ConnectionLimitsTest, ARefusedBodyIsDroppedAndTheConnectionServesTheNextRequest) {
  RawConnection connection(port());
  const std::size_t size = 2u << 20;
  ASSERT_TRUE(connection.send(postHead(port(), "/api/v1/tags", "Content-Length: " + std::to_string(size)) +
                              std::string(size, ' ') + "GET /api/v1/health HTTP/1.1\r\n" + hostLine(port()) + "\r\n"));
  EXPECT_EQ(statusOf(connection.readReply()), 413);
  const std::string health = connection.readReply();
  EXPECT_EQ(statusOf(health), 200) << health;
}

TEST_F(ConnectionLimitsTest, AChunkedBodyIsRefusedOnceItPassesTheLimit) {
  RawConnection connection(port());
  ASSERT_TRUE(connection.send(postHead(port(), "/api/v1/auth/login", "Transfer-Encoding: chunked")));
  const std::string chunk = "10000\r\n" + std::string(0x10000, ' ') + "\r\n";
  // 1.5 MiB and no last chunk: only a server that stops at the limit can answer.
  for (int i = 0; i < 24; ++i)
    if (!connection.send(chunk)) break;
  const std::string reply = connection.readReply();
  EXPECT_EQ(statusOf(reply), 413) << reply;
  EXPECT_NE(reply.find("Connection: close"), std::string::npos) << reply;
  EXPECT_TRUE(healthAnswers(port()));
}

}  // namespace
}  // namespace keldran::testing
