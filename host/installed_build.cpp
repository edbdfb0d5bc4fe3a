#include "installed_build.h"

#include <algorithm>
#include <fstream>

#include "update/platform.h"

namespace keldran::host {

namespace {

// The first line of the package's marker when it is a plain lower-case word, else nothing.
std::string packageFormat(const std::filesystem::path& desktopProgram) {
  std::ifstream marker((desktopProgram.parent_path() / ".." / "lib" / "keldran" / "package-format").lexically_normal());
  std::string format;
  if (!marker || !std::getline(marker, format)) return {};
  bool plain = !format.empty() && format.size() <= 16 &&
               std::ranges::all_of(format, [](char c) { return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'); });
  return plain ? format : std::string();
}

}  // namespace

InstalledBuild installedBuild(const std::filesystem::path& desktopProgram) {
  auto format = packageFormat(desktopProgram);
  return {update::runningOperatingSystem(), update::runningArchitecture() + (format.empty() ? "" : "-" + format)};
}

}  // namespace keldran::host
