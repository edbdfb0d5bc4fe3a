// A tiny program on the window shell alone, for the window tests: its asset handler
// echoes each request, and its menu items append their label to $PROBE_LOG.
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>

#include "shell/application.h"
#include "startup.h"

namespace keldran::shell {
namespace {

// Set during static initialisation, on the thread that goes on to run main, so later comparisons
// tell that thread from any other.
const std::thread::id kMainThread = std::this_thread::get_id();

std::string threadName() { return std::this_thread::get_id() == kMainThread ? "main" : "worker"; }

// The root path gets a fixed HTML page with status 200. Any other path is echoed with 201 as
// method|path|query|X-Probe|body; a POST to /x with query a=1, body b and no header gives
// POST|/x|a=1||b.
shell::AssetResponse echo(const shell::AssetRequest& request) {
  if (request.path == "/") {
    return {200,
            {{"Content-Type", "text/html; charset=utf-8"}},
            "<!doctype html><title>probe</title><div id=root>probe</div>"};
  }
  auto body = request.method + "|" + request.path + "|" + request.query + "|" +
              shell::findHeader(request.headers, "X-Probe").value_or("") + "|" + request.body;
  // X-Handler-Thread tells the test which thread ran the handler.
  return {201, {{"Content-Type", "text/plain"}, {"X-Handler-Thread", threadName()}}, body};
}

void appendToLog(const std::string& line) {
  const char* path = std::getenv("PROBE_LOG");
  // Without PROBE_LOG set, clicks leave no record.
  if (path == nullptr) return;
  // Append mode keeps earlier lines. The temporary stream closes, and so flushes, at the end of
  // the statement.
  std::ofstream(path, std::ios::app) << line << "\n";
}

shell::MenuAction record(std::string label) {
  // The label is captured by value, so the action does not depend on the argument; a click logs,
  // for example, "First on main".
  return [label] { appendToLog(label + " on " + threadName()); };
}

int run(int argc, char** argv) {
  shell::Application application({.name = "Shell Probe",
                                  .description = "probe",
                                  .assetHandler = echo,
                                  .allowAutomation = host::automationRequested(argc, argv)});
  shell::Menu menu;
  menu.addSubmenu("Probe").addItem("First", record("First")).addItem("Second", record("Second"));
  application.setMenu(std::move(menu));
  application.createWindow({.title = "Shell Probe", .width = 800, .height = 600, .url = "/"});
  auto error = application.run();
  // Any error from run becomes a failure exit code.
  return error ? EXIT_FAILURE : EXIT_SUCCESS;
}

}  // namespace
}  // namespace keldran::shell

int main(int argc, char** argv) { return keldran::shell::run(argc, argv); }
