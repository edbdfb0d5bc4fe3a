/*
 * Starts the server binary as a child process with a filtered environment and its output going to
 * a private log file, then reads that log to learn the chosen port and reaps the child to learn
 * its exit status. exitStatus_ is set once the child is reaped; later stop, waitForExit and the
 * destructor use it so no other process is signalled or waited on. TempDir gives each test a
 * temporary folder that is deleted with it.
 */
#include "support/server_process.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

extern char** environ;

namespace keldran::testing {
namespace {

// Inherited KELDRAN_ variables are dropped so that only those a test passes in reach the server.
std::vector<std::string> childEnvironment(const std::map<std::string, std::string>& extra) {
  std::vector<std::string> variables;
  for (char** entry = environ; *entry; ++entry) {
    const std::string text(*entry);
    if (text.rfind("KELDRAN_", 0) != 0) variables.push_back(text);
  }
  for (const auto& [name, value] : extra) variables.push_back(name + "=" + value);
  return variables;
}

// The pointers point into `texts`, which must outlive them and stay unchanged until the spawn; the
// list ends with nullptr as exec expects.
std::vector<char*> pointersTo(std::vector<std::string>& texts) {
  std::vector<char*> pointers;
  for (std::string& text : texts) pointers.push_back(text.data());
  pointers.push_back(nullptr);
  return pointers;
}

std::optional<unsigned short> listeningPort(const std::string& log) {
  const std::string marker = "listening on ";
  const auto at = log.find(marker);
  if (at == std::string::npos) return std::nullopt;
  // A port is read only once the address is followed by a space or newline, so a line still being
  // written is not parsed.
  const auto lineEnd = log.find_first_of(" \n", at + marker.size());
  if (lineEnd == std::string::npos) return std::nullopt;
  const std::string address = log.substr(at + marker.size(), lineEnd - at - marker.size());
  return static_cast<unsigned short>(std::stoi(address.substr(address.rfind(':') + 1)));
}

}  // namespace

ServerProcess::ServerProcess(std::vector<std::string> arguments, std::map<std::string, std::string> environment,
                             std::vector<std::string> launcher) {
  // The process id and a steady-clock count keep log names distinct across processes and across
  // servers started within one test process.
  logPath_ = (std::filesystem::temp_directory_path() /
              ("keldran-server-" + std::to_string(::getpid()) + "-" +
               std::to_string(std::chrono::steady_clock::now().time_since_epoch().count()) + ".log"))
                 .string();
  arguments.insert(arguments.begin(), KELDRAN_SERVER_PATH);
  // Launcher words, if any, come before the server path, which comes before its own arguments.
  arguments.insert(arguments.begin(), launcher.begin(), launcher.end());
  std::vector<std::string> variables = childEnvironment(environment);
  auto argv = pointersTo(arguments);
  auto envp = pointersTo(variables);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 2, logPath_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  // stderr goes to the log and stdout is then made a copy of it, so both streams share one file.
  posix_spawn_file_actions_adddup2(&actions, 2, 1);
  const int error = posix_spawnp(&pid_, arguments.front().c_str(), &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  if (error != 0) throw std::runtime_error("cannot start " + arguments.front());
}

ServerProcess::~ServerProcess() {
  // A child still running gets SIGTERM and up to 15 seconds to exit, then SIGKILL and a blocking
  // wait, so no child is left behind.
  if (!exitStatus_) {
    ::kill(pid_, SIGTERM);
    try {
      waitForExit(std::chrono::seconds(15));
    } catch (const std::exception&) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
  }
  std::error_code ignored;
  std::filesystem::remove(logPath_, ignored);
}

std::optional<unsigned short> ServerProcess::waitUntilListening(std::chrono::milliseconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (std::chrono::steady_clock::now() < deadline) {
    if (auto port = listeningPort(log())) return port;
    int status = 0;
    // A child that exits before logging a port is reaped here, so the caller can read its exit
    // code.
    if (!exitStatus_ && ::waitpid(pid_, &status, WNOHANG) == pid_)
      exitStatus_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    if (exitStatus_) return std::nullopt;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return std::nullopt;
}

int ServerProcess::stop(int signal) {
  // No signal is sent to a child already reaped.
  if (!exitStatus_) ::kill(pid_, signal);
  return waitForExit();
}

int ServerProcess::waitForExit(std::chrono::milliseconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (!exitStatus_) {
    int status = 0;
    if (::waitpid(pid_, &status, WNOHANG) == pid_) {
      // A child killed by a signal is recorded as -1, not as an exit code.
      exitStatus_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
      break;
    }
    // Past the deadline this throws instead of returning, so the destructor can fall back to
    // SIGKILL.
    if (std::chrono::steady_clock::now() >= deadline) throw std::runtime_error("keldran-server did not exit");
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return *exitStatus_;
}

std::string ServerProcess::log() const {
  // The whole log is read again on each call, so it includes output written since the last call.
  std::ifstream file(logPath_);
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
}

TempDir::TempDir() {
  std::string pattern = (std::filesystem::temp_directory_path() / "keldran-test-XXXXXX").string();
  // mkdtemp replaces the XXXXXX in place, so the pattern string becomes the new folder's path.
  if (!::mkdtemp(pattern.data())) throw std::runtime_error("cannot create a temporary folder");
  path_ = pattern;
}

TempDir::~TempDir() {
  std::error_code ignored;
  // Removal errors are ignored, so the destructor never throws.
  std::filesystem::remove_all(path_, ignored);
}

}  // namespace keldran::testing
