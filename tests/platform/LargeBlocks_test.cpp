#include "platform/LargeBlocks.h"

#include <gtest/gtest.h>

#include <cstdint>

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
}

}  // namespace
