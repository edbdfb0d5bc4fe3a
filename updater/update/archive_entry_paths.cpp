/*
 * Lexical path checks for archive members, with no file system access. Both functions split on "/"
 * and drop empty and "." elements. safeEntryPath then rejoins the elements, refusing NUL, a
 * leading slash, any ".." element, or an empty result. linkTargetStaysInside walks the link target
 * from the folder holding the link and fails as soon as a ".." would climb above the root.
 */
#include "update/archive_entry_paths.h"

#include <vector>

namespace keldran::update {
namespace {

using common::Error;

// Example: "a//./b/" gives [a, b]. Backslashes are not separators, so "..\\x" stays a single
// element.
std::vector<std::string_view> splitPath(std::string_view path) {
  std::vector<std::string_view> parts;
  while (!path.empty()) {
    const auto slash = path.find('/');
    const auto part = path.substr(0, slash);
    if (!part.empty() && part != ".") {
      parts.push_back(part);
    }
    path = slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
  }
  return parts;
}

}  // namespace

common::Result<std::string> safeEntryPath(std::string_view name) {
  if (name.find('\0') != std::string_view::npos) {
    return Error("updater: unpack: entry name holds a NUL character");
  }
  if (!name.empty() && name.front() == '/') {
    return Error("updater: unpack: absolute entry name " + std::string(name));
  }
  std::string path;
  for (const auto part : splitPath(name)) {
    if (part == "..") {
      return Error("updater: unpack: entry name leaves the folder: " + std::string(name));
    }
    if (!path.empty()) {
      path += '/';
    }
    path += part;
  }
  if (path.empty()) {
    return Error("updater: unpack: empty entry name");
  }
  return path;
}

bool linkTargetStaysInside(std::string_view entryPath, std::string_view target) {
  if (target.empty() || target.front() == '/') {
    return false;
  }
  auto resolved = splitPath(entryPath);
  if (resolved.empty()) {
    return false;
  }
  resolved.pop_back();  // a link's target is relative to the folder holding the link
  for (const auto part : splitPath(target)) {
    if (part != "..") {
      resolved.push_back(part);
    } else if (resolved.empty()) {
      return false;
    } else {
      resolved.pop_back();
    }
  }
  return true;
}

}  // namespace keldran::update
