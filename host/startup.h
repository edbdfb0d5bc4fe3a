#pragma once

#include <string>
#include <string_view>

#include "shell/options.h"

namespace keldran::host {

// The main window's title: the product name, with " v<version>" unless the version is
// empty or exactly "dev".
std::string windowTitle(std::string_view version);

shell::ApplicationOptions applicationOptions(shell::AssetHandler assetHandler, bool allowAutomation);

shell::WindowOptions mainWindowOptions(std::string_view version, bool devMode);

// True when the process arguments hold "--automation", the only one the app reads.
bool automationRequested(int argc, char** argv);

}  // namespace keldran::host
