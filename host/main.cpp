#include <cstdio>
#include <cstdlib>
#include <utility>

#include "app_version.h"
#include "assets/dev_mode.h"
#include "assets/embedded_files.h"
#include "assets/resolve_asset_handler.h"
#include "installed_build.h"
#include "local_mode.h"
#include "page_runtime.h"
#include "shell/application.h"
#include "shell/logger.h"
#include "startup.h"
#include "updater_setup.h"

namespace keldran::host {
namespace {

// Update tasks run on detached threads and may be mid-check or mid-download when the
// window closes; nothing waits for them, so the process ends without tearing down the
// application (and its logger) underneath them.
[[noreturn]] void endProcess(int status) {
  std::fflush(nullptr);
  std::_Exit(status);
}

int run(int argc, char** argv) {
  auto frontend = assets::FileTree(assets::embeddedFiles()).subTree("frontend");
  if (!frontend) {
    shell::logLine(frontend.error().message);
    return EXIT_FAILURE;
  }
  auto localMode = LocalMode::whenWanted();
  auto assetHandler = assets::resolveAssetHandler(std::move(frontend).value());
  if (localMode) assetHandler = localMode->gate(std::move(assetHandler));
  shell::Application application(applicationOptions(std::move(assetHandler), automationRequested(argc, argv)));
  const auto build = installedBuild(local_service::runningProgram());
  updater::configureUpdater(application, build.architecture);
  const bool devMode = assets::isDevMode();
  auto window = mainWindowOptions(appVersion, devMode);
  PageRuntime runtime{
      .apiBaseUrl = apiUrlFromEnvironment(),
      .updateManifestUrl = updater::manifestAddressFromEnvironment(),
      .platformKey = build.key(),
  };
  window.documentStartScript = pageRuntimeScript(runtime);
  if (localMode) {
    localMode->start(application, runtime);
    // The development server's page does not come through the gate: it waits here instead.
    if (devMode) localMode->await();
  }
  application.createWindow(std::move(window));
  auto error = application.run();
  if (localMode) localMode->stop();
  if (error) {
    shell::logLine(*error);
    endProcess(EXIT_FAILURE);
  }
  endProcess(EXIT_SUCCESS);
}

}  // namespace
}  // namespace keldran::host

int main(int argc, char** argv) { return keldran::host::run(argc, argv); }
