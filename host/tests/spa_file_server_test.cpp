/*
 * Tests of the single-page-app file server built from an in-memory FileTree, and of FileTree
 * itself. A parameterised suite sends each ServeCase path as a GET to a handler made from
 * frontendTree, then checks status, body and Content-Type. A path that names a file after
 * percent-decoding is served with a type chosen by its extension. Most other paths, such as
 * unknown routes, dot segments, encoded slashes, bad escapes and case mismatches, get index.html;
 * /assets, a folder named without a trailing slash, gets 404 instead. Further tests cover query
 * and method, the header set, a tree without index.html, subTree and isValidName.
 */
#include <gtest/gtest.h>

#include "assets/spa_file_server.h"

namespace keldran::assets {
namespace {

// The index body; every fallback case expects exactly this string back.
const std::string kIndex = "<!doctype html><div id=\"root\"></div>";

// Holds files with and without extensions, a nested folder, binary bytes and a name with a space,
// so each content-type and decoding case has a target.
assets::FileTree frontendTree() {
  return assets::FileTree({
      {"index.html", kIndex},
      {"favicon.svg", "<svg/>"},
      {"assets/app-1a2b.js", "console.log(1)"},
      {"assets/app-1a2b.css", "body{}"},
      {"assets/inter-latin-400.woff2", "wOF2"},
      {"assets/data.bin", "\x01\x02"},
      {"notes", "no extension"},
      {"assets/two words.txt", "spaced"},
  });
}

struct ServeCase {
  std::string path;
  int status;
  std::string body;
  std::string contentType;
};

// Makes gtest print a case as its quoted path in failure output, instead of the struct's raw
// bytes.
void PrintTo(const ServeCase& serveCase, std::ostream* out) { *out << '"' << serveCase.path << '"'; }

class SpaFileServerTest : public testing::TestWithParam<ServeCase> {};

TEST_P(SpaFileServerTest, AnswersPathWithFileOrIndexOrNotFound) {
  const auto& expected = GetParam();
  auto handler = assets::spaFileServer(frontendTree());
  // Only method and path are set; the other request fields keep their defaults.
  auto response = handler({.method = "GET", .path = expected.path});
  EXPECT_EQ(response.status, expected.status);
  EXPECT_EQ(response.body, expected.body);
  EXPECT_EQ(shell::findHeader(response.headers, "Content-Type").value_or(""), expected.contentType);
}

constexpr auto kHtml = "text/html; charset=utf-8";
constexpr auto kPlain = "text/plain; charset=utf-8";

// Traced examples: /fav%69con.svg decodes to /favicon.svg and is served, but /fav%69con.SVG does
// not match the lowercase name and gets the index. /assets/ gets the index while /assets is 404.
// Encoded slashes, encoded dots and a trailing or malformed % escape all get the index rather than
// the file.
INSTANTIATE_TEST_SUITE_P(
    Paths, SpaFileServerTest,
    testing::Values(
        ServeCase{"/", 200, kIndex, kHtml}, ServeCase{"", 200, kIndex, kHtml},
        ServeCase{"/index.html", 200, kIndex, kHtml}, ServeCase{"/settings", 200, kIndex, kHtml},
        ServeCase{"/dashboard/deeper/route", 200, kIndex, kHtml},
        ServeCase{"/assets/../index.html", 200, kIndex, kHtml}, ServeCase{"/assets/../favicon.svg", 200, kIndex, kHtml},
        ServeCase{"/x..y", 200, kIndex, kHtml}, ServeCase{"/assets", 404, "404 page not found", kPlain},
        ServeCase{"/assets/", 200, kIndex, kHtml}, ServeCase{"//favicon.svg", 200, kIndex, kHtml},
        ServeCase{"/./favicon.svg", 200, kIndex, kHtml}, ServeCase{"/favicon.svg", 200, "<svg/>", "image/svg+xml"},
        ServeCase{"favicon.svg", 200, "<svg/>", "image/svg+xml"},
        ServeCase{"/assets/app-1a2b.js", 200, "console.log(1)", "text/javascript; charset=utf-8"},
        ServeCase{"/assets/app-1a2b.css", 200, "body{}", "text/css; charset=utf-8"},
        ServeCase{"/assets/inter-latin-400.woff2", 200, "wOF2", "font/woff2"},
        ServeCase{"/assets/data.bin", 200, "\x01\x02", "application/octet-stream"},
        ServeCase{"/notes", 200, "no extension", "application/octet-stream"},
        ServeCase{"/assets/two%20words.txt", 200, "spaced", kPlain}, ServeCase{"/fav%69con.SVG", 200, kIndex, kHtml},
        ServeCase{"/fav%69con.svg", 200, "<svg/>", "image/svg+xml"},
        ServeCase{"/assets%2F..%2Ffavicon.svg", 200, kIndex, kHtml},
        ServeCase{"/%2e%2e/favicon.svg", 200, kIndex, kHtml}, ServeCase{"/favicon.svg%", 200, kIndex, kHtml},
        ServeCase{"/favicon.svg%4", 200, kIndex, kHtml}, ServeCase{"/favicon%zzsvg", 200, kIndex, kHtml}));

TEST(SpaFileServer, IgnoresQueryAndMethod) {
  auto handler = assets::spaFileServer(frontendTree());
  for (const char* method : {"GET", "POST", "HEAD", "DELETE"}) {
    // The query v=2 and the method must not change which file is chosen.
    auto response = handler({.method = method, .path = "/favicon.svg", .query = "v=2"});
    EXPECT_EQ(response.status, 200) << method;
    EXPECT_EQ(response.body, "<svg/>") << method;
  }
}

TEST(SpaFileServer, SetsOnlyContentType) {
  auto response = assets::spaFileServer(frontendTree())({.path = "/assets/app-1a2b.js"});
  // Exactly one header comes back, so no other header is added beside Content-Type.
  ASSERT_EQ(response.headers.size(), 1u);
  EXPECT_EQ(response.headers[0].first, "Content-Type");
}

TEST(SpaFileServer, AnswersNotFoundWhenTreeHasNoIndex) {
  // Without index.html the fallback has nothing to serve, so it answers 404 with the same plain
  // body as /assets.
  auto response = assets::spaFileServer(assets::FileTree(std::vector<assets::EmbeddedFile>{{"favicon.svg", "<svg/>"}}))(
      {.path = "/settings"});
  EXPECT_EQ(response.status, 404);
  EXPECT_EQ(response.body, "404 page not found");
}

TEST(FileTree, SubTreeServesFolderAsRoot) {
  assets::FileTree embedded({{"frontend/index.html", kIndex}, {"frontend/assets/a.js", "a"}, {"other/x", "x"}});
  // subTree re-roots lookups at frontend. Names are then relative to that folder, and other/x
  // stays out of reach even through ../.
  auto frontend = embedded.subTree("frontend");
  ASSERT_TRUE(frontend.ok());
  EXPECT_EQ(frontend.value().kind("index.html"), assets::EntryKind::File);
  EXPECT_EQ(frontend.value().kind("assets"), assets::EntryKind::Folder);
  EXPECT_EQ(frontend.value().kind("x"), assets::EntryKind::Missing);
  EXPECT_EQ(frontend.value().kind("../other/x"), assets::EntryKind::Missing);
}

TEST(FileTree, SubTreeOfMissingFolderIsAnError) {
  assets::FileTree embedded(std::vector<assets::EmbeddedFile>{{"other/index.html", kIndex}});
  // A missing folder, a file, the empty name and a name with a leading slash are all rejected,
  // each with a message that starts with "assets: ".
  for (const char* folder : {"frontend", "other/index.html", "", "/other"}) {
    auto sub = embedded.subTree(folder);
    ASSERT_FALSE(sub.ok()) << folder;
    EXPECT_TRUE(sub.error().message.starts_with("assets: ")) << sub.error().message;
  }
}

TEST(FileTree, ValidNames) {
  // Valid names are relative and slash-separated, and "." alone names the root. Dots inside a
  // component are allowed, but empty components, a leading or trailing slash and "." or ".."
  // components are not.
  for (const char* name : {".", "a", "a/b", "a.b/c..d", "assets/index-1.js"})
    EXPECT_TRUE(assets::isValidName(name)) << name;
  for (const char* name : {"", "/a", "a/", "a//b", "./a", "a/.", "..", "a/../b"})
    EXPECT_FALSE(assets::isValidName(name)) << name;
}

}  // namespace
}  // namespace keldran::assets
