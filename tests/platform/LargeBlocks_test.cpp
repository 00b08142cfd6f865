#include "platform/LargeBlocks.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <numeric>
#include <vector>

namespace {

constexpr size_t kMiB = size_t{1} << 20;

TEST(LargeBlocks, MappedBlocksAreZeroedWholeAndStartOnALargePage) {
  // Sizes at and around the large pages' edges, and one that is not a whole number of pages.
  for (const size_t bytes : {platform::kLargeBlockBytes, 2 * kMiB + 1, 4 * kMiB - 1, 6 * kMiB,
                             size_t{9} * kMiB + 12345}) {
    SCOPED_TRACE(bytes);
    auto* block = static_cast<uint8_t*>(platform::MapLargeBlock(bytes));
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(block) % (2 * kMiB), 0u);
    size_t nonZero = 0;
    for (size_t i = 0; i < bytes; i += 4096) nonZero += block[i] != 0 ? 1 : 0;
    EXPECT_EQ(block[bytes - 1], 0);
    EXPECT_EQ(nonZero, 0u);
    // Every byte up to the last is the caller's.
    block[0] = 1;
    block[bytes - 1] = 2;
    EXPECT_EQ(block[0] + block[bytes - 1], 3);
    platform::UnmapLargeBlock(block, bytes);
  }
  EXPECT_EQ(platform::MapLargeBlock(0), nullptr);
  EXPECT_EQ(platform::AllocateLargeBlock(0), nullptr);
}

TEST(LargeBlocks, AFreedBlockServesTheNextOfAboutItsSize) {
  // A size no other test asks for, so that the block kept is this test's.
  const size_t bytes = size_t{34} * kMiB + 100;
  auto* first = static_cast<uint8_t*>(platform::AllocateLargeBlock(bytes));
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(reinterpret_cast<uintptr_t>(first) % (2 * kMiB), 0u);
  first[bytes - 1] = 7;
  platform::FreeLargeBlock(first, bytes);
  // Far smaller: a block of its own, the large one stays kept.
  auto* small = static_cast<uint8_t*>(platform::AllocateLargeBlock(bytes / 4));
  ASSERT_NE(small, nullptr);
  EXPECT_NE(small, first);
  // A little smaller: the kept block, cut to the size asked for; every byte of it writable.
  const size_t less = bytes - 3 * kMiB;
  auto* again = static_cast<uint8_t*>(platform::AllocateLargeBlock(less));
  EXPECT_EQ(again, first);
  ASSERT_NE(again, nullptr);
  for (size_t i = 0; i < less; i += 4096) again[i] = 1;
  again[less - 1] = 1;
  platform::FreeLargeBlock(again, less);
  platform::FreeLargeBlock(small, bytes / 4);
}

TEST(LargeBlocks, ContainersKeepTheirValuesAcrossTheHeapAndLargeBlocks) {
  // Grows from heap blocks into large ones (moved at each growth), then shrinks back below.
  std::vector<uint32_t, platform::LargeBlockAllocator<uint32_t>> values;
  const size_t count = 3 * platform::kLargeBlockBytes / sizeof(uint32_t);
  for (uint32_t i = 0; i < count; ++i) values.push_back(i * 7u);
  uint64_t sum = 0;
  for (uint32_t i = 0; i < count; ++i) sum += values[i] == i * 7u ? 1 : 0;
  EXPECT_EQ(sum, count);
  values.resize(1000);
  values.shrink_to_fit();
  EXPECT_EQ(values[999], 999u * 7u);

  // Value-initialised in a large block: zeros, as from the heap.
  std::vector<uint64_t, platform::LargeBlockAllocator<uint64_t>> zeros(platform::kLargeBlockBytes);
  EXPECT_EQ(std::accumulate(zeros.begin(), zeros.end(), uint64_t{0}), 0u);

  for (const size_t arrayCount : {size_t{0}, size_t{10}, platform::kLargeBlockBytes}) {
    platform::LargeArray<uint16_t> array(arrayCount);
    for (size_t i = 0; i < arrayCount; ++i) array[i] = static_cast<uint16_t>(i);
    if (arrayCount > 0) {
      EXPECT_EQ(array[arrayCount - 1], static_cast<uint16_t>(arrayCount - 1));
    }
  }
}

}  // namespace
