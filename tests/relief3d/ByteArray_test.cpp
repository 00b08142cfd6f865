/*
 * Checks how ByteArray grows: an append takes a whole grow step, or exactly the appended size when
 * that is larger. A null data pointer appends zeroes. A failed or overflowing append leaves the
 * contents as they were. SetElementSize empties the array and keeps any grow step already set.
 */
#include "relief3d/ByteArray.h"

#include <gtest/gtest.h>

#include <cstring>

#include "relief3d/Heap.h"

namespace relief3d {
namespace {

TEST(ByteArray, GrowsByTheStepOrByWhatIsAppended) {
  // Element size 1 with a grow step of 256: appending one element allocates a whole step.
  ByteArray a(1, 256);
  EXPECT_EQ(a.Get(0), nullptr);
  ASSERT_NE(a.Append(1, nullptr), nullptr);
  EXPECT_EQ(a.Allocated(), 256u);
  ByteArray b(1, 256);
  ASSERT_NE(b.Append(300, nullptr), nullptr);
  // 300 elements is more than one step, so exactly 300 are allocated.
  EXPECT_EQ(b.Allocated(), 300u);
  uint32_t old = 0;
  const char text[] = "abc";
  auto* added = static_cast<char*>(b.Append(3, text, &old));
  ASSERT_NE(added, nullptr);
  EXPECT_EQ(old, 300u);
  EXPECT_EQ(std::memcmp(added, "abc", 3), 0);
  // Appending 3 more needs 303, so the allocation grows by one step, to 556.
  EXPECT_EQ(b.Allocated(), 300u + 256u);
  EXPECT_EQ(b.Get(302), added + 2);
  EXPECT_EQ(b.Get(303), nullptr);
}

TEST(ByteArray, AppendsZeroesWhenGivenNoData) {
  ByteArray a(4, 2);
  const uint32_t value = 0xDEADBEEF;
  a.Append(1, &value);
  auto* zeros = static_cast<uint32_t*>(a.Append(3, nullptr));
  ASSERT_NE(zeros, nullptr);
  EXPECT_EQ(zeros[0] | zeros[1] | zeros[2], 0u);
  uint32_t length = 0, bytes = 0;
  a.Data(&length, &bytes);
  EXPECT_EQ(length, 4u);
  // Four elements of 4 bytes each give 16 bytes.
  EXPECT_EQ(bytes, 16u);
}

TEST(ByteArray, FailuresLeaveTheArrayAsItWas) {
  ByteArray a(1, 16);
  ASSERT_NE(a.Append(5, "hello"), nullptr);
  {
    // Every allocation fails while this guard is in scope.
    HeapFailureGuard fail([](size_t) { return true; });
    EXPECT_EQ(a.Append(100, nullptr), nullptr);
  }
  EXPECT_EQ(a.Length(), 5u);
  EXPECT_EQ(std::memcmp(a.Data(), "hello", 5), 0);
  // Sizes past 32 bits are refused, not wrapped.
  ByteArray wide(16, 1);
  // 16 × 0x10000000 is 2^32 bytes, which is past 32 bits.
  EXPECT_EQ(wide.Append(0x10000000u, nullptr), nullptr);
  EXPECT_EQ(wide.Length(), 0u);
  // 5 + 0xFFFFFFFF elements would wrap a 32-bit count.
  EXPECT_EQ(a.Append(0xFFFFFFFFu, nullptr), nullptr);
  EXPECT_EQ(a.Length(), 5u);
}

TEST(ByteArray, SetElementSizeKeepsAGrowStepAlreadySet) {
  ByteArray a(1, 7);
  a.Append(3, "abc");
  // The array is emptied and its step of 7 is kept, so the 100 is ignored; the fresh array below
  // takes its step of 8.
  a.SetElementSize(2, 100);
  EXPECT_EQ(a.Length(), 0u);
  EXPECT_EQ(a.ElementSize(), 2u);
  a.Append(1, nullptr);
  EXPECT_EQ(a.Allocated(), 7u);
  ByteArray fresh;
  fresh.SetElementSize(2, 8);
  fresh.Append(1, nullptr);
  EXPECT_EQ(fresh.Allocated(), 8u);
  fresh.Resize(2, u"xy");
  EXPECT_EQ(fresh.Length(), 2u);
  EXPECT_EQ(static_cast<char16_t*>(fresh.Get(1))[0], u'y');
}

}  // namespace
}  // namespace relief3d
