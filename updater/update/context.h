#pragma once

#include <atomic>
#include <memory>

namespace keldran::update {

// What a long-running call looks at to learn that its caller gave up on it.
// A default-made context is never cancelled.
class Context {
 public:
  Context() = default;

  bool cancelled() const { return flag_ && flag_->load(std::memory_order_acquire); }

 private:
  friend class CancelSource;
  explicit Context(std::shared_ptr<const std::atomic<bool>> flag) : flag_(std::move(flag)) {}

  std::shared_ptr<const std::atomic<bool>> flag_;
};

// Hands out contexts and cancels all of them at once.
class CancelSource {
 public:
  CancelSource() : flag_(std::make_shared<std::atomic<bool>>(false)) {}

  Context context() const { return Context(flag_); }
  void cancel() { flag_->store(true, std::memory_order_release); }

 private:
  std::shared_ptr<std::atomic<bool>> flag_;
};

}  // namespace keldran::update
