#include <cstdio>
#include <cstdlib>
#include <utility>

#include "app_version.h"
#include "assets/dev_mode.h"
#include "assets/embedded_files.h"
#include "assets/resolve_asset_handler.h"
#include "page_runtime.h"
#include "shell/application.h"
#include "shell/logger.h"
#include "startup.h"
#include "update/platform.h"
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
  shell::Application application(
      applicationOptions(assets::resolveAssetHandler(std::move(frontend).value()), automationRequested(argc, argv)));
  updater::configureUpdater(application);
  auto window = mainWindowOptions(appVersion, assets::isDevMode());
  window.documentStartScript = pageRuntimeScript({
      .apiBaseUrl = apiUrlFromEnvironment(),
      .updateManifestUrl = updater::manifestAddressFromEnvironment(),
      .platformKey = update::runningOperatingSystem() + "-" + update::runningArchitecture(),
  });
  application.createWindow(std::move(window));
  if (auto error = application.run()) {
    shell::logLine(*error);
    endProcess(EXIT_FAILURE);
  }
  endProcess(EXIT_SUCCESS);
}

}  // namespace
}  // namespace keldran::host

int main(int argc, char** argv) { return keldran::host::run(argc, argv); }
