/*
 * Builds zip or gzip-compressed tar archives in memory for tests from a list of described members.
 * The small factories fill Member records. makeArchive turns each record into a libarchive entry
 * header, writes a body only for plain files, and gathers the whole compressed stream into a
 * string that tests then save to disk. Names and link targets are passed through verbatim, so
 * tests can encode traversal paths, absolute paths, links and devices.
 */
#pragma once

#include <string>
#include <vector>

#include <archive.h>
#include <archive_entry.h>

#include "common/unique_handle.h"
#include "update/archive_unpack.h"

namespace keldran::update::testing {

struct Member {
  enum class Type { kFile, kDirectory, kSymlink, kHardlink, kDevice };
  std::string name;
  Type type = Type::kFile;
  std::string content;  // file contents, or the link target
};

inline Member file(std::string name, std::string content) {
  return {std::move(name), Member::Type::kFile, std::move(content)};
}
inline Member directory(std::string name) { return {std::move(name), Member::Type::kDirectory, {}}; }
inline Member symlink(std::string name, std::string target) {
  return {std::move(name), Member::Type::kSymlink, std::move(target)};
}
inline Member hardlink(std::string name, std::string target) {
  return {std::move(name), Member::Type::kHardlink, std::move(target)};
}

// The bytes of a .zip or .tar.gz archive holding `members` exactly as named, however
// hostile the names are.
inline std::string makeArchive(ArchiveKind kind, const std::vector<Member>& members) {
  using WriterPtr = common::UniqueHandle<archive, archive_write_free>;
  using EntryPtr = common::UniqueHandle<archive_entry, archive_entry_free>;
  std::string bytes;
  WriterPtr writer(archive_write_new());
  if (kind == ArchiveKind::kZip) {
    archive_write_set_format_zip(writer.get());
  } else {
    archive_write_set_format_pax_restricted(writer.get());
    archive_write_add_filter_gzip(writer.get());
  }
  // Without this the last block is padded out to the writer's block size; a value of 1 keeps the
  // output at its natural length.
  archive_write_set_bytes_in_last_block(writer.get(), 1);
  // The write callback appends each block to bytes through the client-data pointer and reports the
  // whole block as taken; no open or close callbacks are needed.
  archive_write_open(
      writer.get(), &bytes, nullptr,
      [](archive*, void* out, const void* data, size_t size) -> la_ssize_t {
        static_cast<std::string*>(out)->append(static_cast<const char*>(data), size);
        return static_cast<la_ssize_t>(size);
      },
      nullptr);
  for (const auto& member : members) {
    EntryPtr entry(archive_entry_new());
    archive_entry_set_pathname(entry.get(), member.name.c_str());
    // Default mode for every type; the directory case overrides it with 0755.
    archive_entry_set_perm(entry.get(), 0644);
    switch (member.type) {
      case Member::Type::kFile:
        archive_entry_set_filetype(entry.get(), AE_IFREG);
        archive_entry_set_size(entry.get(), static_cast<la_int64_t>(member.content.size()));
        break;
      case Member::Type::kDirectory:
        archive_entry_set_filetype(entry.get(), AE_IFDIR);
        archive_entry_set_perm(entry.get(), 0755);
        break;
      case Member::Type::kSymlink:
        archive_entry_set_filetype(entry.get(), AE_IFLNK);
        archive_entry_set_symlink(entry.get(), member.content.c_str());
        break;
      case Member::Type::kDevice:
        archive_entry_set_filetype(entry.get(), AE_IFCHR);
        archive_entry_set_rdev(entry.get(), 0x0103);  // /dev/null's numbers
        break;
      // A hard link is a regular-file header naming content as its target; no size is set and, as
      // with every non-file type, no body follows.
      case Member::Type::kHardlink:
        archive_entry_set_filetype(entry.get(), AE_IFREG);
        archive_entry_set_hardlink(entry.get(), member.content.c_str());
        break;
    }
    archive_write_header(writer.get(), entry.get());
    if (member.type == Member::Type::kFile) {
      archive_write_data(writer.get(), member.content.data(), member.content.size());
    }
  }
  // Closing flushes the end-of-archive data and, for tar, the gzip trailer into bytes; returning
  // earlier would give a truncated archive.
  archive_write_close(writer.get());
  return bytes;
}

}  // namespace keldran::update::testing
