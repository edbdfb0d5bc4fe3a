/*
 * Wraps a file descriptor so that whichever UniqueFd holds it last closes it, on reset or on
 * destruction. A move hands the descriptor over and leaves -1 behind, and -1 means empty.
 */
#pragma once

#include <unistd.h>

#include <utility>

namespace keldran::local_service {

// Owns one file descriptor and closes it exactly once. Move-only.
class UniqueFd {
 public:
  UniqueFd() = default;
  explicit UniqueFd(int fd) : fd_(fd) {}
  UniqueFd(const UniqueFd&) = delete;
  UniqueFd& operator=(const UniqueFd&) = delete;
  UniqueFd(UniqueFd&& other) noexcept : fd_(other.release()) {}
  UniqueFd& operator=(UniqueFd&& other) noexcept {
    if (this != &other) reset(other.release());
    return *this;
  }
  ~UniqueFd() { reset(); }

  int get() const { return fd_; }
  // Any negative value counts as empty, such as the -1 that open returns on failure.
  explicit operator bool() const { return fd_ >= 0; }
  int release() { return std::exchange(fd_, -1); }
  void reset(int fd = -1) {
    if (int old = std::exchange(fd_, fd); old >= 0) ::close(old);
  }

 private:
  int fd_ = -1;
};

}  // namespace keldran::local_service
