#pragma once

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <string>
#include <vector>

#include "shell/options.h"

namespace keldran::shell::gtk {

// What a window's navigation handlers need; lives as long as the application.
struct WindowState {
  std::vector<std::string> ownOrigins;
  WebKitWebView* view = nullptr;
};

// Creates the web view of a window and starts loading options.url into it, into
// state.view. Links to other origins and new-window requests go to the system browser.
// Loading needs no window yet: the page's processes start while the window is made.
void startWebView(WebKitWebContext* context, const WindowOptions& options, bool controlledByAutomation,
                  WindowState& state);

// Shows state.view, started by startWebView, in a window of `application`; the view's
// close request closes it.
void showWebWindow(GtkApplication* application, const WindowOptions& options, WindowState& state);

// Replaces the user script that `view` runs at the start of each document.
void replaceDocumentStartScript(WebKitWebView* view, const std::string& script);

// options.url made absolute against the app's origin.
std::string resolveStartUrl(const std::string& url);

}  // namespace keldran::shell::gtk
