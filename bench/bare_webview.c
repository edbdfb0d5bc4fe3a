/* A bare WebKitGTK window showing a static page: the yardstick for the desktop app's
 * start-up time and memory. With --automation it can be driven by WebKitWebDriver. */
#include <gtk/gtk.h>
#include <string.h>
#include <webkit2/webkit2.h>

/* Each request measures the page with strlen, so this must stay a NUL-terminated literal with no
   NUL inside it. */
static const char *kPage =
    "<!doctype html><html lang=en><head><meta charset=utf-8><title>Bare</title></head>"
    "<body><div id=root><h1>Bare WebKitGTK window</h1><p>A static page.</p></div></body></html>";

/* Set once in main before the main loop starts. on_create_web_view hands this same view to every
   automation session. */
static WebKitWebView *view;

/* The page comes through a custom scheme, as the app's does, answered on the main thread. */
static void serve_page(WebKitURISchemeRequest *request, gpointer data) {
  (void)data;
  /* With a NULL destroy function, the stream reads kPage in place and never frees it, which works
     because the literal lives for the whole process. */
  GInputStream *stream = g_memory_input_stream_new_from_data(kPage, (gssize)strlen(kPage), NULL);
  webkit_uri_scheme_request_finish(request, stream, (gint64)strlen(kPage), "text/html");
  g_object_unref(stream);
}

/* Answers a WebDriver request for a new browsing context with the window's existing view, so a
   session drives only this one page. */
static WebKitWebView *on_create_web_view(WebKitAutomationSession *session, gpointer data) {
  (void)session;
  (void)data;
  return view;
}

/* The create-web-view handler is attached here, when the session starts, so it is in place before
   the client asks for a window. */
static void on_automation_started(WebKitWebContext *context, WebKitAutomationSession *session, gpointer data) {
  (void)context;
  (void)data;
  WebKitApplicationInfo *info = webkit_application_info_new();
  webkit_application_info_set_name(info, "bare-webview");
  webkit_automation_session_set_application_info(session, info);
  webkit_application_info_unref(info);
  g_signal_connect(session, "create-web-view", G_CALLBACK(on_create_web_view), NULL);
}

int main(int argc, char **argv) {
  /* Only the first argument is checked, and it must match exactly; anything else leaves automation
     off. */
  gboolean automation = argc > 1 && strcmp(argv[1], "--automation") == 0;
  gtk_init(NULL, NULL);
  WebKitWebContext *context = webkit_web_context_get_default();
  webkit_web_context_register_uri_scheme(context, "bare", serve_page, NULL, NULL);
  if (automation) {
    webkit_web_context_set_automation_allowed(context, TRUE);
    g_signal_connect(context, "automation-started", G_CALLBACK(on_automation_started), NULL);
  }
  GtkWidget *window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_default_size(GTK_WINDOW(window), 1280, 800);
  view = WEBKIT_WEB_VIEW(
      g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context, "is-controlled-by-automation", automation, NULL));
  g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), NULL);
  /* A close requested by the page destroys the window, and the window's destroy handler then ends
     gtk_main. */
  g_signal_connect_swapped(view, "close", G_CALLBACK(gtk_widget_destroy), window);
  gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(view));
  webkit_web_view_load_uri(view, "bare://localhost/");
  gtk_widget_show_all(window);
  gtk_main();
  return 0;
}
