#include <gtest/gtest.h>

#include "assets/media_types.h"

namespace keldran::assets {
namespace {

TEST(MediaTypes, FollowsExtensionOfLastPathElement) {
  const std::pair<const char*, const char*> cases[] = {
      {"index.html", "text/html; charset=utf-8"},
      {"assets/index-x1.js", "text/javascript; charset=utf-8"},
      {"assets/index-x1.css", "text/css; charset=utf-8"},
      {"favicon.svg", "image/svg+xml"},
      {"assets/inter-latin-400-normal.woff", "font/woff"},
      {"assets/inter-latin-400-normal.woff2", "font/woff2"},
      {"manifest.json", "application/json"},
      {"logo.png", "image/png"},
      {"favicon.ico", "image/vnd.microsoft.icon"},
      {"robots.txt", "text/plain; charset=utf-8"},
      {"LOGO.PNG", "image/png"},
      {"archive.tar.gz", "application/octet-stream"},
      {"data.unknownext", "application/octet-stream"},
      {"README", "application/octet-stream"},
      {"folder.svg/README", "application/octet-stream"},
      {"trailingdot.", "application/octet-stream"},
  };
  for (const auto& [name, type] : cases) EXPECT_EQ(assets::mediaTypeFor(name), type) << name;
}

}  // namespace
}  // namespace keldran::assets
