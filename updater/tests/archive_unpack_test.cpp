/*
 * Tests archiveKindOf and unpackInPlace on real archives that makeArchive builds and that are
 * written into a fresh temporary tree for each test. The fixture keeps archives in root/staging.
 * Each test checks both the returned path and the exact names left in staging, and for hostile
 * archives in root as well, so any stray write or leftover file fails the check. The hostile table
 * runs once per archive kind and skips zip for entries that zip cannot express.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <set>

#include "archive_fixture.h"
#include "test_files.h"
#include "update/archive_unpack.h"

namespace keldran::update {
namespace {

namespace fs = std::filesystem;
using testing::Member;
using testing::namesIn;
using testing::readFile;

// A scratch tree: root/staging/<archive>, so that escapes one or two levels up are seen.
class UnpackTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "keldran-unpack-test-XXXXXX").string();
    // mkdtemp replaces the XXXXXX in place, so the pattern must be a writable buffer; a null
    // result is a fatal failure in SetUp, and the test body does not run.
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    root_ = pattern;
    staging_ = root_ / "staging";
    fs::create_directory(staging_);
  }
  // Removes the whole tree, including anything a failing unpack let escape into root.
  void TearDown() override { fs::remove_all(root_); }

  fs::path writeArchive(const std::string& name, ArchiveKind kind, const std::vector<Member>& members) {
    const auto path = staging_ / name;
    // The stream is a temporary, flushed and closed at the end of this statement, so the archive
    // is complete on disk before its path is returned.
    std::ofstream(path, std::ios::binary) << testing::makeArchive(kind, members);
    return path;
  }

  fs::path root_;
  fs::path staging_;
};

TEST_F(UnpackTest, RecognisesArchivesByNameInAnyCase) {
  // Recognition goes by suffix only: .zip, .tar.gz and .tgz in any case; a bare .gz or .tar, or a
  // name that is just 'zip', gives kNone.
  const std::pair<const char*, ArchiveKind> cases[] = {
      {"app.zip", ArchiveKind::kZip},        {"APP.ZIP", ArchiveKind::kZip},     {"app.tar.gz", ArchiveKind::kTarGzip},
      {"App.Tar.Gz", ArchiveKind::kTarGzip}, {"app.TGZ", ArchiveKind::kTarGzip}, {"app.gz", ArchiveKind::kNone},
      {"app.tar", ArchiveKind::kNone},       {"app.exe", ArchiveKind::kNone},    {"zip", ArchiveKind::kNone},
  };
  for (const auto& [name, kind] : cases) {
    EXPECT_EQ(archiveKindOf(name), kind) << name;
  }
}

TEST_F(UnpackTest, PutsTheSingleTopLevelEntryInPlaceOfTheArchive) {
  for (const auto kind : {ArchiveKind::kZip, ArchiveKind::kTarGzip}) {
    // A single top-level directory holding files plus two relative links, which must survive as
    // links.
    const auto archive =
        writeArchive(kind == ArchiveKind::kZip ? "release.zip" : "release.tgz", kind,
                     {testing::directory("keldran/"), testing::file("keldran/bin/app", "binary"),
                      testing::file("keldran/README", "read me"), testing::symlink("keldran/bin/current", "app"),
                      testing::symlink("keldran/docs", "./bin/../README")});
    const auto unpacked = unpackInPlace(archive, kind);
    ASSERT_TRUE(unpacked.ok()) << unpacked.error().message;
    EXPECT_EQ(unpacked.value(), staging_ / "keldran");
    // The archive file itself is gone, because the unpacked entry takes its place in staging.
    EXPECT_EQ(namesIn(staging_), std::set<std::string>{"keldran"});
    EXPECT_EQ(readFile(staging_ / "keldran/bin/app"), "binary");
    EXPECT_EQ(readFile(staging_ / "keldran/bin/current"), "binary");
    // docs points at ./bin/../README, which from keldran/ resolves to keldran/README, so reading
    // through it shows the link was kept and resolves inside the tree.
    EXPECT_EQ(readFile(staging_ / "keldran/docs"), "read me");
    // Clearing the result gives the next archive kind an empty staging folder.
    fs::remove_all(staging_ / "keldran");
  }
}

TEST_F(UnpackTest, ASingleFileArchiveYieldsThatFile) {
  const auto archive = writeArchive("tool.tar.gz", ArchiveKind::kTarGzip, {testing::file("tool", "#!/bin/sh\n")});
  const auto unpacked = unpackInPlace(archive, ArchiveKind::kTarGzip);
  ASSERT_TRUE(unpacked.ok()) << unpacked.error().message;
  EXPECT_EQ(unpacked.value(), staging_ / "tool");
  EXPECT_EQ(readFile(unpacked.value()), "#!/bin/sh\n");
  EXPECT_EQ(namesIn(staging_), std::set<std::string>{"tool"});
}

TEST_F(UnpackTest, AnyOtherNumberOfTopLevelEntriesIsAnError) {
  // __MACOSX gets no special treatment and counts as a second top-level entry.
  const std::pair<std::vector<Member>, const char*> cases[] = {
      {{testing::file("a", "1"), testing::file("b", "2")}, "2 top-level entries"},
      {{testing::file("app/x", "1"), testing::file("__MACOSX/app/x", "2")}, "2 top-level entries"},
      {{}, "0 top-level entries"},
  };
  for (const auto kind : {ArchiveKind::kZip, ArchiveKind::kTarGzip}) {
    for (const auto& [members, message] : cases) {
      // The format comes from the kind argument, not the file name, so one neutral name serves
      // both kinds.
      const auto archive = writeArchive("release.bin", kind, members);
      const auto unpacked = unpackInPlace(archive, kind);
      ASSERT_FALSE(unpacked.ok());
      EXPECT_NE(unpacked.error().message.find(message), std::string::npos) << unpacked.error().message;
      // A refused archive stays in place and nothing else is created; removing it readies staging
      // for the next case.
      EXPECT_EQ(namesIn(staging_), std::set<std::string>{"release.bin"});
      fs::remove(archive);
    }
  }
}

TEST_F(UnpackTest, CorruptArchivesFail) {
  const auto path = staging_ / "broken.tgz";
  // Plain text under a .tgz name makes the gzip reader fail; the error carries the unpack prefix
  // and staging keeps only the bad file.
  std::ofstream(path, std::ios::binary) << "this is not gzip data at all";
  const auto unpacked = unpackInPlace(path, ArchiveKind::kTarGzip);
  ASSERT_FALSE(unpacked.ok());
  EXPECT_TRUE(unpacked.error().message.starts_with("updater: unpack: ")) << unpacked.error().message;
  EXPECT_EQ(namesIn(staging_), std::set<std::string>{"broken.tgz"});
}

struct HostileCase {
  const char* name;
  std::vector<Member> members;
  bool tarOnly = false;  // zip stores no hard links
};

// Lets gtest print a failing parameter by its case name rather than its raw bytes.
void PrintTo(const HostileCase& c, std::ostream* out) { *out << c.name; }

class HostileArchive : public UnpackTest, public ::testing::WithParamInterface<HostileCase> {};

// Whatever an archive says, nothing may land outside the staging folder and the unpack
// must fail, leaving the staging folder as it was.
TEST_P(HostileArchive, IsRefusedWithoutWritingOutside) {
  for (const auto kind : {ArchiveKind::kTarGzip, ArchiveKind::kZip}) {
    if (kind == ArchiveKind::kZip && GetParam().tarOnly) {
      continue;
    }
    auto members = GetParam().members;
    for (auto& member : members) {
      // Expanding the marker in names and in link targets makes absolute paths point into root,
      // where namesIn would catch anything written.
      for (auto* text : {&member.name, &member.content}) {
        if (text->starts_with("@")) {  // "@" stands for the scratch root
          *text = root_.string() + text->substr(1);
        }
      }
    }
    const auto archive = writeArchive("release.tgz", kind, members);
    const auto unpacked = unpackInPlace(archive, kind);
    EXPECT_FALSE(unpacked.ok()) << GetParam().name;
    // Root must still hold only staging, which shows nothing landed beside it.
    EXPECT_EQ(namesIn(root_), std::set<std::string>{"staging"}) << GetParam().name;
    EXPECT_EQ(namesIn(staging_), std::set<std::string>{"release.tgz"}) << GetParam().name;
    fs::remove(archive);
  }
}

// write_through_symlink stays inside staging yet must still be refused. symlink_chain looks
// harmless as text, since app/b/../.. collapses to staging, but app/b links to app itself, so on
// disk the path climbs from app to staging to root.
INSTANTIATE_TEST_SUITE_P(
    Table, HostileArchive,
    ::testing::Values(
        HostileCase{"parent", {testing::file("../evil", "x")}},
        HostileCase{"grandparent", {testing::file("app/ok", "1"), testing::file("app/../../evil", "x")}},
        HostileCase{"absolute", {testing::file("@/evil", "x")}},
        HostileCase{"symlink_up", {testing::directory("app/"), testing::symlink("app/evil", "../../..")}},
        HostileCase{"symlink_absolute", {testing::symlink("app", "@")}},
        HostileCase{"device", {testing::Member{"app", testing::Member::Type::kDevice, {}}}, true},
        HostileCase{
            "write_through_symlink",
            {testing::directory("app/"), testing::symlink("app/inner", "."), testing::file("app/inner/x", "1")}},
        HostileCase{"symlink_chain",
                    {testing::directory("app/"), testing::symlink("app/b", "."), testing::symlink("app/a", "b/../..")}},
        HostileCase{"hardlink_out", {testing::file("app/x", "1"), testing::hardlink("app/y", "../../evil")}, true},
        HostileCase{"hardlink_absolute", {testing::file("app/x", "1"), testing::hardlink("app/y", "@/evil")}, true}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace keldran::update
