/*
 * Unpacks a downloaded zip or tar.gz beside itself and replaces the archive with its single
 * top-level entry. unpackInPlace makes a hidden temporary folder next to the archive, opens the
 * archive with libarchive, and has extractAll write each member through placeEntry. placeEntry
 * checks each name and link target and rewrites the path to lie under that folder.
 * checkLinksStayInside then re-checks links on disk, and singleTopLevelEntry demands exactly one
 * top-level entry. Only after that is the archive removed and the entry moved into its place. Any
 * earlier failure returns, and the temporary folder is deleted with its contents.
 */
#include "update/archive_unpack.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdlib>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include <archive.h>
#include <archive_entry.h>

#include "common/text.h"
#include "common/unique_handle.h"
#include "update/archive_entry_paths.h"

namespace keldran::update {
namespace {

namespace fs = std::filesystem;

using common::Error;
using common::Result;
using common::Status;

using ArchiveReadPtr = common::UniqueHandle<archive, archive_read_free>;
using ArchiveWritePtr = common::UniqueHandle<archive, archive_write_free>;

constexpr size_t kReadBlockSize = 64 * 1024;

// On top of the name checks, libarchive is told to refuse writing through symlinks or along paths
// containing "..", not to overwrite existing files, and to restore the stored times.
constexpr int kDiskFlags = ARCHIVE_EXTRACT_SECURE_SYMLINKS | ARCHIVE_EXTRACT_SECURE_NODOTDOT |
                           ARCHIVE_EXTRACT_NO_OVERWRITE | ARCHIVE_EXTRACT_TIME;

// Prefixes libarchive's last error text for the handle with the failing step, for example
// "updater: unpack: read: ...". A null text becomes "unknown error".
Error archiveError(std::string_view what, archive* handle) {
  const char* detail = archive_error_string(handle);
  return Error("updater: unpack: " + std::string(what) + ": " + (detail != nullptr ? detail : "unknown error"));
}

// Removes a folder and everything below it when it goes out of scope.
class TemporaryFolder {
 public:
  static Result<TemporaryFolder> makeIn(const fs::path& parent) {
    std::string pattern = (parent / ".unpack-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) {
      return Error("updater: unpack: cannot create a folder: " + std::generic_category().message(errno));
    }
    return TemporaryFolder(fs::path(pattern));
  }
  // A move empties the source's path, so only the moved-to object deletes the folder. This lets
  // makeIn return it inside a Result.
  TemporaryFolder(TemporaryFolder&& other) noexcept : path_(std::exchange(other.path_, {})) {}
  TemporaryFolder(const TemporaryFolder&) = delete;
  TemporaryFolder& operator=(const TemporaryFolder&) = delete;
  TemporaryFolder& operator=(TemporaryFolder&&) = delete;
  // Removal errors are ignored because a destructor has no way to report them.
  ~TemporaryFolder() {
    if (!path_.empty()) {
      std::error_code ignored;
      fs::remove_all(path_, ignored);
    }
  }
  const fs::path& path() const { return path_; }

