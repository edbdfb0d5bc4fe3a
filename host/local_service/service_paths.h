#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/result.h"

namespace keldran::local_service {

// Reads one environment variable; nothing when it is unset.
using EnvironmentLookup = std::function<std::optional<std::string>(std::string_view)>;

EnvironmentLookup processEnvironment();

// Where the journal service of this computer keeps its files for the user.
struct LocalPaths {
  std::filesystem::path dataFolder;     // $XDG_DATA_HOME/keldran
  std::filesystem::path journal;        // the SQLite journal in dataFolder
  std::filesystem::path backups;        // automatic backups in dataFolder
  std::filesystem::path logFile;        // the service's output, in $XDG_STATE_HOME/keldran
  std::filesystem::path runtimeFolder;  // the lock and port files, in $XDG_RUNTIME_DIR/keldran
};

// The folders from the XDG variables, each falling back to its default under HOME when
// unset or not absolute; the runtime folder falls back to the cache folder. Fails
// without a usable HOME where one is needed.
common::Result<LocalPaths> localPaths(const EnvironmentLookup& environment);

// Creates the data, backup, log and runtime folders as 0700 (tightening existing ones) and
// makes an existing journal 0600.
common::Status prepareFolders(const LocalPaths& paths);

// Where the service program may lie, in order: next to the desktop program, then in
// ../lib/keldran/ beside its folder, as a package installs it.
std::vector<std::filesystem::path> serviceCandidates(const std::filesystem::path& desktopProgram);

// The first candidate that is an executable file; the error names every place looked at.
common::Result<std::filesystem::path> findServiceProgram(const std::filesystem::path& desktopProgram);

// The running program's own path (/proc/self/exe).
std::filesystem::path runningProgram();

}  // namespace keldran::local_service
