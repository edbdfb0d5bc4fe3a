/*
 * Takes a release from discovery to a verified file on disk. check asks providers in turn and
 * keeps the first offered release as pending. downloadAndInstall reserves it, streams it through a
 * digesting sink into a fresh staging folder, verifies the SHA-256, unpacks archives and publishes
 * the staged path. The mutex guards only the shared fields, while provider calls and file work run
 * unlocked on copies taken under it.
 */
#include "update/update_service.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <system_error>

#include "common/unique_handle.h"
#include "update/archive_unpack.h"
#include "update/platform.h"
#include "update/sha256.h"
#include "update/staged_name.h"

namespace keldran::update {
namespace {

namespace fs = std::filesystem;

using common::Error;
using common::Status;

using FilePtr = common::UniqueHandle<std::FILE, std::fclose>;

std::string systemMessage(int code) { return std::generic_category().message(code); }

// Writes the release file and digests every byte written.
class DigestingFileSink final : public ByteSink {
 public:
  explicit DigestingFileSink(FilePtr file) : file_(std::move(file)) {}

  // The digest is fed only after fwrite took every byte, so it covers exactly what reached the
  // file.
  Status write(std::span<const std::byte> bytes) override {
    if (std::fwrite(bytes.data(), 1, bytes.size(), file_.get()) != bytes.size()) {
      return Error("updater: write staged file: " + systemMessage(errno));
    }
    digest_.update(bytes);
    return {};
  }

  // errno is saved right after fflush because fclose may overwrite it; a flush failure reports
  // that saved code, otherwise fclose's own.
  Status close() {
    const bool flushed = std::fflush(file_.get()) == 0;
    const int code = errno;
    if (std::fclose(file_.release()) != 0 || !flushed) {
      return Error("updater: write staged file: " + systemMessage(flushed ? errno : code));
    }
    return {};
  }

  std::vector<std::byte> digest() { return digest_.finish(); }

