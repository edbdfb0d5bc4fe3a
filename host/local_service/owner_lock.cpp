/*
 * Wraps flock on a lock file: open creates the file with mode 0600, tryAcquire takes the exclusive
 * lock without waiting, acquire waits for it and release drops it. The lock belongs to the open
 * descriptor held in fd_, so it ends when that descriptor is closed.
 */
#include "local_service/owner_lock.h"

#include <fcntl.h>
#include <sys/file.h>

#include <cerrno>
#include <system_error>

namespace keldran::local_service {

common::Result<OwnerLock> OwnerLock::open(const std::filesystem::path& file) {
  // Close-on-exec: the service started by the owner must not hold the lock in its place.
  UniqueFd fd(::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600));
  if (!fd) {
    return common::Error("local service: cannot open " + file.string() + ": " + std::generic_category().message(errno));
  }
  return OwnerLock(std::move(fd));
}

// With LOCK_NB the call fails at once when another process holds the lock; any error reads as not
// acquired.
bool OwnerLock::tryAcquire() { return ::flock(fd_.get(), LOCK_EX | LOCK_NB) == 0; }

common::Status OwnerLock::acquire() {
  // Waiting again after a signal interrupts flock; any other error is returned.
  while (::flock(fd_.get(), LOCK_EX) != 0) {
    if (errno != EINTR) return common::Error("local service: lock: " + std::generic_category().message(errno));
  }
  return {};
}

// The result of unlocking is ignored.
void OwnerLock::release() { ::flock(fd_.get(), LOCK_UN); }

}  // namespace keldran::local_service
