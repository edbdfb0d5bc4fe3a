/*
 * Wraps one raw C pointer together with the function that frees it, so the pointer is freed
 * exactly once. A move hands the pointer over and leaves the source empty, and reset frees the old
 * pointer before keeping the new one.
 */
#pragma once

#include <utility>

namespace keldran::common {

// Owns one C handle and releases it with `Release` exactly once. Move-only.
template <typename T, auto Release>
class UniqueHandle {
 public:
  UniqueHandle() = default;
  explicit UniqueHandle(T* handle) : handle_(handle) {}
  UniqueHandle(const UniqueHandle&) = delete;
  UniqueHandle& operator=(const UniqueHandle&) = delete;
  UniqueHandle(UniqueHandle&& other) noexcept : handle_(other.release()) {}
  UniqueHandle& operator=(UniqueHandle&& other) noexcept {
    if (this != &other) reset(other.release());
    return *this;
  }
  ~UniqueHandle() { reset(); }

  T* get() const { return handle_; }
  T* operator->() const { return handle_; }
  explicit operator bool() const { return handle_ != nullptr; }

  T* release() { return std::exchange(handle_, nullptr); }
  void reset(T* handle = nullptr) {
    // A null handle is never passed to Release, so Release never has to accept null.
    if (T* old = std::exchange(handle_, handle)) Release(old);
  }

 private:
  T* handle_ = nullptr;
};

}  // namespace keldran::common