 private:
  FilePtr file_;
  Sha256 digest_;
};

// An empty root means the system temp directory; mkdtemp rewrites the XXXXXX in place, so pattern
// ends up as the created folder's path.
common::Result<fs::path> makeStagingFolder(const fs::path& root) {
  std::error_code error;
  const fs::path parent = root.empty() ? fs::temp_directory_path(error) : root;
  if (error) {
    return Error("updater: staging folder: " + error.message());
  }
  std::string pattern = (parent / "keldran-update-XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr) {
    return Error("updater: staging folder: " + systemMessage(errno));
  }
  return fs::path(pattern);
}

// A release with no verification, or with any algorithm but sha256, is refused rather than passed
// unchecked; bytes compare raw, and hex is made only for the message.
Status verifyDigest(const UpdateRelease& release, const std::vector<std::byte>& actual) {
  const auto& verification = release.verification;
  if (!verification || verification->digestAlgorithm != "sha256") {
    return Error("updater: release " + release.version + " carries no sha256 digest");
  }
  if (verification->digest != actual) {
    return Error("updater: sha256 mismatch: expected " + hexText(verification->digest) + ", got " + hexText(actual));
  }
  return {};
}

// Empty paths are skipped so cleared fields do nothing here; removal errors are ignored.
void removeFolder(const fs::path& folder) {
  if (!folder.empty()) {
    std::error_code ignored;
    fs::remove_all(folder, ignored);
  }
}

}  // namespace

struct UpdateService::Job {
  UpdateRelease release;
  std::shared_ptr<const UpdateProvider> provider;
  fs::path temporaryRoot;
};

// Defaults are filled before locking; the initialised_ test is under the lock, so of two
// concurrent calls only one succeeds.
Status UpdateService::initialise(UpdateServiceConfig config) {
  if (config.version.empty()) {
    return Error("updater: the running version is required");
  }
  if (config.providers.empty()) {
    return Error("updater: at least one provider is required");
  }
  if (config.platform.empty()) {
    config.platform = runningOperatingSystem();
  }
  if (config.architecture.empty()) {
    config.architecture = runningArchitecture();
  }
  std::lock_guard lock(mutex_);
  if (initialised_) {
    return Error("updater: already initialised");
  }
  config_ = std::move(config);
  initialised_ = true;
  return {};
}

common::Result<std::optional<UpdateRelease>> UpdateService::check(const Context& context) {
  UpdateCheckRequest request;
  std::vector<std::shared_ptr<const UpdateProvider>> providers;
  {
    std::lock_guard lock(mutex_);
    if (!initialised_) {
      return Error("updater: not initialised");
    }
    request = {config_.version, config_.platform, config_.architecture};
    providers = config_.providers;
  }
  std::optional<Error> failure;
  bool anyAnswered = false;
  for (const auto& provider : providers) {
    auto answer = provider->Check(context, request);
    if (!answer) {
      const auto source = "provider " + provider->Name();
      // The first failure is wrapped with its provider's name; later ones are appended to its
      // message as "; provider B: ..." and keep the first cause.
      failure = failure ? Error{failure->message + "; " + source + ": " + answer.error().message, failure->cause}
                        : Error::wrap("updater: check: " + source, answer.error());
      continue;
    }
    anyAnswered = true;
    if (auto& release = answer.value()) {
      release->providerName = provider->Name();
      std::lock_guard lock(mutex_);
      pending_ = release;
      return std::move(answer).value();
    }
  }
  // Any answer, even nothing, discards failures: A failing and B answering nothing gives no
  // release and clears pending.
  if (!anyAnswered && failure) {
    return *failure;
  }
  std::lock_guard lock(mutex_);
  pending_.reset();
  return std::optional<UpdateRelease>();
}

common::Result<UpdateService::Job> UpdateService::startDownload() {
  std::lock_guard lock(mutex_);
  if (!initialised_) {
    return Error("updater: not initialised");
  }
  if (downloading_) {
    return Error("updater: a download is already in progress");
  }
  if (!pending_) {
    return Error("updater: no pending release to download");
  }
  // The provider is found again by name; of two with the same name, the first listed wins.
  const auto provider = std::find_if(config_.providers.begin(), config_.providers.end(),
                                     [&](const auto& p) { return p->Name() == pending_->providerName; });
  if (provider == config_.providers.end()) {
    return Error("updater: no provider named " + pending_->providerName);
  }
  // Set under the lock so a concurrent call fails at once; every later path must reach
  // finishDownload to clear it. The old staging folder is discarded now.
  downloading_ = true;
  removeFolder(stagingFolder_);
  stagingFolder_.clear();
  stagedPath_.clear();
  return Job{*pending_, *provider, config_.temporaryRoot};
}

void UpdateService::finishDownload(const fs::path& folder, const fs::path& staged) {
  std::lock_guard lock(mutex_);
  downloading_ = false;
  stagingFolder_ = folder;
  stagedPath_ = staged;
}

common::Result<fs::path> UpdateService::stage(const Context& context, const Job& job, const fs::path& folder) const {
  const fs::path file = folder / stagedFileName(job.release.artifact.fileName);
  // The "x" mode makes fopen fail rather than reuse an existing file.
  FilePtr handle(std::fopen(file.c_str(), "wbx"));
  if (!handle) {
    return Error("updater: create staged file: " + systemMessage(errno));
  }
  DigestingFileSink sink(std::move(handle));
  auto downloaded = job.provider->Download(context, job.release, sink, {});
  // Closed even after a failed download so the handle is gone before the folder is removed; a
  // download error outranks a close error.
  auto closed = sink.close();
  if (!downloaded) {
    return Error::wrap("updater: download", downloaded.error());
  }
  if (!closed) {
    return closed.error();
  }
  if (auto verified = verifyDigest(job.release, sink.digest()); !verified) {
    return verified.error();
  }
  // The kind comes from the staged name, so the extensionless fallback name is never unpacked.
  const auto kind = archiveKindOf(file.filename().string());
  return kind == ArchiveKind::kNone ? common::Result<fs::path>(file) : unpackInPlace(file, kind);
}

Status UpdateService::downloadAndInstall(const Context& context) {
  auto job = startDownload();
  if (!job) {
    return job.error();
  }
  auto folder = makeStagingFolder(job.value().temporaryRoot);
  if (!folder) {
    finishDownload({}, {});
    return folder.error();
  }
  auto staged = stage(context, job.value(), folder.value());
  if (!staged) {
    // The previous folder was already removed by startDownload, so a failure leaves nothing
    // staged.
    removeFolder(folder.value());
    finishDownload({}, {});
    return staged.error();
  }
  finishDownload(folder.value(), staged.value());
  return {};
}

std::string UpdateService::stagedPath() const {
  std::lock_guard lock(mutex_);
  return stagedPath_.string();
}

}  // namespace keldran::update
