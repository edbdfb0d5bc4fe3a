#include "startup.h"

#include <algorithm>
#include <span>

#include "assets/dev_server_proxy.h"

namespace keldran::host {

namespace {

constexpr std::string_view kProductName = "Keldran Trade Journal";

}  // namespace

std::string windowTitle(std::string_view version) {
  if (version.empty() || version == "dev") return std::string(kProductName);
  return std::string(kProductName) + " v" + std::string(version);
}

shell::ApplicationOptions applicationOptions(shell::AssetHandler assetHandler, bool allowAutomation) {
  return {
      .name = std::string(kProductName),
      .description = "Crypto trading journal",
      .assetHandler = std::move(assetHandler),
      .allowAutomation = allowAutomation,
  };
}

shell::WindowOptions mainWindowOptions(std::string_view version, bool devMode) {
  return {
      .title = windowTitle(version),
      .width = 1280,
      .height = 800,
      .url = devMode ? std::string(assets::kDevServerAddress) : "/",
  };
}

bool automationRequested(int argc, char** argv) {
  std::span<char*> arguments(argv, static_cast<std::size_t>(std::max(argc, 0)));
  return std::ranges::any_of(arguments.subspan(arguments.empty() ? 0 : 1),
                             [](const char* argument) { return std::string_view(argument) == "--automation"; });
}

}  // namespace keldran::host
