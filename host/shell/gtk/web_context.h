#pragma once

#include <webkit2/webkit2.h>

#include <functional>

#include "shell/gtk/handles.h"

namespace keldran::shell::gtk {

struct WebContextSettings {
  bool allowAutomation = false;
  const char* applicationName = "";
  // Answers the automation session's request for a view to drive.
  std::function<WebKitWebView*()> automationView;
};

// The web context of every window: persistent storage under the user's data folder,
// the app scheme marked secure, the system's languages, downloads into the user's
// Downloads folder, and WebDriver control only when allowed.
// `settings` must outlive the context.
GObjectPtr<WebKitWebContext> createWebContext(WebContextSettings& settings);

}  // namespace keldran::shell::gtk
