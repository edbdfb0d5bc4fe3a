#include <sys/resource.h>

#include <algorithm>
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
  EXPECT_NE(limited.log().find("connection limit reached on 127.0.0.1"), std::string::npos) << limited.log();
  EXPECT_NE(limited.log().find("connections on 127.0.0.1 are below the limit again"), std::string::npos)
      << limited.log();
  EXPECT_EQ(limited.log().find("cannot accept"), std::string::npos)
      << "the connection limit must keep accept() within the file limit:\n"
      << limited.log();
}

std::string hostLine(unsigned short port) { return "Host: 127.0.0.1:" + std::to_string(port) + "\r\n"; }

// The connection limit a server's log names at start ("at most N connections at once").
std::size_t connectionLimitIn(const std::string& log) {
  const std::string before = "at most ";
  const auto at = log.find(before);
  return at == std::string::npos ? 0 : std::stoul(log.substr(at + before.size()));
}

// At its limit, a server closes the connections with nothing sent after a few seconds (not
// the usual minute), so a client waiting in the listen queue gets in; a request under way
// keeps its time. Below the crowd an idle connection stays open.
TEST_F(ConnectionLimitsTest, NearTheLimitIdleConnectionsCloseSooner) {
  ServerProcess limited(baseArguments(), {}, {"prlimit", "--nofile=128:256", "--"});
  const auto listening = limited.waitUntilListening();
  ASSERT_TRUE(listening) << limited.log();
  const std::size_t limit = connectionLimitIn(limited.log());
  ASSERT_GT(limit, 10u) << limited.log();
  const std::string health = "GET /api/v1/health HTTP/1.1\r\n";

  RawConnection underWay(*listening);
  ASSERT_TRUE(underWay.send(health));
  auto idle = openIdleConnections(*listening, static_cast<int>(limit) - 1);
  RawConnection queued(*listening);
  ASSERT_TRUE(queued.send(health + hostLine(*listening) + "\r\n"));
  const std::string reply = queued.readReply(std::chrono::seconds(20));
  EXPECT_EQ(statusOf(reply), 200) << reply << limited.log();
  ASSERT_TRUE(underWay.send(hostLine(*listening) + "\r\n"));
  EXPECT_EQ(statusOf(underWay.readReply()), 200) << "the request under way was not cut short";
  EXPECT_NE(limited.log().find("idle ones close after 5 s"), std::string::npos) << limited.log();

  idle.clear();
  RawConnection quiet(*listening);
  std::this_thread::sleep_for(std::chrono::seconds(7));
  ASSERT_TRUE(quiet.send(health + hostLine(*listening) + "\r\n"));
  EXPECT_EQ(statusOf(quiet.readReply()), 200) << "below the limit an idle connection has its minute";
}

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

// Resident memory of a process in MiB, from /proc.
long residentMiB(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(status, line);)
    if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6)) / 1024;
  return -1;
}

// True once `holds` does, looking again every 50 ms until the time limit.
template <class Predicate>
bool holdsWithin(std::chrono::seconds limit, Predicate holds) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (!holds()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return true;
}

// Ninety clients each send all but the end of a body just under the limit: the server
// holds at most its bound of them (64 MiB), refuses the bodies that grow past it, keeps
// answering, and gives the memory back once the clients are gone.
TEST_F(ConnectionLimitsTest, BodiesHeldAcrossConnectionsAreBoundedAndTheirMemoryGivenBack) {
  const long before = residentMiB(server().pid());
  const std::size_t size = 1000 * 1000;
  const std::string almostAll =
      postHead(port(), "/api/v1/auth/login", "Content-Length: " + std::to_string(size)) + std::string(size - 1000, ' ');
  constexpr int kClients = 90;
  std::vector<RawConnection> clients;
  for (int i = 0; i < kClients; ++i) clients.emplace_back(port()).send(almostAll);
  // The sends end once the bytes are in the system's buffers; the server reads them in
  // its own time, and the clients it refuses hear so then.
  std::vector<bool> refused(kClients, false);
  const auto countRefused = [&] {
    for (int i = 0; i < kClients; ++i) {
      if (refused[i]) continue;
      const std::string reply = clients[i].readReply(std::chrono::milliseconds(10));
      if (statusOf(reply) != 503) continue;
      refused[i] = true;
      EXPECT_NE(reply.find("Retry-After: 1"), std::string::npos) << reply;
      EXPECT_NE(reply.find("Connection: close"), std::string::npos) << reply;
    }
    return std::count(refused.begin(), refused.end(), true);
  };
  EXPECT_TRUE(holdsWithin(std::chrono::seconds(20), [&] { return countRefused() >= kClients - 68; }))
      << countRefused() << " refused; at most 64 MiB of bodies may be held";
  EXPECT_TRUE(healthAnswers(port()));
  EXPECT_LT(residentMiB(server().pid()) - before, 64 + 40);
  EXPECT_NE(server().log().find("request bodies held reached 64 MiB"), std::string::npos) << server().log();

  clients.clear();
  EXPECT_TRUE(holdsWithin(std::chrono::seconds(20), [&] { return residentMiB(server().pid()) - before < 24; }))
      << "the bodies' memory went back to the system: " << residentMiB(server().pid()) - before << " MiB more";
  EXPECT_EQ(api().post("/auth/login", {{"email", "a@example.com"}, {"password", "password1"}}).status, 401)
      << "bodies are taken again once the others have gone";
}

}  // namespace
}  // namespace keldran::testing
