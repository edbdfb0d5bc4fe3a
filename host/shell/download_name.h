#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

namespace keldran::shell {

// The file name a download is saved under: the last path element of the name the page
// suggested, or "download" when that names no file.
std::string downloadBaseName(std::string_view suggested);

// The first path in `folder` for `baseName` that `exists` rejects: "name.ext", then
// "name (1).ext", "name (2).ext", …, so a download never replaces a file.
std::filesystem::path uniqueDownloadPath(const std::filesystem::path& folder, const std::string& baseName,
                                         const std::function<bool(const std::filesystem::path&)>& exists);

}  // namespace keldran::shell
