/*
 * Decides at call time between the development server proxy and a file server that takes ownership
 * of `tree`.
 */
#include "assets/resolve_asset_handler.h"

#include "assets/dev_mode.h"
#include "assets/dev_server_proxy.h"
#include "assets/spa_file_server.h"

namespace keldran::assets {

shell::AssetHandler resolveAssetHandler(FileTree tree) {
  return isDevMode() ? devServerProxy() : spaFileServer(std::move(tree));
}

}  // namespace keldran::assets
