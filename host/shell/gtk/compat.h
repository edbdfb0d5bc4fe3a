#pragma once

#include <webkit2/webkit2.h>

#include <string>

#include "shell/http_message.h"

// Calls whose form depends on the WebKitGTK version.
namespace keldran::shell::gtk::compat {

HttpHeaders requestHeaders(WebKitURISchemeRequest* request);

// The request body stream, or nullptr when the request has none.
GInputStream* requestBody(WebKitURISchemeRequest* request);

void setDownloadDestination(WebKitDownload* download, const std::string& path);

}  // namespace keldran::shell::gtk::compat
