#pragma once

#include <memory>

#include "local_service/local_service.h"
#include "page_runtime.h"
#include "shell/application.h"

namespace keldran::host {

// The window's own journal service, used when no service address is configured.
class LocalMode {
 public:
  // Nothing when KELDRAN_API_URL names a service.
  static std::unique_ptr<LocalMode> whenWanted();

  explicit LocalMode(local_service::LocalServiceSettings settings);

  // Pages wait for the service and show why it cannot run (see gateDocuments).
  shell::AssetHandler gate(shell::AssetHandler inner);

  // Starts the service beside the page: each address it gets reaches the page settings
  // `runtime` in `application` before any page is served, and pages that used an address
  // gone are loaded again.
  void start(shell::Application& application, PageRuntime runtime);

  // Waits for the service, for a window that does not load its page from the app's origin.
  void await();

  // Stops the service if this window runs it.
  void stop();

 private:
  local_service::LocalService service_;
};

}  // namespace keldran::host
