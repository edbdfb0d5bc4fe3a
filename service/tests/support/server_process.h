#pragma once

#include <sys/types.h>

#include <chrono>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace keldran::testing {

// The real keldran-server binary as a child process, its standard error in a
// log file. The destructor stops it (SIGTERM, then SIGKILL).
class ServerProcess {
 public:
  // Starts the server with `arguments` and the variables of `environment` added
  // to a copy of this process's environment without any KELDRAN_* variable.
  // A `launcher` (such as {"prlimit", "--nofile=64:128", "--"}) runs the server.
  ServerProcess(std::vector<std::string> arguments, std::map<std::string, std::string> environment = {},
                std::vector<std::string> launcher = {});
  ~ServerProcess();
  ServerProcess(const ServerProcess&) = delete;
  ServerProcess& operator=(const ServerProcess&) = delete;

  // Waits until the server says where it listens; nothing when it exited first.
  std::optional<unsigned short> waitUntilListening(std::chrono::milliseconds limit = std::chrono::seconds(20));
  // Sends a signal and waits for the exit status (-1 when killed by a signal).
  int stop(int signal);
  // Waits for the exit status of a server that ends by itself.
  int waitForExit(std::chrono::milliseconds limit = std::chrono::seconds(20));
  std::string log() const;
  pid_t pid() const { return pid_; }

 private:
  pid_t pid_ = -1;
  std::string logPath_;
  std::optional<int> exitStatus_;
};

// A fresh folder under /tmp, removed with everything in it by the destructor.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

}  // namespace keldran::testing
