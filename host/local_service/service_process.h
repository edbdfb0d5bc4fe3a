#pragma once

#include <sys/types.h>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "common/result.h"

namespace keldran::local_service {

struct ServiceCommand {
  std::filesystem::path program;
  std::vector<std::string> arguments;
  std::filesystem::path logFile;  // the service's output is appended here
};

// A journal service run as a child of this process. It receives SIGTERM when the thread
// that started it ends, which is when this process ends, however it ends; its output
// goes to the log file; it is reaped when it exits.
class ServiceProcess {
 public:
  // Starts the command and waits until it says where it listens. Fails with the reason
  // (its last line of output, or the time limit) when it ends or stays silent first.
  static common::Result<std::unique_ptr<ServiceProcess>> start(const ServiceCommand& command,
                                                               std::chrono::milliseconds limit);
  ~ServiceProcess();
  ServiceProcess(const ServiceProcess&) = delete;
  ServiceProcess& operator=(const ServiceProcess&) = delete;

  int port() const { return port_; }
  pid_t pid() const { return pid_; }

  // Asks the service to stop (SIGTERM) and waits for it; after `grace` it is killed.
  void stop(std::chrono::milliseconds grace);

  struct Shared;

 private:
  // Only `start` makes one.
  struct Key {
    explicit Key() = default;
  };

 public:
  explicit ServiceProcess(Key) {}

 private:
  std::shared_ptr<Shared> shared_;
  std::thread keeper_;
  pid_t pid_ = 0;
  int port_ = 0;
};

}  // namespace keldran::local_service
