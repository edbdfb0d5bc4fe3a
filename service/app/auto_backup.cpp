#include "app/auto_backup.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <stop_token>

#include "domain/execution_time.h"
#include "domain/service_clock.h"
#include "http/backup_document.h"
#include "storage/users_repository.h"

namespace keldran::app {
namespace {

constexpr auto kCheckEvery = std::chrono::hours(1);
constexpr EpochMillis kDayMillis = 24LL * 60 * 60 * 1000;
constexpr std::string_view kPrefix = "keldran-backup-";
constexpr std::string_view kSuffix = ".json";

std::runtime_error systemError(const std::string& what, const std::filesystem::path& path) {
  return std::runtime_error(what + " " + path.string() + ": " + std::strerror(errno));
}

// Owns an open file descriptor.
class FileDescriptor {
 public:
  explicit FileDescriptor(int fd) : fd_(fd) {}
  ~FileDescriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;
  int get() const { return fd_; }
  // Closes now, reporting a failure (a write the disk could not take shows here).
  bool close() { return ::close(std::exchange(fd_, -1)) == 0; }

 private:
  int fd_;
};

// The backup's pieces written into a file.
class FileSink final : public http::BodySink {
 public:
  FileSink(int fd, const std::filesystem::path& path) : fd_(fd), path_(path) {}
  void write(std::string_view piece) override {
    while (!piece.empty()) {
      const ssize_t written = ::write(fd_, piece.data(), piece.size());
      if (written < 0 && errno == EINTR) continue;
      if (written <= 0) throw systemError("cannot write", path_);
      piece.remove_prefix(static_cast<std::size_t>(written));
    }
  }

 private:
  int fd_;
  const std::filesystem::path& path_;
};

// Makes the folder for the owner only (0700), or narrows an existing one to that.
void ownerOnlyFolder(const std::filesystem::path& folder) {
  if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) throw systemError("cannot make the folder", folder);
  std::error_code error;
  if (!std::filesystem::is_directory(folder, error)) throw std::runtime_error(folder.string() + " is not a folder");
  if (::chmod(folder.c_str(), 0700) != 0) throw systemError("cannot restrict the folder", folder);
}

// The automatic backups in `folder`, oldest first, by the time in their names.
std::vector<std::pair<EpochMillis, std::filesystem::path>> backupsIn(const std::filesystem::path& folder) {
  std::vector<std::pair<EpochMillis, std::filesystem::path>> found;
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
    if (const auto at = autoBackupTime(entry.path().filename().string())) found.emplace_back(*at, entry.path());
  }
  std::sort(found.begin(), found.end());
  return found;
}

}  // namespace

std::string autoBackupName(EpochMillis at) {
  std::string stamp = formatInstant(at).substr(0, 19);
  std::replace(stamp.begin(), stamp.end(), ':', '-');
  return std::string(kPrefix) + stamp + "Z" + std::string(kSuffix);
}

std::optional<EpochMillis> autoBackupTime(const std::string& name) {
  constexpr std::size_t kStampLength = 20;  // 2026-06-28T10-00-00Z
  if (name.size() != kPrefix.size() + kStampLength + kSuffix.size() || name.rfind(kPrefix, 0) != 0 ||
      name.compare(name.size() - kSuffix.size(), kSuffix.size(), kSuffix) != 0)
    return std::nullopt;
  std::string stamp = name.substr(kPrefix.size(), kStampLength);
  if (stamp[13] != '-' || stamp[16] != '-') return std::nullopt;
  stamp[13] = stamp[16] = ':';
  return parseExecutionTime(stamp);
}

AutoBackup::AutoBackup(storage::Database& db, http::Logger& log, std::filesystem::path dir, std::size_t keep)
    : db_(db), log_(log), dir_(std::move(dir)), keep_(keep) {
  thread_ = std::jthread([this](std::stop_token stop) {
    std::mutex mutex;
    std::condition_variable_any wake;
    std::unique_lock lock(mutex);
    while (!stop.stop_requested()) {
      runRound();
      wake.wait_for(lock, stop, kCheckEvery, [] { return false; });
    }
  });
}

void AutoBackup::runRound() {
  std::vector<std::string> accounts;
  try {
    ownerOnlyFolder(dir_);
    accounts = db_.read([](storage::Transaction& tx) { return storage::UsersRepository(tx).allIds(); });
  } catch (const std::exception& error) {
    log_.line(std::string("automatic backup failed: ") + error.what() + "; trying again in an hour");
    return;
  }
  for (const std::string& userId : accounts) {
    try {
      backUpAccount(userId, serviceNow());
    } catch (const std::exception& error) {
      log_.line("automatic backup of account " + userId + " failed: " + error.what() + "; trying again in an hour");
    }
  }
}

void AutoBackup::backUpAccount(const std::string& userId, EpochMillis now) {
  const std::filesystem::path folder = dir_ / userId;
  ownerOnlyFolder(folder);
  auto existing = backupsIn(folder);
  if (!existing.empty() && existing.back().first > now - kDayMillis) return;

  const std::filesystem::path target = folder / autoBackupName(now);
  const std::filesystem::path temporary = folder / ("." + autoBackupName(now) + ".part");
  FileDescriptor file(::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600));
  if (file.get() < 0) throw systemError("cannot create", temporary);
  try {
    FileSink sink(file.get(), temporary);
    db_.scan([&](storage::Transaction& tx) { http::writeBackup(tx, userId, now, sink); });
    if (::fsync(file.get()) != 0 || !file.close()) throw systemError("cannot write", temporary);
    std::filesystem::rename(temporary, target);
  } catch (...) {
    std::error_code ignored;
    std::filesystem::remove(temporary, ignored);
    throw;
  }
  existing.emplace_back(now, target);
  for (std::size_t i = 0; i + keep_ < existing.size(); ++i) std::filesystem::remove(existing[i].second);
  log_.line("automatic backup of account " + userId + " written to " + target.string());
}

}  // namespace keldran::app
