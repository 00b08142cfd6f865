#include "platform/LargeBlocks.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

constexpr size_t kMiB = size_t{1} << 20;

TEST(LargeBlocks, MappedBlocksAreZeroedWholeAndStartOn2MiB) {
  // Sizes at and around 2 MiB edges, and one that is not a whole number of pages.
  for (const size_t bytes : {platform::kLargeArrayBytes, 3 * kMiB / 2, platform::kLargeBlockBytes,
                             2 * kMiB + 1, 4 * kMiB - 1, 6 * kMiB, size_t{9} * kMiB + 12345}) {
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

using LargeWords = std::vector<uint32_t, platform::LargeBlockAllocator<uint32_t>>;

void ExpectCounting(const LargeWords& words, size_t count) {
  ASSERT_EQ(words.size(), count);
  size_t wrong = 0;
  for (size_t i = 0; i < count; ++i) wrong += words[i] != static_cast<uint32_t>(i * 7 + 1) ? 1 : 0;
  EXPECT_EQ(wrong, 0u);
}

TEST(LargeBlocks, ArraysKeepTheirWordsAcrossTheLargeArraySize) {
  // Arrays made on the heap and in blocks of their own, and moved between the two as they grow and
  // shrink: a block handed back to the wrong side, or sized wrongly, corrupts or faults.
  constexpr size_t kEdge = platform::kLargeArrayBytes / sizeof(uint32_t);
  struct Case {
    const char* name;
    size_t first;   // words made at once
    size_t grown;   // then grown to, a word at a time
    size_t shrunk;  // then cut to and shrunk to fit
  };
  const Case cases[] = {
      {"small throughout", 100, 1000, 10},
      {"below to above the edge", kEdge - 1, kEdge + 1, kEdge - 1},
      {"from the edge up", kEdge, 3 * kEdge, kEdge},
      {"large to small", 4 * kEdge + 3, 4 * kEdge + 5, 17},
      {"heap to a block of its own by growth", 1, 2 * kEdge + 9, 2 * kEdge},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LargeWords words(c.first);
    for (size_t i = 0; i < c.first; ++i) words[i] = static_cast<uint32_t>(i * 7 + 1);
    for (size_t i = c.first; i < c.grown; ++i) words.push_back(static_cast<uint32_t>(i * 7 + 1));
    ExpectCounting(words, c.grown);
    const LargeWords copy(words);
    ExpectCounting(copy, c.grown);
    words.resize(c.shrunk);
    words.shrink_to_fit();
    ExpectCounting(words, c.shrunk);
    ExpectCounting(copy, c.grown);
  }
  // Words value-initialised on the large side too.
  const LargeWords zeroed(3 * kEdge);
  size_t nonZero = 0;
  for (const uint32_t word : zeroed) nonZero += word != 0 ? 1 : 0;
  EXPECT_EQ(nonZero, 0u);
}

}  // namespace
