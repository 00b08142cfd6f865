/*
 * Tests a small array of fixed-size elements whose count and capacity stay within 16 bits. A fixed
 * array takes exactly its starting size. A growable one grows on Append and SetAt, and the
 * elements that SetAt skips over read as zero. When the heap refuses a new block, an Append fails
 * but the elements already held stay intact.
 */
#include "relief3d/SmallArray.h"

#include <gtest/gtest.h>

#include "relief3d/Heap.h"

namespace relief3d {
namespace {

TEST(SmallArray, FixedModeHoldsExactlyItsSize) {
  SmallArray a(4, 4000, false);
  for (uint32_t i = 0; i < 4000; ++i) {
    ASSERT_NE(a.Append(&i), nullptr) << i;
  }
  const uint32_t more = 4000;
  EXPECT_EQ(a.Append(&more), nullptr);
  EXPECT_EQ(a.Count(), 4000);
  uint16_t last = 0;
  EXPECT_EQ(*static_cast<uint32_t*>(a.Last(&last)), 3999u);
  EXPECT_EQ(last, 3999);
  EXPECT_EQ(a.SetAt(4000, nullptr), nullptr);
}

TEST(SmallArray, SetAtGrowsUpTo32766AndZeroFills) {
  SmallArray a(2, 10, true);
  EXPECT_EQ(a.SetAt(32767, nullptr), nullptr);
  EXPECT_EQ(a.Count(), 0);
  const uint16_t value = 7;
  auto* at = static_cast<uint16_t*>(a.SetAt(32766, &value));
  ASSERT_NE(at, nullptr);
  EXPECT_EQ(*at, 7);
  EXPECT_EQ(a.Count(), 32767);
  // SetAt grew the capacity to the index asked for plus the step of 10: 32766 + 10 = 32776.
  EXPECT_EQ(a.Capacity(), 32766u + 10u);
  EXPECT_EQ(*static_cast<uint16_t*>(a.Get(12345)), 0);
  EXPECT_EQ(a.Get(32767), nullptr);
}

TEST(SmallArray, GrowableAppendsByStepsAndSurvivesHeapFailure) {
  SmallArray a(8, 3, true);
  EXPECT_EQ(a.Last(), nullptr);
  for (uint64_t i = 0; i < 7; ++i) ASSERT_NE(a.Append(&i), nullptr);
  // With a step of 3, seven appends grow the capacity from 3 to 6 to 9.
  EXPECT_EQ(a.Capacity(), 9u);
  {
    HeapFailureGuard fail([](size_t) { return true; });
    uint64_t i = 7;
    EXPECT_NE(a.Append(&i), nullptr);  // room left
    EXPECT_NE(a.Append(&i), nullptr);
    // The count has reached the capacity of 9, so the tenth element needs a block that the failing
    // heap refuses.
    EXPECT_EQ(a.Append(&i), nullptr);  // needs a new block
  }
  EXPECT_EQ(a.Count(), 9);
  uint16_t count = 0;
  EXPECT_EQ(static_cast<uint64_t*>(a.Data(&count))[6], 6u);
  EXPECT_EQ(count, 9);
  // 16-bit sizes: growth stops at 65535 elements instead of wrapping to a small block.
  SmallArray big(1, 40000, true);
  ASSERT_NE(big.SetAt(30000, nullptr), nullptr);
  // 30000 plus the step of 40000 would be 70000, which does not fit in 16 bits, so the capacity is
  // capped at 65535.
  EXPECT_EQ(big.Capacity(), 65535u);
  EXPECT_NE(big.Get(30000), nullptr);
}

}  // namespace
}  // namespace relief3d
