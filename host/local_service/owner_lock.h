#pragma once

#include <filesystem>

#include "common/result.h"
#include "local_service/unique_fd.h"

namespace keldran::local_service {

// The lock that the window running the journal service holds for as long as it runs.
// The system drops it when that window's process ends, however it ends, so a lock file
// left behind never blocks anyone.
class OwnerLock {
 public:
  static common::Result<OwnerLock> open(const std::filesystem::path& file);

  // True when this process now holds the lock; never waits.
  bool tryAcquire();
  // Waits until this process holds the lock.
  common::Status acquire();
  void release();

 private:
  explicit OwnerLock(UniqueFd fd) : fd_(std::move(fd)) {}
  UniqueFd fd_;
};

}  // namespace keldran::local_service
