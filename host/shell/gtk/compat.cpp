/*
 * Wraps the WebKitGTK calls whose form depends on the library version. It copies a scheme
 * request's headers into an HttpHeaders list, hands back the request's body stream, and turns a
 * download path into a file URI. The static_assert stops the build on WebKitGTK older than 2.40.
 */
#include "shell/gtk/compat.h"

#include "shell/gtk/handles.h"

namespace keldran::shell::gtk::compat {

static_assert(WEBKIT_CHECK_VERSION(2, 40, 0), "request headers and bodies of the app scheme need WebKitGTK 2.40");

HttpHeaders requestHeaders(WebKitURISchemeRequest* request) {
  HttpHeaders headers;
  SoupMessageHeaders* soupHeaders = webkit_uri_scheme_request_get_http_headers(request);
  // A request without headers yields an empty list, not an error.
  if (soupHeaders == nullptr) return headers;
  soup_message_headers_foreach(
      soupHeaders,
      [](const char* name, const char* value, gpointer data) {
        static_cast<HttpHeaders*>(data)->emplace_back(name, value);
      },
      &headers);
  return headers;
}

GInputStream* requestBody(WebKitURISchemeRequest* request) { return webkit_uri_scheme_request_get_http_body(request); }

// The 4.x API takes a file URI here; the 6.0 API takes a plain path.
void setDownloadDestination(WebKitDownload* download, const std::string& path) {
  // g_filename_to_uri returns null for a path it cannot convert, such as a relative one; the
  // destination is then left unset.
  GCharPtr uri(g_filename_to_uri(path.c_str(), nullptr, nullptr));
  if (uri) webkit_download_set_destination(download, uri.get());
}

}  // namespace keldran::shell::gtk::compat
