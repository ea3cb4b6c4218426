#include "common/ForEachPiece.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstddef>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace {

TEST(ForEachPieceTest, EveryPlaceIsWorkedOnceInPiecesNoShorterThanAsked) {
  constexpr std::size_t kSmallest = 100;
  for (const std::size_t count : {std::size_t{0}, std::size_t{1}, 2 * kSmallest - 1, 2 * kSmallest, std::size_t{100'003}}) {
    SCOPED_TRACE(count);
    std::vector<std::atomic<int>> worked(count);
    std::mutex guard;
    std::vector<std::size_t> lengths;
    ForEachPiece(count, kSmallest, [&](std::size_t begin, std::size_t end) {
      for (std::size_t place = begin; place < end; ++place) ++worked[place];
      const std::lock_guard lock(guard);
      lengths.push_back(end - begin);
    });
    for (std::size_t place = 0; place < count; ++place) ASSERT_EQ(worked[place], 1) << place;
    if (count < 2 * kSmallest) EXPECT_EQ(lengths, std::vector<std::size_t>{count});
    for (const std::size_t length : lengths)
      if (count >= kSmallest) EXPECT_GE(length, kSmallest);
  }
}

TEST(ForEachPieceTest, RaisesWhatTheFirstPieceRaisedOnceEveryPieceIsDone) {
  constexpr std::size_t kCount = 400'000;
  std::atomic<std::size_t> worked = 0;
  std::atomic<int> pieces = 0;
  try {
    ForEachPiece(kCount, 1000, [&](std::size_t begin, std::size_t end) {
      ++pieces;
      worked += end - begin;
      // The first piece raises last.
      if (begin == 0) std::this_thread::sleep_for(std::chrono::milliseconds(20));
      throw std::runtime_error("piece at " + std::to_string(begin));
    });
    ADD_FAILURE() << "nothing raised";
  } catch (const std::runtime_error& error) {
    EXPECT_STREQ(error.what(), "piece at 0");
  }
  EXPECT_EQ(worked, kCount);
  if (std::thread::hardware_concurrency() > 1) EXPECT_GT(pieces, 1);
}

}  // namespace
