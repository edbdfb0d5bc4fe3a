/*
 * Connects a LocalService to the shell. whenWanted builds one only when no API URL is configured.
 * gate makes pages wait on the service. start registers the listeners, then begins the background
 * join. Each address the service gets becomes the page's document-start script; a moved address or
 * a lost service reloads the windows.
 */
#include "local_mode.h"

#include "local_service/document_gate.h"

namespace keldran::host {

std::unique_ptr<LocalMode> LocalMode::whenWanted() {
  if (apiUrlConfigured()) return nullptr;
  // startLimit bounds both the wait for another window's record and the start of the service
  // program.
  return std::make_unique<LocalMode>(local_service::LocalServiceSettings{
      .paths = local_service::localPaths(local_service::processEnvironment()),
      .desktopProgram = local_service::runningProgram(),
      .startLimit = std::chrono::seconds(20),
  });
}

LocalMode::LocalMode(local_service::LocalServiceSettings settings) : service_(std::move(settings)) {}

shell::AssetHandler LocalMode::gate(shell::AssetHandler inner) {
  // Captures `this`, so this LocalMode must outlive the returned handler.
  return local_service::gateDocuments(std::move(inner), [this] { return service_.awaitForPage(); });
}

void LocalMode::start(shell::Application& application, PageRuntime runtime) {
  // `application` is held by reference and must outlive the service. `runtime` is copied, so each
  // address starts from the original settings.
  service_.onAddress([&application, runtime](const std::string& apiUrl, bool moved) {
    auto settings = runtime;
    settings.apiBaseUrl = apiUrl;
    settings.localService = true;
    application.setDocumentStartScript(pageRuntimeScript(settings));
    if (moved) application.reloadWindows();
  });
  service_.onLost([&application] { application.reloadWindows(); });
  // Listeners are set before start because the worker thread calls them.
  service_.start();
}

void LocalMode::await() { service_.awaitForPage(); }

void LocalMode::stop() { service_.stop(); }

}  // namespace keldran::host
