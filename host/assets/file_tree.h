#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "assets/embedded_files.h"
#include "common/result.h"

namespace keldran::assets {

enum class EntryKind { Missing, File, Folder };

// A read-only tree of files addressed by slash-separated names ("assets/app.js").
// Folders exist implicitly as the parents of files. The bytes are not copied: they
// must outlive the tree (embedded data does).
class FileTree {
 public:
  explicit FileTree(const std::vector<EmbeddedFile>& files);

  // The entry of a valid name; an invalid name (see isValidName) is Missing.
  EntryKind kind(std::string_view name) const;

  // The whole file; an error for folders, missing and invalid names.
  common::Result<std::string> read(std::string_view name) const;

  // The tree below the folder `folder`; an error when no file lies under it.
  common::Result<FileTree> subTree(std::string_view folder) const;

 private:
  FileTree() = default;

  std::map<std::string, std::string_view, std::less<>> files_;
};

// A name is valid when it is "." or slash-separated elements, none empty, "." or "..":
// no leading or trailing slash, no doubled slash.
bool isValidName(std::string_view name);

}  // namespace keldran::assets
