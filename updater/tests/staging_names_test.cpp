/*
 * Table-driven checks of three naming guards used while staging a download. stagedFileName must
 * reduce a name to its last plain element or fall back to kFallbackFileName. safeEntryPath must
 * normalise an archive member name or refuse it. linkTargetStaysInside must judge a symlink target
 * lexically, starting from the folder that holds the link.
 */
#include <gtest/gtest.h>

#include "update/archive_entry_paths.h"
#include "update/staged_name.h"

namespace keldran::update {
namespace {

// A trailing slash is dropped before the last element is taken. A backslash anywhere, a NUL byte,
// or a last element of "." or ".." sends the name to the fallback, while "?" and similar
// characters are kept as they are.
TEST(StagedFileName, KeepsOnlyAPlainLastElement) {
  const std::string fallback(kFallbackFileName);
  const std::pair<std::string, std::string> cases[] = {
      {"app.zip", "app.zip"},
      {"downloads/app.tar.gz", "app.tar.gz"},
      {"/abs/path/app", "app"},
      {"app/", "app"},
      {"", fallback},
      {".", fallback},
      {"..", fallback},
      {"/", fallback},
      {"///", fallback},
      {"a/..", fallback},
      {"..\\..\\evil.exe", fallback},
      {"dir\\app.exe", fallback},
      {std::string("a\0b", 3), fallback},
      {"x.zip?sig=1", "x.zip?sig=1"},
  };
  for (const auto& [name, expected] : cases) {
    EXPECT_EQ(stagedFileName(name), expected) << name;
  }
}

// Backslashes are treated as ordinary characters, and "..data" is not a ".." element, so both are
// accepted. A leading "//" still counts as absolute.
TEST(SafeEntryPath, NormalisesHarmlessNamesAndRefusesEscapes) {
  const std::pair<std::string, std::string> accepted[] = {
      {"app", "app"},
      {"app/", "app"},
      {"./app/bin", "app/bin"},
      {"app//bin/./tool", "app/bin/tool"},
      {"app/..data", "app/..data"},
      {"app/bin\\x", "app/bin\\x"},
  };
  for (const auto& [name, path] : accepted) {
    const auto result = safeEntryPath(name);
    ASSERT_TRUE(result.ok()) << name;
    EXPECT_EQ(result.value(), path);
  }
  for (const std::string& name : std::initializer_list<std::string>{
           "", ".", "./", "/etc/passwd", "../evil", "app/../../evil", "app/..", "//x", std::string("a\0b", 3)}) {
    EXPECT_FALSE(safeEntryPath(name).ok()) << name;
  }
}

// Worked case: "app/bin/tool" with target "../../app/lib" starts from app/bin, two ".." steps
// empty it, and app/lib is then added, so the link stays inside. "top" with ".." fails because the
// link's folder is already the root.
TEST(LinkTargetStaysInside, FollowsTheTargetFromTheLinksFolder) {
  const std::tuple<const char*, const char*, bool> cases[] = {
      {"app/lib/libx.so", "libx.so.1", true},
      {"app/bin/tool", "../lib/tool", true},
      {"app/bin/tool", "../../app/lib", true},
      {"app/link", "..", true},
      {"app/link", "../..", false},
      {"app/bin/tool", "../../../etc/passwd", false},
      {"app/link", "/etc/passwd", false},
      {"app/link", "", false},
      {"top", "..", false},
      {"top", ".", true},
  };
  for (const auto& [entry, target, inside] : cases) {
    EXPECT_EQ(linkTargetStaysInside(entry, target), inside) << entry << " -> " << target;
  }
}

}  // namespace
}  // namespace keldran::update
