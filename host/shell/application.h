#pragma once

#include <memory>
#include <optional>
#include <string>

#include "shell/logger.h"
#include "shell/menu.h"
#include "shell/options.h"

namespace keldran::shell {

// The desktop application: windows, the application menu, the page's origin and the
// structured logger. Create it, set it up, then `run` it on the main thread.
class Application {
 public:
  explicit Application(ApplicationOptions options);
  ~Application();
  Application(const Application&) = delete;
  Application& operator=(const Application&) = delete;

  // Replaces the application menu. Safe before `run` and from any thread.
  void setMenu(Menu menu);

  // Opens a web-view window; before `run` it opens when the loop starts. Closing the
  // last window quits the application.
  void createWindow(WindowOptions options);

  // Replaces the script that runs at the start of every document of every window (see
  // WindowOptions), from each window's next document on. Safe before `run` and from any
  // thread; calls take effect in order, before any reply the shell finishes after them.
  void setDocumentStartScript(std::string script);

  // Loads every window's page again.
  void reloadWindows();

  // Runs the event loop on the calling (main) thread until the application quits.
  // Returns the error text when the loop could not run or ended with a failure.
  std::optional<std::string> run();

  Logger& logger();

  class Impl;

 private:
  std::unique_ptr<Impl> impl_;
};

}  // namespace keldran::shell
