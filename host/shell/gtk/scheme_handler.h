#pragma once

#include <webkit2/webkit2.h>

#include <memory>

#include "shell/asset_handler.h"

namespace keldran::shell::gtk {

// Answers the app scheme: a request's URI, method and headers are taken on the main
// thread; its body is read and the asset handler runs on a worker thread; the reply is
// finished back on the main thread.
class SchemeHandler {
 public:
  explicit SchemeHandler(AssetHandler handler);
  ~SchemeHandler();
  SchemeHandler(const SchemeHandler&) = delete;
  SchemeHandler& operator=(const SchemeHandler&) = delete;

  void registerOn(WebKitWebContext* context, const char* scheme);

 private:
  void accept(WebKitURISchemeRequest* request);

  std::shared_ptr<const AssetHandler> handler_;
  GThreadPool* workers_;
};

}  // namespace keldran::shell::gtk
