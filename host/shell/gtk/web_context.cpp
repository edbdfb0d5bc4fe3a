/*
 * Builds the web context every window shares. A website data manager gets storage and cache
 * folders under the user's XDG directories, and the context gets the app scheme's security flags
 * and the locale's language tags. Signal handlers choose download paths. When automation is
 * allowed, handlers read the caller's WebContextSettings through the signal's user pointer to name
 * the application and supply the view to drive.
 */
#include "shell/gtk/web_context.h"

#include <filesystem>
#include <string>
#include <vector>

#include "shell/download_name.h"
#include "shell/gtk/compat.h"
#include "shell/languages.h"
#include "shell/options.h"

namespace keldran::shell::gtk {

namespace {

std::string userFolder(const char* base, const char* leaf) {
  // Example: base "/home/u/.local/share" with leaf "webview" gives
  // "/home/u/.local/share/keldran/webview".
  return (std::filesystem::path(base) / "keldran" / leaf).string();
}

void setPreferredLanguages(WebKitWebContext* context) {
  std::vector<std::string> localeNames;
  // g_get_language_names lists locale names most preferred first, ending in a null pointer.
  for (const char* const* name = g_get_language_names(); *name != nullptr; ++name) localeNames.emplace_back(*name);
  auto tags = webLanguageTags(localeNames);
  std::vector<const char*> list;
  for (const auto& tag : tags) list.push_back(tag.c_str());
  // WebKit reads the list up to the null entry; the pointers point into tags, which lives until
  // this function returns.
  list.push_back(nullptr);
  webkit_web_context_set_preferred_languages(context, list.data());
}

std::filesystem::path downloadFolder() {
  const char* folder = g_get_user_special_dir(G_USER_DIRECTORY_DOWNLOAD);
  // Falls back to ~/Downloads when no XDG download folder is set.
  return folder != nullptr ? std::filesystem::path(folder) : std::filesystem::path(g_get_home_dir()) / "Downloads";
}

gboolean decideDestination(WebKitDownload* download, const char* suggested, gpointer) {
  auto folder = downloadFolder();
  std::error_code ignored;
  // A failure to create the folder is ignored; a path is chosen either way.
  std::filesystem::create_directories(folder, ignored);
  auto path = uniqueDownloadPath(folder, downloadBaseName(suggested != nullptr ? suggested : ""),
                                 [](const std::filesystem::path& candidate) {
                                   // symlink_status counts a dangling link as existing, so its
                                   // name is not reused. A path whose status cannot be read counts
                                   // as free.
                                   std::error_code error;
                                   return std::filesystem::exists(std::filesystem::symlink_status(candidate, error));
                                 });
  // With overwriting off, a file that appears at the chosen path is not replaced.
  webkit_download_set_allow_overwrite(download, FALSE);
  compat::setDownloadDestination(download, path.string());
  // TRUE tells WebKit the destination is decided and stops further handlers.
  return TRUE;
}

void onDownloadStarted(WebKitWebContext*, WebKitDownload* download, gpointer) {
  g_signal_connect(download, "decide-destination", G_CALLBACK(decideDestination), nullptr);
}

WebKitWebView* onCreateAutomationView(WebKitAutomationSession*, gpointer settings) {
  // The settings' automationView must be set whenever automation is allowed, since it is called
  // here without a check.
  return static_cast<const WebContextSettings*>(settings)->automationView();
}

void onAutomationStarted(WebKitWebContext*, WebKitAutomationSession* session, gpointer settings) {
  ApplicationInfoPtr info(webkit_application_info_new());
  webkit_application_info_set_name(info.get(), static_cast<const WebContextSettings*>(settings)->applicationName);
  webkit_automation_session_set_application_info(session, info.get());
  // Every session gets the same settings pointer, so its view requests go to automationView.
  g_signal_connect(session, "create-web-view", G_CALLBACK(onCreateAutomationView), settings);
}

}  // namespace

GObjectPtr<WebKitWebContext> createWebContext(WebContextSettings& settings) {
  auto dataFolder = userFolder(g_get_user_data_dir(), "webview");
  auto cacheFolder = userFolder(g_get_user_cache_dir(), "webview");
  GObjectPtr<WebKitWebsiteDataManager> dataManager(webkit_website_data_manager_new(
      "base-data-directory", dataFolder.c_str(), "base-cache-directory", cacheFolder.c_str(), nullptr));
  GObjectPtr<WebKitWebContext> context(webkit_web_context_new_with_website_data_manager(dataManager.get()));
  // Every file is local: keep no page cache beyond the one page.
  webkit_web_context_set_cache_model(context.get(), WEBKIT_CACHE_MODEL_DOCUMENT_VIEWER);

  auto* security = webkit_web_context_get_security_manager(context.get());
  // The app scheme is treated as a secure origin and may take part in CORS requests.
  webkit_security_manager_register_uri_scheme_as_secure(security, kAppScheme);
  webkit_security_manager_register_uri_scheme_as_cors_enabled(security, kAppScheme);

  setPreferredLanguages(context.get());
  g_signal_connect(context.get(), "download-started", G_CALLBACK(onDownloadStarted), nullptr);
  if (settings.allowAutomation) {
    webkit_web_context_set_automation_allowed(context.get(), TRUE);
    g_signal_connect(context.get(), "automation-started", G_CALLBACK(onAutomationStarted), &settings);
  }
  return context;
}

}  // namespace keldran::shell::gtk
