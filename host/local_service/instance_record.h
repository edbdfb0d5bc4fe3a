#pragma once

#include <sys/types.h>

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "common/result.h"

namespace keldran::local_service {

// The port of "listening on 127.0.0.1:PORT" in a line of the service's output.
std::optional<int> listeningPort(std::string_view line);

// What the window that runs the journal service tells the user's other windows: the
// service's port and process, and its own process.
struct InstanceRecord {
  int port = 0;
  pid_t service = 0;
  pid_t owner = 0;
};

std::string formatInstanceRecord(const InstanceRecord& record);

// Nothing unless the text is a record with a port in 1..65535 and positive process ids.
std::optional<InstanceRecord> parseInstanceRecord(std::string_view text);

std::optional<InstanceRecord> readInstanceRecord(const std::filesystem::path& file);

// Written beside `file` with mode 0600 and moved into place, so readers see all or nothing.
common::Status writeInstanceRecord(const std::filesystem::path& file, const InstanceRecord& record);

// True when a process with this id exists (one of another user's counts too).
bool processExists(pid_t pid);

// True when something accepts connections on 127.0.0.1:port.
bool acceptsConnections(int port);

}  // namespace keldran::local_service
