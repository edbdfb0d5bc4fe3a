/*
 * Turns a page-suggested download name into a bare file name, and finds a free path for it by
 * probing the caller's exists check with numbered copies.
 */
#include "shell/download_name.h"

#include "common/text.h"

namespace keldran::shell {

std::string downloadBaseName(std::string_view suggested) {
  std::string name(common::lastPathElement(suggested, "/\\", common::TrailingSeparators::Kept));
  bool namesNoFile = name.empty() || name == "." || name == ".." || name.find('\0') != std::string::npos;
  return namesNoFile ? "download" : name;
}

std::filesystem::path uniqueDownloadPath(const std::filesystem::path& folder, const std::string& baseName,
                                         const std::function<bool(const std::filesystem::path&)>& exists) {
  // A leading dot marks a hidden file, not an extension: ".csv" numbers as ".csv (1)".
  auto dot = baseName.rfind('.');
  if (dot == 0 || dot == std::string::npos) dot = baseName.size();
  auto stem = baseName.substr(0, dot);
  auto extension = baseName.substr(dot);
  auto candidate = folder / baseName;
  // Counts up from 1 until exists answers false: "a.csv" tries "a (1).csv", then "a (2).csv". A
  // name without an extension gets the number at its end.
  for (int copy = 1; exists(candidate); ++copy) {
    candidate = folder / (stem + " (" + std::to_string(copy) + ")" + extension);
  }
  return candidate;
}

}  // namespace keldran::shell
