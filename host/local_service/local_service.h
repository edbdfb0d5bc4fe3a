#pragma once

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "local_service/owner_lock.h"
#include "local_service/service_paths.h"
#include "local_service/service_process.h"

namespace keldran::local_service {

struct LocalServiceSettings {
  common::Result<LocalPaths> paths;      // an error makes every start fail with it
  std::filesystem::path desktopProgram;  // where to look for the service program
  std::chrono::milliseconds startLimit = std::chrono::seconds(20);
};

// Where the page finds the journal service, or why it cannot.
struct ServiceOutcome {
  std::optional<std::string> apiUrl;  // http://127.0.0.1:PORT/api/v1 when it runs
  std::string failure;                // the reason otherwise
  std::filesystem::path logFile;
};

// The journal service on this computer, shared by the user's windows: the first window
// starts it and holds the owner lock; later windows use it through the port file; when the
// owner ends, a window still open takes over on the same port. The owner stops it when it
// quits; a killed owner's service stops by itself.
class LocalService {
 public:
  explicit LocalService(LocalServiceSettings settings);
  ~LocalService();
  LocalService(const LocalService&) = delete;
  LocalService& operator=(const LocalService&) = delete;

  // Called with every new address, before any caller sees it; `moved` is true when it
  // replaces an address that pages were already using.
  void onAddress(std::function<void(const std::string& apiUrl, bool moved)> listener);
  // Called when the service was lost and could not be started again.
  void onLost(std::function<void()> listener);

  // Starts joining or starting the service in the background.
  void start();

  // Waits until the service runs or has failed. When it had already failed before the call,
  // it is tried again first (the trader asked to try again).
  ServiceOutcome awaitForPage();

  // Stops the service if this window runs it; other windows then take it over.
  void stop();

  struct State;

 private:
  void settle();
  ServiceOutcome join();
  ServiceOutcome becomeOwner(int preferredPort);
  void watchOwner(int port);
  void publish(ServiceOutcome outcome, bool moved);
  const LocalPaths& paths() const { return settings_.paths.value(); }

  LocalServiceSettings settings_;
  std::shared_ptr<State> state_;
};

// The service's API root on the loopback address.
std::string loopbackApiUrl(int port);

}  // namespace keldran::local_service