 private:
  explicit TemporaryFolder(fs::path path) : path_(std::move(path)) {}
  fs::path path_;
};

Result<ArchiveReadPtr> openReader(const fs::path& file, ArchiveKind kind) {
  ArchiveReadPtr reader(archive_read_new());
  // Only the formats for the given kind are enabled, so a file is never read as some other archive
  // format.
  if (kind == ArchiveKind::kZip) {
    archive_read_support_format_zip(reader.get());
  } else {
    archive_read_support_filter_gzip(reader.get());
    archive_read_support_format_tar(reader.get());
  }
  if (archive_read_open_filename(reader.get(), file.c_str(), kReadBlockSize) != ARCHIVE_OK) {
    return archiveError("open " + file.filename().string(), reader.get());
  }
  return reader;
}

// Points the member at its place under `root` after checking its name and link target.
Status placeEntry(archive_entry* entry, const fs::path& root) {
  const char* name = archive_entry_pathname(entry);
  // A member with no name is checked as the empty name, which safeEntryPath refuses.
  auto path = safeEntryPath(name != nullptr ? name : "");
  if (!path) {
    return path.error();
  }
  const auto type = archive_entry_filetype(entry);
  // Only regular files, folders and symlinks pass; device nodes, FIFOs and sockets are refused.
  if (type != AE_IFREG && type != AE_IFDIR && type != AE_IFLNK) {
    return Error("updater: unpack: unsupported entry type: " + path.value());
  }
  // A hard link's target is another member's name, so it gets the same name check and is rewritten
  // under root just like the member's own path.
  if (const char* hardlink = archive_entry_hardlink(entry); hardlink != nullptr) {
    auto target = safeEntryPath(hardlink);
    if (!target) {
      return target.error();
    }
    archive_entry_copy_hardlink(entry, (root / target.value()).c_str());
  }
  if (type == AE_IFLNK) {
    const char* target = archive_entry_symlink(entry);
    // The symlink target is judged from the member's normalised path. For example, "keldran/etc"
    // pointing to "../../../../etc" is refused.
    if (target == nullptr || !linkTargetStaysInside(path.value(), target)) {
      return Error("updater: unpack: link points outside the archive: " + path.value());
    }
  }
  // Rewriting the pathname to lie under root makes the disk writer create the member inside the
  // temporary folder rather than relative to the working directory.
  archive_entry_copy_pathname(entry, (root / path.value()).c_str());
  return {};
}

// Each block carries its own offset, so gaps in a sparse member land in the right place. Read
// warnings count as failures here, while write warnings are let through.
Status copyData(archive* reader, archive* disk) {
  const void* block = nullptr;
  size_t size = 0;
  la_int64_t offset = 0;
  for (;;) {
    const int status = archive_read_data_block(reader, &block, &size, &offset);
    if (status == ARCHIVE_EOF) {
      return {};
    }
    if (status < ARCHIVE_OK) {
      return archiveError("read", reader);
    }
    if (archive_write_data_block(disk, block, size, offset) < ARCHIVE_WARN) {
      return archiveError("write", disk);
    }
  }
}

// Header reads and disk writes accept warnings and stop on anything worse. The first failing
// member ends extraction, and partial output is left for the caller's TemporaryFolder to remove.
Status extractAll(archive* reader, const fs::path& root) {
  ArchiveWritePtr disk(archive_write_disk_new());
  archive_write_disk_set_options(disk.get(), kDiskFlags);
  archive_entry* entry = nullptr;
  for (;;) {
    const int status = archive_read_next_header(reader, &entry);
    if (status == ARCHIVE_EOF) {
      break;
    }
    if (status < ARCHIVE_WARN) {
      return archiveError("read", reader);
    }
    if (auto placed = placeEntry(entry, root); !placed) {
      return placed;
    }
    if (archive_write_header(disk.get(), entry) < ARCHIVE_WARN) {
      return archiveError("write", disk.get());
    }
    if (auto copied = copyData(reader, disk.get()); !copied) {
      return copied;
    }
    if (archive_write_finish_entry(disk.get()) < ARCHIVE_WARN) {
      return archiveError("write", disk.get());
    }
  }
  // Closing the disk writer applies its deferred fix-ups, such as folder times, and can still
  // fail, so its result is checked too.
  if (archive_write_close(disk.get()) < ARCHIVE_WARN) {
    return archiveError("write", disk.get());
  }
  return {};
}

// A second line of defence after the name checks: every link on disk must resolve inside.
Status checkLinksStayInside(const fs::path& root) {
  std::error_code error;
  // If canonical fails, error is already set and the loop below never starts, so the failure is
  // reported after the loop.
  const auto canonicalRoot = fs::canonical(root, error);
  for (auto it = fs::recursive_directory_iterator(root, error); !error && it != fs::recursive_directory_iterator();
       it.increment(error)) {
    if (!it->is_symlink(error)) {
      continue;
    }
    // weakly_canonical follows the link and any links along its target. The result must begin with
    // every element of the canonical root, otherwise the link is refused. An error set here also
    // refuses the link.
    const auto resolved = fs::weakly_canonical(it->path(), error);
    const auto [rootEnd, resolvedEnd] =
        std::mismatch(canonicalRoot.begin(), canonicalRoot.end(), resolved.begin(), resolved.end());
    if (error || rootEnd != canonicalRoot.end()) {
      return Error("updater: unpack: link points outside the archive: " + it->path().lexically_relative(root).string());
    }
  }
  if (error) {
    return Error("updater: unpack: " + error.message());
  }
  return {};
}

Result<fs::path> singleTopLevelEntry(const fs::path& root) {
  std::vector<fs::path> entries;
  std::error_code error;
  // Every name counts, hidden ones included, so any second entry fails the count.
  for (auto it = fs::directory_iterator(root, error); !error && it != fs::directory_iterator(); it.increment(error)) {
    entries.push_back(it->path());
  }
  if (error) {
    return Error("updater: unpack: " + error.message());
  }
  // Example: an archive with "keldran-desktop" and "README" at the top level gives 2 and is
  // refused.
  if (entries.size() != 1) {
    return Error("updater: unpack: archive holds " + std::to_string(entries.size()) +
                 " top-level entries, expected exactly 1");
  }
  return entries.front();
}

}  // namespace

// Matching looks only at the end of the name and ignores letter case. Anything that is not .zip,
// .tar.gz or .tgz is treated as not an archive.
ArchiveKind archiveKindOf(std::string_view fileName) {
  if (common::endsWithIgnoringCase(fileName, ".zip")) {
    return ArchiveKind::kZip;
  }
  if (common::endsWithIgnoringCase(fileName, ".tar.gz") || common::endsWithIgnoringCase(fileName, ".tgz")) {
    return ArchiveKind::kTarGzip;
  }
  return ArchiveKind::kNone;
}

// The temporary folder is made in the archive's own folder, so the final rename moves the entry
// within that same parent.
Result<fs::path> unpackInPlace(const fs::path& archive, ArchiveKind kind) {
  auto folder = TemporaryFolder::makeIn(archive.parent_path());
  if (!folder) {
    return folder.error();
  }
  const fs::path& root = folder.value().path();
  auto reader = openReader(archive, kind);
  if (!reader) {
    return reader.error();
  }
  if (auto extracted = extractAll(reader.value().get(), root); !extracted) {
    return extracted.error();
  }
  if (auto links = checkLinksStayInside(root); !links) {
    return links.error();
  }
  auto entry = singleTopLevelEntry(root);
  if (!entry) {
    return entry.error();
  }
  // Example: staging/keldran.tar.gz holding "keldran/" ends as staging/keldran.
  const fs::path target = archive.parent_path() / entry.value().filename();
  std::error_code error;
  // The archive is removed before the rename, so an entry with the archive's own name can take its
  // place. If the removal fails, no rename is tried. On return, the emptied temporary folder is
  // deleted.
  fs::remove(archive, error);
  if (!error) {
    fs::rename(entry.value(), target, error);
  }
  if (error) {
    return Error("updater: unpack: move " + entry.value().filename().string() + ": " + error.message());
  }
  return target;
}

}  // namespace keldran::update
