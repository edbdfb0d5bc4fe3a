#pragma once

#include "assets/file_tree.h"
#include "shell/asset_handler.h"

namespace keldran::assets {

// The development proxy in development mode, otherwise the file server over `tree`.
shell::AssetHandler resolveAssetHandler(FileTree tree);

}  // namespace keldran::assets
