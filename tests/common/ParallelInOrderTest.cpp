#include "common/ParallelInOrder.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <stdexcept>
#include <string>
#include <thread>

namespace {

TEST(ParallelInOrderTest, HandsOutResultsInOrderWithAtMostTheThreadsAtWork) {
  // The earlier results take longest, so that they are made last.
  std::atomic<int> atWork = 0;
  std::atomic<int> mostAtWork = 0;
  constexpr std::size_t kCount = 8;
  ParallelInOrder<std::string> results(kCount, 3, [&](std::size_t index) {
    const int now = ++atWork;
    for (int most = mostAtWork; now > most && !mostAtWork.compare_exchange_weak(most, now);) {
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(3 * (kCount - index)));
    --atWork;
    return "result " + std::to_string(index);
  });
  for (std::size_t index = 0; index < kCount; ++index) EXPECT_EQ(results.Take(index), "result " + std::to_string(index));
  EXPECT_LE(mostAtWork, 3);
  EXPECT_GE(mostAtWork, 2);  // several threads did work at once
}

TEST(ParallelInOrderTest, ARaisingResultRaisesWhenTakenAndTheObjectGoesWithResultsUntaken) {
  std::atomic<int> made = 0;
  {
    ParallelInOrder<int> results(1000, 2, [&](std::size_t index) {
      ++made;
      if (index == 2) throw std::runtime_error("result 2 fails");
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
      return static_cast<int>(index) * 10;
    });
    EXPECT_EQ(results.Take(0), 0);
    EXPECT_EQ(results.Take(1), 10);
    EXPECT_THROW(results.Take(2), std::runtime_error);
  }  // goes without waiting for the results nobody takes
  EXPECT_LT(made, 1000);
}

}  // namespace
