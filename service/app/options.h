#pragma once

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "common/result.h"
#include "domain/client_address.h"
#include "domain/instant.h"
#include "http/app_context.h"

namespace keldran::app {

struct ListenAddress {
  std::string host;  // as given: "localhost", "127.0.0.1", "::1", "0.0.0.0"
  unsigned short port = 8080;
};

struct Options {
  ListenAddress listen{"localhost", 8080};
  std::string databaseUrl;
  std::vector<std::string> allowedOrigins;
  std::optional<std::filesystem::path> releasesDir;
  http::ResetDelivery resetDelivery = http::ResetDelivery::Log;
  std::size_t threads = 1;
  // Proxies (load balancers) whose X-Forwarded-For is believed; none by default.
  std::vector<AddressRange> trustedProxies;
  // Database connections this instance keeps open; nothing: one per worker thread.
  std::optional<std::size_t> poolSize;
  // Where daily backups of every account go; none: no automatic backups.
  std::optional<std::filesystem::path> autoBackupDir;
  // Automatic backups kept per account.
  std::size_t autoBackupKeep = 14;
  // Where the service clock stands still, from KELDRAN_TEST_NOW; for tests only,
  // so it has no option and no line in the usage text.
  std::optional<EpochMillis> fixedNow;
};

enum class Action { Run, ShowHelp, ShowVersion };

struct Invocation {
  Action action = Action::Run;
  Options options;
};

// Reads the command line (without the program name) over the environment over
// the defaults. The error is a one-line message naming the bad option or value.
common::Result<Invocation, std::string> parseInvocation(const std::vector<std::string>& arguments,
                                                        const std::map<std::string, std::string>& environment,
                                                        std::size_t cores);

// The IP addresses to serve on: "localhost" means both loopback addresses.
std::vector<std::string> bindAddresses(const ListenAddress& listen);
// True when every address served on is a loopback address.
bool isLoopback(const ListenAddress& listen);

// The Host header values that name a loopback listen address on `port`, in lower
// case: its own host and the loopback names ("localhost:8080", "127.0.0.1:8080",
// "[::1]:8080"; without ":80" too on port 80).
std::vector<std::string> loopbackHostNames(const ListenAddress& listen, unsigned short port);

std::string usage();

}  // namespace keldran::app
