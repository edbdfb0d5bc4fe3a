#include "local_service/service_process.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <future>
#include <system_error>

#include "local_service/instance_record.h"
#include "local_service/unique_fd.h"

extern char** environ;

namespace keldran::local_service {

namespace {

constexpr off_t kLogLimit = 1 << 20;

// What the keeper thread reports about the service's start.
struct StartReport {
  pid_t pid = 0;
  int port = 0;
  std::string failure;
};

std::string describeExit(int status) {
  if (WIFEXITED(status)) return "exit status " + std::to_string(WEXITSTATUS(status));
  if (WIFSIGNALED(status)) return std::string("signal ") + ::strsignal(WTERMSIG(status));
  return "status " + std::to_string(status);
}

// Appends to the log, starting it afresh once it has grown past the limit.
UniqueFd openLog(const std::filesystem::path& file) {
  UniqueFd log(::open(file.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600));
  struct stat info {};
  // A log that cannot be cut keeps growing; the service starts all the same.
  const bool cut = log && ::fstat(log.get(), &info) == 0 && info.st_size > kLogLimit && ::ftruncate(log.get(), 0) == 0;
  static_cast<void>(cut);
  return log;
}

// This process's environment without the service's own KELDRAN_ settings: the service
// runs with the options it is given and its defaults, whatever the window was started with.
std::vector<std::string> serviceEnvironment() {
  std::vector<std::string> kept;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    if (!std::string_view(*entry).starts_with("KELDRAN_")) kept.emplace_back(*entry);
  }
  return kept;
}

// Runs in the child between fork and exec: async-signal-safe calls only.
[[noreturn]] void becomeService(pid_t parent, int output, const char* program, char* const* argv,
                                char* const* environment) {
  ::prctl(PR_SET_PDEATHSIG, SIGTERM);
  if (::getppid() != parent) ::_exit(1);  // the parent ended before the line above
  ::dup2(output, STDOUT_FILENO);
  ::dup2(output, STDERR_FILENO);
  int devNull = ::open("/dev/null", O_RDONLY);
  if (devNull >= 0) ::dup2(devNull, STDIN_FILENO);
  ::syscall(SYS_close_range, 3U, ~0U, 0U);
  ::umask(077);
  ::execve(program, argv, environment);
  const char message[] = "cannot run the journal service program\n";
  [[maybe_unused]] auto written = ::write(STDERR_FILENO, message, sizeof message - 1);
  ::_exit(127);
}

}  // namespace

struct ServiceProcess::Shared {
  std::mutex mutex;
  std::condition_variable changed;
  pid_t pid = 0;
  bool exited = false;
};

common::Result<std::unique_ptr<ServiceProcess>> ServiceProcess::start(const ServiceCommand& command,
                                                                      std::chrono::milliseconds limit) {
  std::vector<std::string> words{command.program.string()};
  words.insert(words.end(), command.arguments.begin(), command.arguments.end());
  auto log = openLog(command.logFile);
  if (!log) {
    return common::Error("local service: cannot write the log " + command.logFile.string() + ": " +
                         std::generic_category().message(errno));
  }

  auto process = std::make_unique<ServiceProcess>(Key());
  process->shared_ = std::make_shared<Shared>();
  std::promise<StartReport> started;
  auto report = started.get_future();
  // The service is started and watched from a thread of its own that lives as long as it
  // does: the kernel's parent-death signal follows the thread that forked, not the process.
  process->keeper_ =
      std::thread([words, log = std::move(log), shared = process->shared_, started = std::move(started)]() mutable {
        std::vector<char*> argv;
        for (auto& word : words) argv.push_back(word.data());
        argv.push_back(nullptr);
        std::vector<std::string> settings = serviceEnvironment();
        std::vector<char*> environment;
        for (auto& setting : settings) environment.push_back(setting.data());
        environment.push_back(nullptr);
        int ends[2];
        if (::pipe2(ends, O_CLOEXEC) != 0) {
          started.set_value(StartReport{0, 0, "cannot make a pipe: " + std::generic_category().message(errno)});
          return;
        }
        UniqueFd reader(ends[0]), writer(ends[1]);
        const pid_t parent = ::getpid();
        const pid_t child = ::fork();
        if (child == 0) becomeService(parent, writer.get(), argv[0], argv.data(), environment.data());
        writer.reset();
        {
          std::lock_guard lock(shared->mutex);
          shared->pid = child;
        }
        if (child < 0) {
          started.set_value(StartReport{0, 0, "cannot start: " + std::generic_category().message(errno)});
          return;
        }
        bool reported = false;
        std::string pending, lastLine;
        char buffer[4096];
        ssize_t count;
        while ((count = ::read(reader.get(), buffer, sizeof buffer)) != 0) {
          if (count < 0) {
            if (errno == EINTR) continue;
            break;
          }
          [[maybe_unused]] auto written = ::write(log.get(), buffer, static_cast<std::size_t>(count));
          pending.append(buffer, static_cast<std::size_t>(count));
          for (auto end = pending.find('\n'); end != std::string::npos; end = pending.find('\n')) {
            auto line = pending.substr(0, end);
            pending.erase(0, end + 1);
            if (!line.empty()) lastLine = line;
            if (auto port = listeningPort(line); port && !reported) {
              reported = true;
              started.set_value(StartReport{child, *port, {}});
            }
          }
        }
        int status = 0;
        while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
        }
        if (!reported) {
          if (!pending.empty()) lastLine = pending;
          auto ended = "it ended (" + describeExit(status) + ")";
          started.set_value(StartReport{child, 0, lastLine.empty() ? ended : ended + ": " + lastLine});
        }
        std::lock_guard lock(shared->mutex);
        shared->exited = true;
        shared->changed.notify_all();
      });

  if (report.wait_for(limit) != std::future_status::ready) {
    // The keeper has forked by now or is about to; whatever it started is stopped below.
    process->stop(std::chrono::seconds(2));
    return common::Error("local service: the journal service did not start listening within " +
                         std::to_string(std::chrono::duration_cast<std::chrono::seconds>(limit).count()) + " seconds");
  }
  auto outcome = report.get();
  process->pid_ = outcome.pid;
  if (!outcome.failure.empty()) {
    process->keeper_.join();
    return common::Error("local service: the journal service could not start: " + outcome.failure);
  }
  process->port_ = outcome.port;
  return process;
}

void ServiceProcess::stop(std::chrono::milliseconds grace) {
  if (!keeper_.joinable()) return;
  std::unique_lock lock(shared_->mutex);
  const pid_t child = shared_->pid;
  if (child > 0 && !shared_->exited) ::kill(child, SIGTERM);
  if (!shared_->changed.wait_for(lock, grace, [this] { return shared_->exited; }) && child > 0) {
    ::kill(child, SIGKILL);
  }
  lock.unlock();
  keeper_.join();
}

ServiceProcess::~ServiceProcess() { stop(std::chrono::seconds(10)); }

}  // namespace keldran::local_service
