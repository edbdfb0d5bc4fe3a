/*
 * Keeps the embedded files in a map ordered by name and derives folders from it. A name is a
 * folder when some key starts with that name plus "/". Such keys sort together right after that
 * prefix, so a single lower_bound finds them. read and subTree both go through kind, so invalid
 * names are refused in one place.
 */
#include "assets/file_tree.h"

namespace keldran::assets {

bool isValidName(std::string_view name) {
  if (name == ".") return true;
  if (name.empty()) return false;
  while (true) {
    auto slash = name.find('/');
    auto element = name.substr(0, slash);
    // This refuses "a//b", "/a", "a/", "./a" and "a/../b" alike.
    if (element.empty() || element == "." || element == "..") return false;
    if (slash == std::string_view::npos) return true;
    name.remove_prefix(slash + 1);
  }
}

FileTree::FileTree(const std::vector<EmbeddedFile>& files) {
  // emplace keeps the first of any duplicate names and ignores the later ones.
  for (const auto& file : files) files_.emplace(std::string(file.name), file.bytes);
}

EntryKind FileTree::kind(std::string_view name) const {
  if (!isValidName(name)) return EntryKind::Missing;
  // The root counts as a folder only while the tree holds at least one file.
  if (name == ".") return files_.empty() ? EntryKind::Missing : EntryKind::Folder;
  if (files_.contains(name)) return EntryKind::File;
  auto prefix = std::string(name) + "/";
  auto next = files_.lower_bound(prefix);
  bool hasChildren = next != files_.end() && next->first.starts_with(prefix);
  return hasChildren ? EntryKind::Folder : EntryKind::Missing;
}

common::Result<std::string> FileTree::read(std::string_view name) const {
  switch (kind(name)) {
    case EntryKind::File:
      return std::string(files_.find(name)->second);
    case EntryKind::Folder:
      return common::Error("assets: read " + std::string(name) + ": is a folder");
    case EntryKind::Missing:
      break;
  }
  return common::Error("assets: open " + std::string(name) + ": file does not exist");
}

common::Result<FileTree> FileTree::subTree(std::string_view folder) const {
  if (kind(folder) != EntryKind::Folder) {
    return common::Error("assets: sub-tree " + std::string(folder) + ": no such folder");
  }
  // The root gives a copy of the whole tree.
  if (folder == ".") return *this;
  FileTree sub;
  auto prefix = std::string(folder) + "/";
  for (auto it = files_.lower_bound(prefix); it != files_.end() && it->first.starts_with(prefix); ++it) {
    // The bytes stay views into the original data; for example, "web/app.js" under folder "web"
    // becomes "app.js".
    sub.files_.emplace(it->first.substr(prefix.size()), it->second);
  }
  return sub;
}

}  // namespace keldran::assets
