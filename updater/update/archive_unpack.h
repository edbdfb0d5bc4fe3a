#pragma once

#include <filesystem>
#include <string_view>

#include "common/result.h"

namespace keldran::update {

enum class ArchiveKind { kNone, kZip, kTarGzip };

// The archive format a staged file name announces: .zip, .tar.gz or .tgz, in any case.
ArchiveKind archiveKindOf(std::string_view fileName);

// Unpacks `archive` and puts its single top-level entry in the archive's place (the
// archive file is removed), returning the entry's path. Members named outside the
// archive's root, links that point out of it and special files are refused; an archive
// with more or fewer than one top-level entry is an error. A failed unpack leaves the
// archive's folder as it was.
common::Result<std::filesystem::path> unpackInPlace(const std::filesystem::path& archive, ArchiveKind kind);

}  // namespace keldran::update
