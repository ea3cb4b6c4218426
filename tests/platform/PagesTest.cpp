// Blocks from the system's pages, as the containers of whole databases use them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/Pages.h"

namespace {

// Fills the block with a pattern of its own, so that blocks that overlap or lose a part show.
void Fill(std::byte* block, std::size_t size, std::uint8_t seed) {
  for (std::size_t i = 0; i < size; ++i) block[i] = static_cast<std::byte>(seed + i * 7);
}
bool Holds(const std::byte* block, std::size_t size, std::uint8_t seed) {
  for (std::size_t i = 0; i < size; ++i)
    if (block[i] != static_cast<std::byte>(seed + i * 7)) return false;
  return true;
}

TEST(PagesTest, BlocksAreZeroedWritableAndApart) {
  // Sizes around the huge page: a small one, one byte past it, several and a half.
  const std::vector<std::size_t> sizes = {4096, (std::size_t{2} << 20) + 1, std::size_t{5} << 19, 1};
  std::vector<std::byte*> blocks;
  for (const std::size_t size : sizes) {
    auto* block = static_cast<std::byte*>(platform::AllocatePages(size));
    ASSERT_NE(block, nullptr) << size;
    EXPECT_TRUE(std::all_of(block, block + size, [](std::byte b) { return b == std::byte{0}; })) << size;
    blocks.push_back(block);
  }
  for (std::size_t i = 0; i < blocks.size(); ++i) Fill(blocks[i], sizes[i], static_cast<std::uint8_t>(i));
  // Giving one back leaves the others whole.
  platform::FreePages(blocks[1], sizes[1]);
  for (const std::size_t i : {0, 2, 3})
    EXPECT_TRUE(Holds(blocks[i], sizes[i], static_cast<std::uint8_t>(i))) << i;
  for (const std::size_t i : {0, 2, 3}) platform::FreePages(blocks[i], sizes[i]);
}

// A block this large has its pages brought in on two threads as it is allocated: it must still
// come zeroed and whole, to its last byte.
TEST(PagesTest, ALargeBlockBroughtInOnTwoThreadsIsZeroedAndWhole) {
  const std::size_t size = (std::size_t{9} << 20) + 1;
  auto* block = static_cast<std::byte*>(platform::AllocatePages(size));
  ASSERT_NE(block, nullptr);
  EXPECT_TRUE(std::all_of(block, block + size, [](std::byte b) { return b == std::byte{0}; }));
  Fill(block, size, 5);
  EXPECT_TRUE(Holds(block, size, 5));
  platform::FreePages(block, size);
}

TEST(PagesTest, PageVectorKeepsItsElementsAcrossGrowthPastTheMinimum) {
  platform::PageVector<std::uint32_t> values;
  const std::size_t count = platform::PageAllocator<std::uint32_t>::kMinimumBytes / sizeof(std::uint32_t) * 3;
  for (std::uint32_t i = 0; i < count; ++i) values.push_back(i * 2654435761u);
  for (std::uint32_t i = 0; i < count; ++i) ASSERT_EQ(values[i], i * 2654435761u) << i;
  values.resize(count * 2);
  EXPECT_EQ(values.back(), 0u);
  values = {};
  EXPECT_TRUE(values.empty());
}

}  // namespace
