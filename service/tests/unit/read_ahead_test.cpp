/*
 * Tests readAhead, which runs a producer callback that pushes items through an Emit while a
 * consumer callback takes them in order. readAhead returns whatever the producer returns. The
 * limits bound how many items can be waiting in chunks between the two. A failure on either side
 * ends the call with that exception. A consumer failure must also stop a producer that would
 * otherwise run for ever.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/read_ahead.h"

namespace keldran::platform {
namespace {

TEST(ReadAheadTest, HandsOverEveryItemInOrderAndStaysWithinItsLimits) {
  struct Case {
    int items;
    ReadAheadLimits limits;
  };
  // The limits read {chunkSize, chunks}, which the bound below and the 4 * 4 in the last test bear
  // out. The cases cover no items, one item, exactly two full chunks of 3, many items, and the
  // smallest limits of one item per chunk and one chunk.
  for (const Case& c : {Case{0, {3, 2}}, Case{1, {3, 2}}, Case{6, {3, 2}}, Case{10'000, {7, 2}}, Case{500, {1, 1}}}) {
    // The consumer reads this counter while the producer raises it, so it is atomic.
    std::atomic<int> produced = 0;
    int consumed = 0, furthestAhead = 0;
    std::vector<int> seen;
    const int returned = readAhead<int>(
        [&](const Emit<int>& emit) {
          for (int i = 0; i < c.items; ++i) {
            // The counter rises before emit, so an item counts as ahead as soon as it is handed
            // over. With {3, 2}, at most 3 * (2 + 2) = 12 may be ahead.
            ++produced;
            emit(int(i));
          }
          return c.items;
        },
        [&](int item) {
          seen.push_back(item);
          ++consumed;
          furthestAhead = std::max(furthestAhead, produced.load() - consumed);
        },
        c.limits);
    const std::string name = std::to_string(c.items) + " items";
    // The count returned by the producer passes through readAhead unchanged.
    EXPECT_EQ(returned, c.items) << name;
    ASSERT_EQ(seen.size(), static_cast<std::size_t>(c.items)) << name;
    for (int i = 0; i < c.items; ++i) ASSERT_EQ(seen[static_cast<std::size_t>(i)], i) << name;
    // The waiting chunks, the one being filled and the one being consumed.
    EXPECT_LE(furthestAhead, static_cast<int>(c.limits.chunkSize * (c.limits.chunks + 2))) << name;
  }
}

TEST(ReadAheadTest, AProducersFailureComesAfterWhatItEmittedBeforeIt) {
  std::vector<int> seen;
  EXPECT_THROW(readAhead<int>(
                   [](const Emit<int>& emit) {
                     for (int i = 0; i < 5; ++i) emit(int(i));
                     throw std::runtime_error("damaged input");
                     return 0;
                   },
                   [&](int item) { seen.push_back(item); }, {2, 1}),
               std::runtime_error);
  // Every item emitted before the throw reaches the consumer before the exception reaches the
  // caller.
  EXPECT_EQ(seen, (std::vector<int>{0, 1, 2, 3, 4}));
}

TEST(ReadAheadTest, AConsumersFailureStopsAProducerThatWouldNeverEnd) {
  std::atomic<long long> produced = 0;
  int consumed = 0;
  // Without the stop this producer runs for ever and the test never ends.
  EXPECT_THROW(readAhead<int>(
                   [&](const Emit<int>& emit) {
                     while (true) {
                       emit(0);
                       ++produced;
                     }
                     return 0;
                   },
                   [&](int) {
                     if (++consumed == 100) throw std::invalid_argument("refused");
                   },
                   {4, 2}),
               std::invalid_argument);
  EXPECT_EQ(consumed, 100);
  // Here produced rises only after emit returns. The bound is the 100 consumed items plus 4 * (2 +
  // 2) items that may still be in flight when the consumer fails.
  EXPECT_LT(produced.load(), 100 + 4 * 4);
}

}  // namespace
}  // namespace keldran::platform
