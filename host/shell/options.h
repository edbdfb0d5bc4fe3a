#pragma once

#include <string>

#include "shell/asset_handler.h"

namespace keldran::shell {

// The page's own origin: part of the web storage key, so it never changes.
inline constexpr const char* kAppScheme = "keldran";
inline constexpr const char* kAppOrigin = "keldran://localhost";

struct ApplicationOptions {
  std::string name;
  std::string description;
  AssetHandler assetHandler;
  // Lets WebDriver (WebKitWebDriver) drive the window; off unless asked for at launch.
  bool allowAutomation = false;
};

struct WindowOptions {
  std::string title;
  int width = 1024;
  int height = 768;
  // An absolute URL, or a path that is resolved against kAppOrigin.
  std::string url = "/";
  // Runs in the window's top frame at the start of every document, before the page's
  // own scripts; empty for none.
  std::string documentStartScript{};
};

}  // namespace keldran::shell
