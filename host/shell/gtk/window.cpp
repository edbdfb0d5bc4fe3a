/*
 * Creates a window's web view and puts it into a GTK window. The view's navigations go through the
 * navigation policy: decide-policy lets allowed loads through, and for the rest it opens http(s)
 * addresses in the browser and ignores the load. The create handler never returns a new view.
 * WindowState carries the allowed origins and the view pointer. startWebView fills it,
 * showWebWindow reads state.view, and destroy clears it.
 */
#include "shell/gtk/window.h"

#include "shell/gtk/handles.h"
#include "shell/navigation_policy.h"

namespace keldran::shell::gtk {

namespace {

// Launch errors are dropped.
void openInBrowser(const char* uri) { g_app_info_launch_default_for_uri(uri, nullptr, nullptr); }

// Carries out a decision for `uri`; true when the window must not follow it.
bool apply(NavigationDecision decision, const char* uri) {
  if (decision == NavigationDecision::OpenInBrowser) openInBrowser(uri);
  // Both OpenInBrowser and Ignore stop the window; only Allow lets it follow.
  return decision != NavigationDecision::Allow;
}

const char* requestedUri(WebKitNavigationAction* action) {
  return webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
}

gboolean onDecidePolicy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type, gpointer data) {
  // Response and other decisions get WebKit's default handling.
  if (type != WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION && type != WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION) {
    return FALSE;
  }
  auto* action = webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
  const char* uri = requestedUri(action);
  auto verdict = type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION
                     ? decideNewWindow(uri)
                     : decideNavigation(uri, static_cast<WindowState*>(data)->ownOrigins);
  // An allowed navigation returns FALSE, so the default handling goes on with the load.
  if (!apply(verdict, uri)) return FALSE;
  // Otherwise the load is ignored, and TRUE stops further handlers.
  webkit_policy_decision_ignore(decision);
  return TRUE;
}

// window.open and target=_blank that got past the policy check: never a second window.
GtkWidget* onCreate(WebKitWebView*, WebKitNavigationAction* action, gpointer) {
  const char* uri = requestedUri(action);
  apply(decideNewWindow(uri), uri);
  // Returning nullptr tells WebKit that no new view was made.
  return nullptr;
}

// The page's window.close() destroys the whole GTK window, not only the view.
void onClose(WebKitWebView*, gpointer window) { gtk_widget_destroy(GTK_WIDGET(window)); }

void addDocumentStartScript(WebKitUserContentManager* manager, const std::string& documentStartScript) {
  // An empty script adds nothing, so replacing a script with "" just removes the old one.
  if (documentStartScript.empty()) return;
  // The script is injected into the top frame only, at document start, with no allow or block
  // lists.
  UserScriptPtr script(webkit_user_script_new(documentStartScript.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                              WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr));
  webkit_user_content_manager_add_script(manager, script.get());
}

GObjectPtr<WebKitUserContentManager> userContent(const std::string& documentStartScript) {
  GObjectPtr<WebKitUserContentManager> manager(webkit_user_content_manager_new());
  addDocumentStartScript(manager.get(), documentStartScript);
  return manager;
}

}  // namespace

void replaceDocumentStartScript(WebKitWebView* view, const std::string& script) {
  auto* manager = webkit_web_view_get_user_content_manager(view);
  // Removes every user script of the manager, not only one added here.
  webkit_user_content_manager_remove_all_scripts(manager);
  addDocumentStartScript(manager, script);
}

std::string resolveStartUrl(const std::string& url) {
  // Example: "/index.html" becomes kAppOrigin followed by "/index.html"; anything not starting
  // with '/' is used as given.
  return url.starts_with('/') ? std::string(kAppOrigin) + url : url;
}

void startWebView(WebKitWebContext* context, const WindowOptions& options, bool controlledByAutomation,
                  WindowState& state) {
  auto startUrl = resolveStartUrl(options.url);
  // The app origin is always own. A start URL on another origin adds that origin, so links within
  // it stay in the window.
  state.ownOrigins = {kAppOrigin};
  // An empty origin, as for a relative or opaque URL, is not added, and neither is a repeat of the
  // app origin.
  if (auto origin = originOf(startUrl); origin != kAppOrigin && !origin.empty()) state.ownOrigins.push_back(origin);

  auto content = userContent(options.documentStartScript);
  // The context, content manager and automation flag are given at construction, since WebKit fixes
  // them when the view is made.
  auto* view =
      WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context, "user-content-manager", content.get(),
                                   "is-controlled-by-automation", controlledByAutomation, nullptr));
  // state.view is a borrowed pointer; the container in showWebWindow takes the view's reference.
  state.view = view;
  g_signal_connect(view, "decide-policy", G_CALLBACK(onDecidePolicy), &state);
  g_signal_connect(view, "create", G_CALLBACK(onCreate), nullptr);
  // Clears state.view when the view is destroyed, so later readers see it is gone.
  g_signal_connect(view, "destroy",
                   G_CALLBACK(+[](GtkWidget*, gpointer data) { static_cast<WindowState*>(data)->view = nullptr; }),
                   &state);
  webkit_web_view_load_uri(view, startUrl.c_str());
}

void showWebWindow(GtkApplication* application, const WindowOptions& options, WindowState& state) {
  // state.view must already be set by startWebView.
  GtkWidget* window = gtk_application_window_new(application);
  gtk_window_set_title(GTK_WINDOW(window), options.title.c_str());
  gtk_window_set_default_size(GTK_WINDOW(window), options.width, options.height);
  g_signal_connect(state.view, "close", G_CALLBACK(onClose), window);
  gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(state.view));
  gtk_widget_show_all(window);
}

}  // namespace keldran::shell::gtk
