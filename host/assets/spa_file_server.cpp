/*
 * Serves a single-page app from a FileTree. The request path is percent-decoded and its leading
 * slash is dropped. A path that cannot be decoded, is empty, contains ".." or names nothing falls
 * back to index.html. A name that is found but cannot be read gets a plain-text 404. All copies of
 * the returned handler share one immutable tree.
 */
#include "assets/spa_file_server.h"

#include <memory>
#include <optional>

#include "assets/media_types.h"
#include "common/text.h"

namespace keldran::assets {

namespace {

constexpr std::string_view kIndex = "index.html";

// The shell hands over the path as sent; files are named by the decoded path. Nothing
// when an escape is malformed.
std::optional<std::string> percentDecoded(std::string_view path) {
  std::string decoded;
  for (std::size_t i = 0; i < path.size(); ++i) {
    if (path[i] != '%') {
      decoded += path[i];
      continue;
    }
    // Both hex digits must be present and valid, otherwise the whole path is rejected, as for a
    // trailing "%4" or "%zz". Example: "%2F" gives 2*16+15 = 47, which is '/'.
    int high = i + 2 < path.size() ? common::hexDigitValue(path[i + 1]) : -1;
    int low = high >= 0 ? common::hexDigitValue(path[i + 2]) : -1;
    if (low < 0) return std::nullopt;
    decoded += static_cast<char>(high * 16 + low);
    // Skips the two hex digits just consumed; the loop's ++i then moves past them.
    i += 2;
  }
  return decoded;
}

std::string fileNameFor(const FileTree& tree, std::string_view encodedPath) {
  auto decoded = percentDecoded(encodedPath);
  if (!decoded) return std::string(kIndex);
  std::string_view path = *decoded;
  if (path.starts_with('/')) path.remove_prefix(1);
  // The check runs after decoding, so "%2e%2e" is caught too. Any ".." substring is refused,
  // including one inside a name such as "a..b".
  if (path.empty() || path.find("..") != std::string_view::npos) return std::string(kIndex);
  // Any kind other than Missing is passed through; if reading it then fails, serveSpaFile answers
  // 404.
  if (tree.kind(path) == EntryKind::Missing) return std::string(kIndex);
  return std::string(path);
}

shell::AssetResponse notFound() { return {404, {{"Content-Type", "text/plain; charset=utf-8"}}, "404 page not found"}; }

shell::AssetResponse serveSpaFile(const FileTree& tree, const shell::AssetRequest& request) {
  auto name = fileNameFor(tree, request.path);
  auto bytes = tree.read(name);
  if (!bytes) return notFound();
  return {200, {{"Content-Type", mediaTypeFor(name)}}, std::move(bytes).value()};
}

}  // namespace

shell::AssetHandler spaFileServer(FileTree tree) {
  // A shared_ptr lets every copy of the handler use the same tree without copying it.
  auto shared = std::make_shared<const FileTree>(std::move(tree));
  return [shared](const shell::AssetRequest& request) { return serveSpaFile(*shared, request); };
}

}  // namespace keldran::assets
