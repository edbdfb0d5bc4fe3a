#include "updater_setup.h"

#include <spawn.h>
#include <sys/wait.h>

#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

#include "app_version.h"
#include "assets/dev_mode.h"
#include "manifest/provider.h"

extern char** environ;

namespace keldran::updater {
namespace {

using common::Error;
using common::Status;

#if defined(__APPLE__)
constexpr const char* kOpenerProgram = "open";
#else
constexpr const char* kOpenerProgram = "xdg-open";
#endif

constexpr const char* kMenuTitle = "Keldran";
constexpr const char* kCheckItem = "Check for Updates…";
constexpr const char* kDownloadItem = "Download latest (browser)…";
constexpr const char* kQuietHint = "use Keldran → Check for Updates… to install safely";
constexpr const char* kLogMessage = "update";

class SystemCheckClock final : public CheckClock {
 public:
  TimePoint now() override { return std::chrono::steady_clock::now(); }

  bool sleepUntil(TimePoint time, std::stop_token stop) override {
    std::unique_lock lock(mutex_);
    wakeUp_.wait_until(lock, stop, time, [] { return false; });
    return !stop.stop_requested();
  }

 private:
  std::mutex mutex_;
  std::condition_variable_any wakeUp_;
};

void startDetached(std::function<void()> task) { std::thread(std::move(task)).detach(); }

shell::Menu updaterMenu(const std::shared_ptr<const UpdaterHost>& host) {
  shell::Menu menu;
  menu.addSubmenu(kMenuTitle)
      .addItem(kCheckItem, [host] { host->startTask([host] { runManualUpdate(*host); }); })
      .addItem(kDownloadItem, [host] { host->startTask([host] { host->browserOpener(host->downloadPage); }); });
  return menu;
}

}  // namespace

Status launchOpener(const std::string& program, const std::string& address) {
  std::vector<char*> argv = {const_cast<char*>(program.c_str()), const_cast<char*>(address.c_str()), nullptr};
  pid_t child = 0;
  if (const int code = posix_spawnp(&child, program.c_str(), nullptr, nullptr, argv.data(), environ); code != 0) {
    return Error{program + ": " + std::generic_category().message(code), nullptr};
  }
  std::thread([child] { waitpid(child, nullptr, 0); }).detach();
  return {};
}

std::string manifestAddressFromEnvironment() {
  const char* configured = std::getenv("KELDRAN_UPDATE_MANIFEST");
  return configured != nullptr && configured[0] != '\0' ? configured : manifest::kDefaultManifestURL;
}

std::shared_ptr<CheckClock> systemCheckClock() { return std::make_shared<SystemCheckClock>(); }

CheckClock::TimePoint nextCheckTime(CheckClock::TimePoint due, std::chrono::milliseconds period,
                                    CheckClock::TimePoint now) {
  const auto missed = now > due ? (now - due) / period : 0;
  return due + std::max<decltype(missed)>(1, missed) * period;
}

std::shared_ptr<const UpdaterHost> startUpdater(UpdaterHost host) {
  if (host.devMode || host.version == "dev") {
    return nullptr;
  }
  auto provider = manifest::New({host.manifestAddress, host.httpClient});
  if (auto initialised = host.service->initialise({host.version, {provider}, "", host.architecture, {}});
      !initialised) {
    host.logLine("updater: init: " + initialised.error().message);
    return nullptr;
  }
  auto started = std::make_shared<const UpdaterHost>(std::move(host));
  started->setMenu(updaterMenu(started));
  started->startTask([started] { runSilentUpdateChecks(*started); });
  return started;
}

void runManualUpdate(const UpdaterHost& host) {
  auto checked = host.service->check({});
  if (!checked) {
    host.logger->error(kLogMessage, {{"check", checked.error().message}});
    host.browserOpener(host.downloadPage);
    return;
  }
  if (!checked.value()) {
    host.logger->info(kLogMessage, {{"status", "up-to-date"}, {"version", host.version}});
    return;
  }
  host.logger->info(kLogMessage, {{"status", "available"}, {"version", checked.value()->version}});
  if (auto installed = host.service->downloadAndInstall({}); !installed) {
    host.logger->error(kLogMessage, {{"download", installed.error().message}});
  } else if (auto staged = host.service->stagedPath(); staged.empty()) {
    host.logger->error(kLogMessage, {{"error", "empty staged path"}});
  } else if (staged.ends_with(".deb")) {
    // An installed package never replaces its own files: the system's installer offers it.
    host.browserOpener(staged);
    return;
  }
  host.browserOpener(host.downloadPage);
}

void runQuietCheck(const UpdaterHost& host) {
  auto checked = host.service->check({});
  if (!checked) {
    host.logger->error(kLogMessage, {{"check", checked.error().message}});
  } else if (checked.value()) {
    host.logger->info(kLogMessage,
                      {{"status", "available"}, {"version", checked.value()->version}, {"hint", kQuietHint}});
  }
}

void runSilentUpdateChecks(const UpdaterHost& host, std::stop_token stop) {
  auto& clock = *host.clock;
  const auto& schedule = host.schedule;
  if (!clock.sleepUntil(clock.now() + schedule.firstDelay, stop)) {
    return;
  }
  runQuietCheck(host);
  auto due = clock.now() + schedule.period;
  while (clock.sleepUntil(due, stop)) {
    runQuietCheck(host);
    due = nextCheckTime(due, schedule.period, clock.now());
  }
}

void openBrowser(const std::string& address) {
  if (auto launched = launchOpener(kOpenerProgram, address); !launched) {
    shell::logLine("updater: open browser: " + launched.error().message);
  }
}

void configureUpdater(shell::Application& application, std::string architecture) {
  UpdaterHost host;
  host.architecture = std::move(architecture);
  host.version = std::string(appVersion);
  host.devMode = assets::isDevMode();
  host.manifestAddress = manifestAddressFromEnvironment();
  host.downloadPage = KELDRAN_DOWNLOAD_PAGE_URL;
  host.logger = &application.logger();
  host.logLine = [](std::string_view text) { shell::logLine(text); };
  host.setMenu = [&application](shell::Menu menu) { application.setMenu(std::move(menu)); };
  host.browserOpener = openBrowser;
  host.startTask = startDetached;
  host.service = std::make_shared<update::UpdateService>();
  host.clock = systemCheckClock();
  // Lives with the tasks it starts, for the rest of the process.
  startUpdater(std::move(host));
}

}  // namespace keldran::updater
