#pragma once

#include "assets/file_tree.h"
#include "shell/asset_handler.h"

namespace keldran::assets {

// Serves the files of `tree` by request path; every path that names no file (an
// interface route such as /settings) gets index.html, so the page's router decides.
shell::AssetHandler spaFileServer(FileTree tree);

}  // namespace keldran::assets
