#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <exception>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

namespace keldran::platform {

// How far a producer may run ahead of its consumer: items go across in chunks of
// `chunkSize`, and at most `chunks` full chunks wait to be taken.
struct ReadAheadLimits {
  std::size_t chunkSize = 256;
  std::size_t chunks = 4;
};

template <class Item>
using Emit = std::function<void(Item&&)>;

namespace read_ahead_detail {

// Thrown on the producer's thread by an emit once the consumer has stopped taking items.
struct Abandoned {};

template <class Item>
class Channel {
 public:
  explicit Channel(std::size_t chunks) : capacity_(chunks) {}

  // Waits for room; throws Abandoned when the consumer has gone.
  void put(std::vector<Item>&& chunk) {
    std::unique_lock lock(mutex_);
    roomFreed_.wait(lock, [&] { return abandoned_ || ready_.size() < capacity_; });
    if (abandoned_) throw Abandoned{};
    ready_.push_back(std::move(chunk));
    chunkReady_.notify_one();
  }

  // The producer's end: its last items (taken even when the channel is full, so the
  // producer never waits here) and what it failed with, if it did.
  void finish(std::vector<Item>&& last, std::exception_ptr failure) {
    const std::lock_guard lock(mutex_);
    if (!last.empty()) ready_.push_back(std::move(last));
    failure_ = std::move(failure);
    finished_ = true;
    chunkReady_.notify_one();
  }

  // The next chunk; none once the producer has finished and all were taken, or its
  // failure when it failed.
  std::optional<std::vector<Item>> take() {
    std::unique_lock lock(mutex_);
    chunkReady_.wait(lock, [&] { return finished_ || !ready_.empty(); });
    if (ready_.empty()) {
      if (failure_) std::rethrow_exception(failure_);
      return std::nullopt;
    }
    std::vector<Item> chunk = std::move(ready_.front());
    ready_.pop_front();
    roomFreed_.notify_one();
    return chunk;
  }

  void abandon() {
    const std::lock_guard lock(mutex_);
    abandoned_ = true;
    roomFreed_.notify_one();
  }

 private:
  std::mutex mutex_;
  std::condition_variable roomFreed_, chunkReady_;
  std::deque<std::vector<Item>> ready_;
  std::size_t capacity_;
  std::exception_ptr failure_;
  bool finished_ = false, abandoned_ = false;
};

}  // namespace read_ahead_detail

// Calls `produce(emit)` on a thread of its own while this thread calls `consume` with
// each item it emits, in order, and returns what `produce` returned: reading the next
// part of a long document, say, while the part before is stored. The producer runs
// ahead by no more than `limits` allow, so memory stays bounded.
// An exception from `produce` reaches the caller once the items emitted before it were
// consumed. One from `consume` reaches the caller as it is; the producer is stopped at
// its next emit. Either way the producer's thread has ended when this returns.
template <class Item, class Produce, class Consume>
auto readAhead(Produce produce, Consume consume, ReadAheadLimits limits = {})
    -> std::invoke_result_t<Produce&, const Emit<Item>&> {
  using Result = std::invoke_result_t<Produce&, const Emit<Item>&>;
  read_ahead_detail::Channel<Item> channel(limits.chunks);
  // What the producer returned (nothing to keep when it returns nothing).
  std::optional<std::conditional_t<std::is_void_v<Result>, std::monostate, Result>> result;
  std::jthread producer([&] {
    std::vector<Item> chunk;
    const Emit<Item> emit = [&](Item&& item) {
      chunk.push_back(std::move(item));
      if (chunk.size() < limits.chunkSize) return;
      channel.put(std::move(chunk));
      chunk.clear();
    };
    try {
      if constexpr (std::is_void_v<Result>) {
        produce(emit);
      } else {
        result.emplace(produce(emit));
      }
      channel.finish(std::move(chunk), nullptr);
    } catch (const read_ahead_detail::Abandoned&) {
      // The consumer failed; its exception is the one that counts.
    } catch (...) {
      channel.finish(std::move(chunk), std::current_exception());
    }
  });
  // Destroyed before the thread is joined, whichever way this returns: a producer
  // waiting for room then stops instead of waiting for ever.
  struct StopProducer {
    read_ahead_detail::Channel<Item>& channel;
    ~StopProducer() { channel.abandon(); }
  } stop{channel};
  while (auto chunk = channel.take())
    for (Item& item : *chunk) consume(std::move(item));
  producer.join();
  if constexpr (!std::is_void_v<Result>) return std::move(*result);
}

}  // namespace keldran::platform
