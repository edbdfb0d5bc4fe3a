#include <cstdlib>

#include "app_version.h"
#include "assets/dev_mode.h"
#include "assets/embedded_files.h"
#include "assets/resolve_asset_handler.h"
#include "shell/application.h"
#include "shell/logger.h"
#include "startup.h"
#include "updater_setup.h"

int main(int argc, char** argv) {
  auto frontend = assets::FileTree(assets::embeddedFiles()).subTree("frontend");
  if (!frontend) {
    shell::logLine(frontend.error().message);
    return EXIT_FAILURE;
  }
  shell::Application application(
      applicationOptions(assets::resolveAssetHandler(std::move(frontend).value()), automationRequested(argc, argv)));
  configureUpdater(application);
  application.createWindow(mainWindowOptions(appVersion, assets::isDevMode()));
  if (auto error = application.run()) {
    shell::logLine(*error);
    return EXIT_FAILURE;
  }
  return EXIT_SUCCESS;
}
