#include "app/options.h"

#include <algorithm>
#include <charconv>

#include "domain/execution_time.h"

namespace keldran::app {
namespace {

constexpr std::size_t kMaxThreads = 256;
constexpr std::size_t kMaxPoolSize = 1000;
constexpr std::size_t kMaxBackupsKept = 10000;
const std::vector<std::string> kDefaultOrigins = {"keldran://localhost", "http://localhost:5173"};

std::optional<std::string> lookup(const std::map<std::string, std::string>& environment, const std::string& name) {
  const auto found = environment.find(name);
  if (found == environment.end() || found->second.empty()) return std::nullopt;
  return found->second;
}

std::optional<unsigned long> parseNumber(std::string_view text) {
  unsigned long value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

// HOST:PORT, with an IPv6 host in brackets ("[::1]:8080").
std::optional<ListenAddress> parseListen(const std::string& text) {
  const auto colon = text.rfind(':');
  if (colon == std::string::npos || colon == 0) return std::nullopt;
  std::string host = text.substr(0, colon);
  if (host.front() == '[') {
    if (host.back() != ']' || host.size() < 3) return std::nullopt;
    host = host.substr(1, host.size() - 2);
  } else if (host.find(':') != std::string::npos) {
    return std::nullopt;
  }
  const auto port = parseNumber(std::string_view(text).substr(colon + 1));
  if (!port || *port > 65535) return std::nullopt;
  return ListenAddress{host, static_cast<unsigned short>(*port)};
}

std::vector<std::string> splitList(const std::string& text) {
  std::vector<std::string> origins;
  std::size_t start = 0;
  while (start <= text.size()) {
    const auto comma = std::min(text.find(',', start), text.size());
    std::string origin = text.substr(start, comma - start);
    origin.erase(0, origin.find_first_not_of(" \t"));
    origin.erase(origin.find_last_not_of(" \t") + 1);
    if (!origin.empty()) origins.push_back(origin);
    start = comma + 1;
  }
  return origins;
}

std::string defaultDatabaseUrl(const std::map<std::string, std::string>& environment) {
  if (auto dataHome = lookup(environment, "XDG_DATA_HOME")) return "sqlite:" + *dataHome + "/keldran/journal.db";
  return "sqlite:" + lookup(environment, "HOME").value_or(".") + "/.local/share/keldran/journal.db";
}

// The settings as given by name (option or environment), before checking.
struct RawSettings {
  std::optional<std::string> listen, database, releases, resetDelivery, threads, poolSize, autoBackup, autoBackupKeep;
  std::optional<std::vector<std::string>> origins, proxies;
};

common::Result<Options, std::string> checkSettings(const RawSettings& raw,
                                                   const std::map<std::string, std::string>& environment,
                                                   std::size_t cores) {
  Options options;
  if (raw.listen) {
    auto listen = parseListen(*raw.listen);
    if (!listen)
      return common::fail("--listen: expected HOST:PORT (such as localhost:8080), got \"" + *raw.listen + "\"");
    options.listen = *listen;
  }
  options.databaseUrl = raw.database.value_or(defaultDatabaseUrl(environment));
  options.allowedOrigins = raw.origins.value_or(kDefaultOrigins);
  if (raw.releases) {
    std::error_code error;
    if (!std::filesystem::is_directory(*raw.releases, error))
      return common::fail("--releases: \"" + *raw.releases + "\" is not a folder");
    options.releasesDir = std::filesystem::path(*raw.releases);
  }
  if (raw.resetDelivery && *raw.resetDelivery != "log" && *raw.resetDelivery != "direct")
    return common::fail("--reset-delivery: expected log or direct, got \"" + *raw.resetDelivery + "\"");
  options.resetDelivery = raw.resetDelivery == "direct" ? http::ResetDelivery::Direct : http::ResetDelivery::Log;
  if (options.resetDelivery == http::ResetDelivery::Direct && !isLoopback(options.listen))
    return common::fail(
        "--reset-delivery direct hands reset tokens to whoever asks; it needs a loopback --listen address");
  options.threads = std::max<std::size_t>(cores, 1);
  if (raw.threads) {
    const auto threads = parseNumber(*raw.threads);
    if (!threads || *threads < 1 || *threads > kMaxThreads)
      return common::fail("--threads: expected a number from 1 to 256, got \"" + *raw.threads + "\"");
    options.threads = *threads;
  }
  for (const std::string& proxy : raw.proxies.value_or(std::vector<std::string>{})) {
    auto range = parseAddressRange(proxy);
    if (!range)
      return common::fail("--trusted-proxy: expected an IP address or range (such as 10.0.0.0/8), got \"" + proxy +
                          "\"");
    options.trustedProxies.push_back(*range);
  }
  if (raw.poolSize) {
    const auto size = parseNumber(*raw.poolSize);
    if (!size || *size < 1 || *size > kMaxPoolSize)
      return common::fail("--pool-size: expected a number from 1 to 1000, got \"" + *raw.poolSize + "\"");
    options.poolSize = *size;
  }
  if (raw.autoBackup) options.autoBackupDir = std::filesystem::path(*raw.autoBackup);
  if (raw.autoBackupKeep) {
    const auto keep = parseNumber(*raw.autoBackupKeep);
    if (!keep || *keep < 1 || *keep > kMaxBackupsKept)
      return common::fail("--auto-backup-keep: expected a number from 1 to 10000, got \"" + *raw.autoBackupKeep + "\"");
    options.autoBackupKeep = *keep;
  }
  if (auto now = lookup(environment, "KELDRAN_TEST_NOW")) {
    options.fixedNow = parseExecutionTime(*now);
    if (!options.fixedNow) return common::fail("KELDRAN_TEST_NOW: expected an ISO 8601 time, got \"" + *now + "\"");
  }
  return options;
}

// The setting an option with a value fills; nothing for an unknown option.
std::optional<std::string>* settingNamed(RawSettings& raw, const std::string& option) {
  if (option == "--listen") return &raw.listen;
  if (option == "--database") return &raw.database;
  if (option == "--releases") return &raw.releases;
  if (option == "--reset-delivery") return &raw.resetDelivery;
  if (option == "--threads") return &raw.threads;
  if (option == "--pool-size") return &raw.poolSize;
  if (option == "--auto-backup") return &raw.autoBackup;
  if (option == "--auto-backup-keep") return &raw.autoBackupKeep;
  return nullptr;
}

// Reads the option at arguments[i] ("--name value" or "--name=value") as name and
// value, advancing i past its value.
common::Result<std::pair<std::string, std::string>, std::string> readOption(const std::vector<std::string>& arguments,
                                                                            std::size_t& i) {
  const std::string& argument = arguments[i];
  const auto eq = argument.find('=');
  const bool inlineValue = argument.rfind("--", 0) == 0 && eq != std::string::npos;
  const std::string name = inlineValue ? argument.substr(0, eq) : argument;
  RawSettings probe;
  if (name != "--allow-origin" && name != "--trusted-proxy" && !settingNamed(probe, name))
    return common::fail("unknown option \"" + argument + "\" (see --help)");
  if (inlineValue) return std::pair(name, argument.substr(eq + 1));
  if (i + 1 >= arguments.size()) return common::fail(name + " needs a value (see --help)");
  return std::pair(name, arguments[++i]);
}

}  // namespace

common::Result<Invocation, std::string> parseInvocation(const std::vector<std::string>& arguments,
                                                        const std::map<std::string, std::string>& environment,
                                                        std::size_t cores) {
  RawSettings raw{lookup(environment, "KELDRAN_LISTEN"),
                  lookup(environment, "KELDRAN_DATABASE_URL"),
                  lookup(environment, "KELDRAN_RELEASES_DIR"),
                  lookup(environment, "KELDRAN_RESET_DELIVERY"),
                  lookup(environment, "KELDRAN_THREADS"),
                  lookup(environment, "KELDRAN_POOL_SIZE"),
                  lookup(environment, "KELDRAN_AUTO_BACKUP"),
                  lookup(environment, "KELDRAN_AUTO_BACKUP_KEEP"),
                  std::nullopt,
                  std::nullopt};
  if (auto origins = lookup(environment, "KELDRAN_ALLOWED_ORIGINS")) raw.origins = splitList(*origins);
  if (auto proxies = lookup(environment, "KELDRAN_TRUSTED_PROXIES")) raw.proxies = splitList(*proxies);

  std::optional<std::vector<std::string>> originOptions, proxyOptions;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    if (arguments[i] == "--help" || arguments[i] == "-h") return Invocation{Action::ShowHelp, {}};
    if (arguments[i] == "--version") return Invocation{Action::ShowVersion, {}};
    auto option = readOption(arguments, i);
    if (!option) return common::fail(option.error());
    if (option->first == "--allow-origin") {
      if (!originOptions) originOptions.emplace();
      originOptions->push_back(option->second);
    } else if (option->first == "--trusted-proxy") {
      if (!proxyOptions) proxyOptions.emplace();
      proxyOptions->push_back(option->second);
    } else {
      *settingNamed(raw, option->first) = option->second;
    }
  }
  if (originOptions) raw.origins = originOptions;
  if (proxyOptions) raw.proxies = proxyOptions;
  auto options = checkSettings(raw, environment, cores);
  if (!options) return common::fail(options.error());
  return Invocation{Action::Run, std::move(*options)};
}

std::vector<std::string> bindAddresses(const ListenAddress& listen) {
  if (listen.host == "localhost") return {"127.0.0.1", "::1"};
  return {listen.host};
}

bool isLoopback(const ListenAddress& listen) {
  return listen.host == "localhost" || listen.host == "::1" || listen.host.rfind("127.", 0) == 0;
}

std::vector<std::string> loopbackHostNames(const ListenAddress& listen, unsigned short port) {
  std::vector<std::string> hosts{"localhost", "127.0.0.1", "[::1]"};
  const std::string own = listen.host.find(':') != std::string::npos ? "[" + listen.host + "]" : listen.host;
  if (std::find(hosts.begin(), hosts.end(), own) == hosts.end()) hosts.push_back(own);
  std::vector<std::string> names;
  for (const std::string& host : hosts) {
    names.push_back(host + ":" + std::to_string(port));
    if (port == 80) names.push_back(host);
  }
  return names;
}

std::string usage() {
  return R"(Usage: keldran-server [options]

The Keldran journal service: accounts, trades, catalogs, settings and analytics
under /api/v1.

Options (each also read from the environment variable shown):
  --listen HOST:PORT        address to serve on (KELDRAN_LISTEN; default localhost:8080,
                            localhost meaning both 127.0.0.1 and [::1]; port 0 picks a free one)
  --database URL            sqlite:PATH or postgresql://user:password@host:port/db
                            (KELDRAN_DATABASE_URL; default sqlite:$XDG_DATA_HOME/keldran/journal.db,
                            else sqlite:~/.local/share/keldran/journal.db)
  --allow-origin ORIGIN     an origin allowed by CORS; repeatable (KELDRAN_ALLOWED_ORIGINS,
                            comma-separated; default keldran://localhost and http://localhost:5173)
  --releases DIR            also serve /update/ and /download/ files from DIR (KELDRAN_RELEASES_DIR)
  --reset-delivery MODE     log (default) or direct: how password-reset tokens reach their owner;
                            direct needs a loopback address (KELDRAN_RESET_DELIVERY)
  --threads N               threads answering reads (KELDRAN_THREADS; default: the number of
                            cores); changes run on as many, at least 8
  --pool-size N             database connections kept open (KELDRAN_POOL_SIZE; default: one per
                            thread plus one, at most 16); see the README before
                            running several instances on one PostgreSQL
  --trusted-proxy RANGE     a load balancer's address or range (10.0.0.0/8) whose X-Forwarded-For
                            names the client; repeatable (KELDRAN_TRUSTED_PROXIES, comma-separated;
                            default none: forwarded addresses are ignored)
  --auto-backup DIR         back up every account daily into DIR/<account id>/ (KELDRAN_AUTO_BACKUP;
                            default none)
  --auto-backup-keep N      automatic backups kept per account (KELDRAN_AUTO_BACKUP_KEEP; default 14)
  --help                    show this text
  --version                 show the version

Exit status: 0 after a clean stop (SIGINT or SIGTERM), 2 when it cannot start.
)";
}

}  // namespace keldran::app
