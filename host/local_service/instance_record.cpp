/*
 * Handles the small JSON record through which the window running the journal service gives the
 * user's other windows the service's port and process ids and its own process id. The record is
 * written to a ".new" file and renamed over the target. Also provides the checks readers apply to
 * a record (does a process exist, does a loopback port accept connections) and listeningPort,
 * which takes the port from a line of the service's output.
 */
#include "local_service/instance_record.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>

#include <cerrno>
#include <charconv>
#include <fstream>
#include <sstream>
#include <system_error>

#include <nlohmann/json.hpp>

#include "local_service/unique_fd.h"

namespace keldran::local_service {

namespace fs = std::filesystem;

std::optional<int> listeningPort(std::string_view line) {
  constexpr std::string_view kMarker = "listening on 127.0.0.1:";
  auto at = line.find(kMarker);
  if (at == std::string_view::npos) return std::nullopt;
  auto digits = line.substr(at + kMarker.size());
  int port = 0;
  auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), port);
  if (error != std::errc() || end == digits.data() || port < 1 || port > 65535) return std::nullopt;
  return port;
}

std::string formatInstanceRecord(const InstanceRecord& record) {
  // One compact JSON object plus a newline. nlohmann::json orders object keys, giving for example
  // {"owner":4100,"port":8123,"service":4200}.
  return nlohmann::json{{"port", record.port}, {"service", record.service}, {"owner", record.owner}}.dump() + "\n";
}

std::optional<InstanceRecord> parseInstanceRecord(std::string_view text) {
  // Parsing with exceptions off turns malformed text into a discarded value. That value is not an
  // object, so the next check rejects it.
  auto json = nlohmann::json::parse(text, nullptr, false);
  if (!json.is_object()) return std::nullopt;
  // Only JSON integers are accepted, so 8123.5 or "8123" rejects the record.
  auto number = [&json](const char* key) -> std::optional<long long> {
    auto found = json.find(key);
    if (found == json.end() || !found->is_number_integer()) return std::nullopt;
    return found->get<long long>();
  };
  auto port = number("port"), service = number("service"), owner = number("owner");
  // Ranges are checked on the long long values before narrowing, so an oversized port is refused
  // instead of wrapping.
  if (!port || !service || !owner || *port < 1 || *port > 65535 || *service < 1 || *owner < 1) return std::nullopt;
  return InstanceRecord{static_cast<int>(*port), static_cast<pid_t>(*service), static_cast<pid_t>(*owner)};
}

std::optional<InstanceRecord> readInstanceRecord(const fs::path& file) {
  std::ifstream in(file);
  if (!in) return std::nullopt;
  std::stringstream text;
  // The whole file is read as one text. Because writers rename a complete file into place, the
  // text is the previous record or the new one.
  text << in.rdbuf();
  return parseInstanceRecord(text.str());
}

common::Status writeInstanceRecord(const fs::path& file, const InstanceRecord& record) {
  auto temporary = file;
  temporary += ".new";
  auto text = formatInstanceRecord(record);
  {
    // O_TRUNC overwrites a ".new" left by an earlier attempt. O_CLOEXEC keeps the descriptor out
    // of programs started with exec.
    UniqueFd out(::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600));
    // A short write counts as a failure, the same as an open failure.
    if (!out || ::write(out.get(), text.data(), text.size()) != static_cast<ssize_t>(text.size())) {
      return common::Error("local service: cannot write " + temporary.string() + ": " +
                           std::generic_category().message(errno));
    }
  }
  // The inner block has already closed the descriptor, so the rename moves a fully written file.
  std::error_code error;
  // Both names are in the same folder, so the rename replaces the record in one step.
  fs::rename(temporary, file, error);
  if (error) return common::Error("local service: cannot replace " + file.string() + ": " + error.message());
  return {};
}

// Signal 0 checks only that the process exists and sends nothing. EPERM means it exists under
// another user. Non-positive ids are refused first, because kill treats them as process groups.
bool processExists(pid_t pid) { return pid > 0 && (::kill(pid, 0) == 0 || errno == EPERM); }

// A blocking TCP connect to 127.0.0.1. Success shows that something listens on the port, not what
// it is. UniqueFd closes the socket on return.
bool acceptsConnections(int port) {
  UniqueFd socket(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
  if (!socket) return false;
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<uint16_t>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  return ::connect(socket.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
}

}  // namespace keldran::local_service
