#include "assets/spa_file_server.h"

#include <memory>

#include "assets/media_types.h"

namespace assets {

namespace {

constexpr std::string_view kIndex = "index.html";

std::string fileNameFor(const FileTree& tree, std::string_view path) {
  if (path.starts_with('/')) path.remove_prefix(1);
  if (path.empty() || path.find("..") != std::string_view::npos) return std::string(kIndex);
  if (tree.kind(path) == EntryKind::Missing) return std::string(kIndex);
  return std::string(path);
}

shell::AssetResponse notFound() {
  return {404, {{"Content-Type", "text/plain; charset=utf-8"}}, "404 page not found"};
}

}  // namespace

shell::AssetResponse serveSpaFile(const FileTree& tree, const shell::AssetRequest& request) {
  auto name = fileNameFor(tree, request.path);
  auto bytes = tree.read(name);
  if (!bytes) return notFound();
  return {200, {{"Content-Type", mediaTypeFor(name)}}, std::move(bytes).value()};
}

shell::AssetHandler spaFileServer(FileTree tree) {
  auto shared = std::make_shared<const FileTree>(std::move(tree));
  return [shared](const shell::AssetRequest& request) { return serveSpaFile(*shared, request); };
}

}  // namespace assets
