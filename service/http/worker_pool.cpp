/*
 * Runs posted jobs on a fixed set of threads that share one mutex-guarded queue. post appends a
 * job and wakes one thread; the destructor sets stopping_, wakes all threads and joins them once
 * the queue is empty.
 */
#include "http/worker_pool.h"

namespace keldran::http {

WorkerPool::WorkerPool(std::size_t threads) {
  // At least one thread is started, even when zero are asked for.
  for (std::size_t i = 0; i < std::max<std::size_t>(threads, 1); ++i) threads_.emplace_back([this] { work(); });
}

WorkerPool::~WorkerPool() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  ready_.notify_all();
  for (std::thread& thread : threads_) thread.join();
}

void WorkerPool::post(std::function<void()> job) {
  {
    std::lock_guard lock(mutex_);
    jobs_.push_back(std::move(job));
  }
  ready_.notify_one();
}

void WorkerPool::work() {
  for (;;) {
    std::function<void()> job;
    {
      std::unique_lock lock(mutex_);
      ready_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
      // A thread returns only when stopping_ is set and the queue is empty, so jobs posted before
      // destruction still run.
      if (jobs_.empty()) return;
      job = std::move(jobs_.front());
      jobs_.pop_front();
    }
    // The job runs outside the lock, so other threads can take jobs meanwhile.
    job();
  }
}

}  // namespace keldran::http
