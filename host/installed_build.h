#pragma once

#include <filesystem>
#include <string>

namespace keldran::host {

// Which build of the update manifest this copy is: the running system's key ("linux-amd64"),
// followed by the package format it was installed from ("linux-amd64-deb"), as the file
// ../lib/keldran/package-format beside the program's folder names it.
struct InstalledBuild {
  std::string operatingSystem;
  std::string architecture;  // with the package format, when there is one
  std::string key() const { return operatingSystem + "-" + architecture; }
};

InstalledBuild installedBuild(const std::filesystem::path& desktopProgram);

}  // namespace keldran::host
