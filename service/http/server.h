#pragma once

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "domain/client_address.h"
#include "http/log.h"
#include "http/pipeline.h"

namespace keldran::http {

struct ServerConfig {
  // IP literals to serve on ("127.0.0.1", "::1"); all share one port.
  std::vector<std::string> addresses;
  // 0 lets the system choose (the first address decides, the others follow).
  unsigned short port = 0;
  // Threads for the calls that only read (GET, HEAD, OPTIONS), so that reads never queue
  // behind changes waiting for their commit.
  std::size_t readThreads = 1;
  // Threads for the calls that change something (and may wait for a commit).
  std::size_t workerThreads = 1;
  // Threads for the calls that hash passwords (see hashesPassword), apart from the workers.
  std::size_t passwordThreads = 1;
  // Threads that read requests and write replies; the handlers run on the pools above.
  std::size_t networkThreads = 1;
  std::chrono::seconds drainLimit{10};
  // Connections beyond this wait in the listen queue; kept below the file limit.
  std::size_t maxConnections = 1024;
  // Peers whose X-Forwarded-For names the client (see clientAddress).
  std::vector<AddressRange> trustedProxies;
};

// The HTTP server: network threads parse requests, write replies and run the
// pipeline for reads, which take a fraction of a millisecond and need no hand-off;
// changes and password checks run on worker threads of their own, where waiting for
// a commit or hashing holds up no connection but their own. The only user of the
// server library.
class HttpServer {
 public:
  HttpServer(ServerConfig config, const Pipeline& pipeline, Logger& log);
  ~HttpServer();
  HttpServer(const HttpServer&) = delete;
  HttpServer& operator=(const HttpServer&) = delete;

  // Starts listening on every address. Throws std::runtime_error naming the
  // address and the reason (such as a port in use).
  void start();
  unsigned short port() const;

  // Serves until SIGINT or SIGTERM; then accepts nothing new, lets requests in
  // flight finish (at most drainLimit) and returns.
  void serveUntilSignalled();

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace keldran::http
