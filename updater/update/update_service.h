#pragma once

#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "common/result.h"
#include "update/context.h"
#include "update/update_types.h"

namespace keldran::update {

struct UpdateServiceConfig {
  std::string version;  // the running version; required
  std::vector<std::shared_ptr<const UpdateProvider>> providers;
  std::string platform;                 // empty: the running system's
  std::string architecture;             // empty: the running system's
  std::filesystem::path temporaryRoot;  // where staging folders go; empty: the system's
};

// Finds newer releases through its providers and stages a verified copy of one. All
// operations may be called from any thread; the service guards its own state. It starts
// nothing by itself.
class UpdateService {
 public:
  // Fails on an empty version, without providers, or when already initialised.
  common::Status initialise(UpdateServiceConfig config);

  // Asks the providers in order; the first release offered becomes the pending one.
  // Nothing means the running version is current. Fails only when every provider fails.
  common::Result<std::optional<UpdateRelease>> check(const Context& context);

  // Streams the pending release into a new staging folder, verifies its SHA-256 digest
  // and unpacks a .zip/.tar.gz/.tgz file to its single top-level entry. The previous
  // staging folder is discarded first; a failure leaves nothing staged. Fails at once
  // while another download runs.
  common::Status downloadAndInstall(const Context& context);

  // The path staged by the last successful download, empty when there is none.
  std::string stagedPath() const;

 private:
  struct Job;

  common::Result<Job> startDownload();
  void finishDownload(const std::filesystem::path& folder, const std::filesystem::path& staged);
  common::Result<std::filesystem::path> stage(const Context& context, const Job& job,
                                              const std::filesystem::path& folder) const;

  mutable std::mutex mutex_;
  bool initialised_ = false;
  UpdateServiceConfig config_;
  std::optional<UpdateRelease> pending_;
  bool downloading_ = false;
  std::filesystem::path stagingFolder_;
  std::filesystem::path stagedPath_;
};

}  // namespace keldran::update
