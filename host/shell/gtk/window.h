#pragma once

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <string>
#include <vector>

#include "shell/options.h"

namespace shell::gtk {

// What a window's navigation handlers need; lives as long as the application.
struct WindowState {
  std::vector<std::string> ownOrigins;
  WebKitWebView* view = nullptr;
};

// Opens a web-view window of `application` on options.url. Links to other origins and
// new-window requests go to the system browser; the view's close request closes it.
void openWebWindow(GtkApplication* application, WebKitWebContext* context, const WindowOptions& options,
                   bool controlledByAutomation, WindowState& state);

// options.url made absolute against the app's origin.
std::string resolveStartUrl(const std::string& url);

}  // namespace shell::gtk
