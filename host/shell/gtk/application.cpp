/*
 * Implements the GTK shell application behind Application::Impl. Menus and windows asked for
 * before activation are queued under the mutex. run initialises GTK and starts the web context and
 * the queued windows' views, so their pages load early. onActivate then installs the menu, shows
 * those windows and opens any queued later. After activation, requests are posted to the main
 * thread with runOnMainThread, where windows_ and the document-start script are kept.
 */
#include "shell/application.h"

#include <gtk/gtk.h>

#include <deque>
#include <iostream>
#include <mutex>
#include <utility>
#include <vector>

#include "shell/gtk/appearance.h"
#include "shell/gtk/handles.h"
#include "shell/gtk/main_thread.h"
#include "shell/gtk/menu_model.h"
#include "shell/gtk/scheme_handler.h"
#include "shell/gtk/web_context.h"
#include "shell/gtk/window.h"

namespace keldran::shell {

using namespace shell::gtk;

namespace {

constexpr const char* kApplicationId = "app.keldran.TradeJournal";

}  // namespace

class Application::Impl {
 public:
  explicit Impl(ApplicationOptions options)
      : options_(std::move(options)), logger_(std::cerr), schemeHandler_(std::move(options_.assetHandler)) {}

  void setMenu(Menu menu) {
    std::unique_lock lock(mutex_);
    if (!started_) {
      pendingMenu_ = std::move(menu);
      return;
    }
    // The lock is released before posting because the main-thread work does not need it. started_
    // only ever turns true, so a menu that arrives late never needs queueing.
    lock.unlock();
    runOnMainThread([this, menu = std::move(menu)] { menuBar_.install(app_.get(), menu); });
  }

  void createWindow(WindowOptions options) {
    std::unique_lock lock(mutex_);
    if (!started_) {
      pendingWindows_.push_back(std::move(options));
      return;
    }
    lock.unlock();
    runOnMainThread([this, options = std::move(options)] { openWindow(options); });
  }

  void setDocumentStartScript(std::string script) {
    // The script is stored as well as applied, so openWindow can hand it to windows opened later.
    runOnMainThread([this, script = std::move(script)] {
      documentStartScript_ = script;
      for (const auto& window : windows_) {
        if (window.view != nullptr) replaceDocumentStartScript(window.view, script);
      }
    });
  }

  void reloadWindows() {
    runOnMainThread([this] {
      for (const auto& window : windows_) {
        if (window.view != nullptr) webkit_web_view_reload(window.view);
      }
    });
  }

  std::optional<std::string> run() {
    // The window's class (X11) and app id (Wayland) become the application id, which the
    // desktop entry and the icon are named after, so the desktop matches them up.
    g_set_prgname(kApplicationId);
    // Returns before the web context or application exist; queued menus and windows are then never
    // shown.
    if (!gtk_init_check(nullptr, nullptr)) return "shell: cannot open the display";
    g_set_application_name(options_.name.c_str());
    gtk_window_set_default_icon_name(kApplicationId);
    // The pages of the windows asked for so far start loading first: their processes
    // start while the application registers and the windows are made, not after.
    startWebContent();
    followDesktopColorScheme();
    // NON_UNIQUE lets each launch run its own instance instead of handing off to one that is
    // already running.
    app_.reset(gtk_application_new(kApplicationId, G_APPLICATION_NON_UNIQUE));
    g_signal_connect(app_.get(), "activate",
                     G_CALLBACK(+[](GApplication*, gpointer self) { static_cast<Impl*>(self)->onActivate(); }), this);
    // Blocks until the application quits; onActivate runs inside this call, when activate is
    // emitted.
    int status = g_application_run(G_APPLICATION(app_.get()), 0, nullptr);
    if (status != 0) return "shell: the application ended with status " + std::to_string(status);
    return std::nullopt;
  }

  Logger& logger() { return logger_; }

 private:
  void startWebContent() {
    contextSettings_ = {
        .allowAutomation = options_.allowAutomation,
        .applicationName = options_.name.c_str(),
        .automationView = [this] { return automationView(); },
    };
    context_ = createWebContext(contextSettings_);
    schemeHandler_.registerOn(context_.get(), kAppScheme);
    std::vector<WindowOptions> windows;
    {
      std::lock_guard lock(mutex_);
      // Taken under the lock and used outside it. Windows asked for after this go to
      // pendingWindows_ again until onActivate.
      windows = std::exchange(pendingWindows_, {});
    }
    for (auto& options : windows) {
      // state refers into the deque, whose elements do not move on emplace_back, so the pointer
      // kept in loadingWindows_ stays valid.
      WindowState& state = windows_.emplace_back();
      startWebView(context_.get(), options, options_.allowAutomation, state);
      loadingWindows_.emplace_back(std::move(options), &state);
    }
  }

  void onActivate() {
    std::optional<Menu> menu;
    std::vector<WindowOptions> windows;
    {
      std::lock_guard lock(mutex_);
      // Guards against a second activate: only the first one drains the queues.
      if (started_) return;
      started_ = true;
      menu = std::exchange(pendingMenu_, std::nullopt);
      windows = std::exchange(pendingWindows_, {});
    }
    if (menu) menuBar_.install(app_.get(), *menu);
    // Pre-started windows are shown first, then the windows asked for between startWebContent and
    // activation.
    for (auto& [options, state] : std::exchange(loadingWindows_, {})) showWebWindow(app_.get(), options, *state);
    for (const auto& options : windows) openWindow(options);
  }

  void openWindow(WindowOptions options) {
    // A script from setDocumentStartScript overrides the one in the options.
    if (documentStartScript_) options.documentStartScript = *documentStartScript_;
    WindowState& state = windows_.emplace_back();
    startWebView(context_.get(), options, options_.allowAutomation, state);
    showWebWindow(app_.get(), options, state);
  }

  // WebDriver drives the main window: the first one still open.
  WebKitWebView* automationView() {
    for (const auto& window : windows_) {
      if (window.view != nullptr) return window.view;
    }
    return nullptr;
  }

  ApplicationOptions options_;
  Logger logger_;
  SchemeHandler schemeHandler_;
  WebContextSettings contextSettings_;
  GObjectPtr<GtkApplication> app_;
  GObjectPtr<WebKitWebContext> context_;
  MenuBar menuBar_;
  // Never shrinks, so that the views' signal handlers can keep their state's address.
  std::deque<WindowState> windows_;
  // Windows whose pages started loading before the application was activated.
  std::vector<std::pair<WindowOptions, WindowState*>> loadingWindows_;
  // Set by setDocumentStartScript; used on the main thread only.
  std::optional<std::string> documentStartScript_;

  std::mutex mutex_;
  bool started_ = false;
  std::optional<Menu> pendingMenu_;
  std::vector<WindowOptions> pendingWindows_;
};

Application::Application(ApplicationOptions options) : impl_(std::make_unique<Impl>(std::move(options))) {}
Application::~Application() = default;

void Application::setMenu(Menu menu) { impl_->setMenu(std::move(menu)); }
void Application::createWindow(WindowOptions options) { impl_->createWindow(std::move(options)); }
void Application::setDocumentStartScript(std::string script) { impl_->setDocumentStartScript(std::move(script)); }
void Application::reloadWindows() { impl_->reloadWindows(); }
std::optional<std::string> Application::run() { return impl_->run(); }
Logger& Application::logger() { return impl_->logger(); }

}  // namespace keldran::shell
