#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <stop_token>
#include <string>
#include <string_view>

#include "http/http_client.h"
#include "shell/application.h"
#include "shell/logger.h"
#include "shell/menu.h"
#include "update/update_service.h"

namespace keldran::updater {

// Wires the update client into the application: menu, checks and logs. Does nothing in
// development mode or for the version "dev"; failures are logged, never fatal.
// `architecture` names the build in the manifest (see InstalledBuild); empty: the running one.
void configureUpdater(shell::Application& application, std::string architecture = {});

// Asks the system's opener (xdg-open; open on macOS) to show the address in the default
// browser, without a shell and without waiting. A failure to start it is logged.
void openBrowser(const std::string& address);

// Starts `program` with `address` as its only argument, without waiting for it; the
// child is reaped in the background.
common::Status launchOpener(const std::string& program, const std::string& address);

// The manifest address: KELDRAN_UPDATE_MANIFEST when set and not empty, else the default.
std::string manifestAddressFromEnvironment();

// Waiting for the background checks; tests substitute a clock of their own.
class CheckClock {
 public:
  using TimePoint = std::chrono::steady_clock::time_point;
  virtual ~CheckClock() = default;
  virtual TimePoint now() = 0;
  // False when `stop` was requested before the time came.
  virtual bool sleepUntil(TimePoint time, std::stop_token stop) = 0;
};

std::shared_ptr<CheckClock> systemCheckClock();

struct CheckSchedule {
  std::chrono::milliseconds firstDelay = std::chrono::seconds(12);
  std::chrono::milliseconds period = std::chrono::hours(6);
};

// When the next periodic check runs after one that was due at `due` ended at `now`:
// the next tick of the period, or at once when ticks fell due meanwhile (at most one
// tick waits; the others are dropped).
CheckClock::TimePoint nextCheckTime(CheckClock::TimePoint due, std::chrono::milliseconds period,
                                    CheckClock::TimePoint now);

// What the update wiring uses of the running program; once started, shared by the tasks
// it starts.
struct UpdaterHost {
  std::string version;
  bool devMode = false;
  std::string manifestAddress;
  std::string architecture;  // the manifest entry's; empty: the running system's
  std::string downloadPage;
  shell::Logger* logger = nullptr;                // the structured logger
  std::function<void(std::string_view)> logLine;  // the plain line logger
  std::function<void(shell::Menu)> setMenu;
  std::function<void(const std::string&)> browserOpener;
  std::function<void(std::function<void()>)> startTask;
  std::shared_ptr<update::UpdateService> service;
  std::shared_ptr<const http::Client> httpClient;  // none: the provider's default client
  CheckSchedule schedule;
  std::shared_ptr<CheckClock> clock;
};

// Starts the update client on `host`: installs the menu and the background checks.
// Nothing when it stays unconfigured (development mode, version "dev", or a failed
// initialisation, which is logged).
std::shared_ptr<const UpdaterHost> startUpdater(UpdaterHost host);

// The menu-driven flow: check, download and stage a newer release, then open the download
// page, or the staged file itself when it is a package the system installs (.deb).
void runManualUpdate(const UpdaterHost& host);

// One background check: logs a failure or an available release, never downloads.
void runQuietCheck(const UpdaterHost& host);

// The background loop: a quiet check after the first delay, then one every period.
void runSilentUpdateChecks(const UpdaterHost& host, std::stop_token stop = {});

}  // namespace keldran::updater
