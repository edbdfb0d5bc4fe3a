/*
 * Works out where the journal service keeps its files, following the XDG base folders. Data and
 * backups go under XDG_DATA_HOME, the log under XDG_STATE_HOME, and the lock and record under
 * XDG_RUNTIME_DIR or, failing that, the cache folder, each in a "keldran" subfolder. Variables are
 * read through an EnvironmentLookup, so callers can pass any lookup instead of the process
 * environment. prepareFolders makes the folders private. findServiceProgram looks for the service
 * program beside the desktop program or in ../lib/keldran.
 */
#include "local_service/service_paths.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <system_error>

namespace keldran::local_service {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kFolderName = "keldran";
constexpr std::string_view kServiceProgram = "keldran-server";

// An XDG base folder: the variable when it holds an absolute path, else HOME/fallback.
common::Result<fs::path> baseFolder(const EnvironmentLookup& environment, std::string_view variable,
                                    std::string_view fallbackUnderHome) {
  // A relative value is ignored. Example: XDG_DATA_HOME=data with HOME=/home/u gives
  // /home/u/.local/share.
  if (auto value = environment(variable); value && fs::path(*value).is_absolute()) return fs::path(*value);
  auto home = environment("HOME");
  if (!home || !fs::path(*home).is_absolute()) {
    return common::Error("local service: neither " + std::string(variable) + " nor HOME names an absolute folder");
  }
  return fs::path(*home) / fallbackUnderHome;
}

// create_directories also succeeds when the folder exists, and chmod runs each time, so an
// existing folder is made 0700 too. Only the folder itself is changed, not parents created on the
// way.
common::Status privateFolder(const fs::path& folder) {
  std::error_code error;
  fs::create_directories(folder, error);
  if (error) return common::Error("local service: cannot create " + folder.string() + ": " + error.message());
  if (::chmod(folder.c_str(), 0700) != 0) {
    return common::Error("local service: cannot make " + folder.string() +
                         " private: " + std::generic_category().message(errno));
  }
  return {};
}

}  // namespace

EnvironmentLookup processEnvironment() {
  return [](std::string_view name) -> std::optional<std::string> {
    const char* value = std::getenv(std::string(name).c_str());
    // An empty variable is treated as unset.
    if (value == nullptr || *value == '\0') return std::nullopt;
    return std::string(value);
  };
}

common::Result<LocalPaths> localPaths(const EnvironmentLookup& environment) {
  auto data = baseFolder(environment, "XDG_DATA_HOME", ".local/share");
  if (!data) return data.error();
  auto state = baseFolder(environment, "XDG_STATE_HOME", ".local/state");
  if (!state) return state.error();
  // XDG_RUNTIME_DIR is used when it is absolute. Otherwise the cache base is used; with only
  // HOME=/home/u set, that gives /home/u/.cache/keldran.
  auto runtime = environment("XDG_RUNTIME_DIR") && fs::path(*environment("XDG_RUNTIME_DIR")).is_absolute()
                     ? common::Result<fs::path>(fs::path(*environment("XDG_RUNTIME_DIR")))
                     : baseFolder(environment, "XDG_CACHE_HOME", ".cache");
  if (!runtime) return runtime.error();
  // Example with only HOME=/home/u set: the journal is /home/u/.local/share/keldran/journal.db and
  // the log is /home/u/.local/state/keldran/keldran-server.log.
  auto dataFolder = data.value() / kFolderName;
  return LocalPaths{
      .dataFolder = dataFolder,
      .journal = dataFolder / "journal.db",
      .backups = dataFolder / "backups",
      .logFile = state.value() / kFolderName / "keldran-server.log",
      .runtimeFolder = runtime.value() / kFolderName,
  };
}

common::Status prepareFolders(const LocalPaths& paths) {
  // Folders are made in this order, and the first failure is returned.
  for (const auto& folder : {paths.dataFolder, paths.backups, paths.logFile.parent_path(), paths.runtimeFolder}) {
    if (auto made = privateFolder(folder); !made) return made;
  }
  // An existing journal is set to 0600; a journal that does not exist yet is left for the service
  // to create.
  if (fs::exists(paths.journal) && ::chmod(paths.journal.c_str(), 0600) != 0) {
    return common::Error("local service: cannot make " + paths.journal.string() +
                         " private: " + std::generic_category().message(errno));
  }
  return {};
}

std::vector<fs::path> serviceCandidates(const fs::path& desktopProgram) {
  auto folder = desktopProgram.parent_path();
  // Example: /opt/k/bin/keldran gives /opt/k/bin/keldran-server, then
  // /opt/k/lib/keldran/keldran-server after lexically_normal removes "..".
  return {folder / kServiceProgram, (folder / ".." / "lib" / kFolderName / kServiceProgram).lexically_normal()};
}

common::Result<fs::path> findServiceProgram(const fs::path& desktopProgram) {
  auto candidates = serviceCandidates(desktopProgram);
  std::string looked;
  for (const auto& candidate : candidates) {
    std::error_code error;
    // The first candidate that is a regular file executable by this user wins. The error_code
    // overload keeps an inaccessible path from throwing.
    if (fs::is_regular_file(candidate, error) && ::access(candidate.c_str(), X_OK) == 0) return candidate;
    // The message lists every candidate that was tried, joined with " or ".
    looked += (looked.empty() ? "" : " or ") + candidate.string();
  }
  return common::Error("local service: the journal service program was not found at " + looked);
}

fs::path runningProgram() {
  std::error_code error;
  // On Linux, /proc/self/exe links to the running executable; an empty path is returned when it
  // cannot be read.
  auto path = fs::read_symlink("/proc/self/exe", error);
  return error ? fs::path() : path;
}

}  // namespace keldran::local_service
