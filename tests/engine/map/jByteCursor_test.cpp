/*
 * Checks jByteCursor over fixed byte arrays. Four bytes read as a little-endian word. Once a read
 * runs short, the cursor consumes nothing, keeps its offset and refuses every later read, even
 * ones that would fit. SkipBlock reads a four-byte length and skips that many bytes, returning 0
 * for an empty or truncated block.
 */
#include "engine/map/jByteCursor.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

TEST(ByteCursor, AShortReadTakesNothingAndStaysFailed) {
  const uint8_t data[] = {0x78, 0x56, 0x34, 0x12, 0xAA, 0xBB};
  jByteCursor cursor(data, sizeof(data));
  uint32_t word = 0;
  ASSERT_TRUE(cursor.ReadU32(&word));
  EXPECT_EQ(word, 0x12345678u);
  EXPECT_FALSE(cursor.ReadU32(&word));
  EXPECT_EQ(word, 0x12345678u);
  EXPECT_EQ(cursor.Offset(), 4u);
  EXPECT_FALSE(cursor.Ok());
  uint8_t byte = 0;
  EXPECT_FALSE(cursor.ReadU8(&byte));  // two bytes remain, but the cursor has failed
  EXPECT_EQ(cursor.Take(0), nullptr);
}

TEST(ByteCursor, SkipBlockSkipsALengthPrefixedBlockOrNothing) {
  // Traced: length 2 plus bytes 9,9 ends at offset 6. Length 0 ends at offset 10. Length 5 with
  // one byte left fails and leaves the offset at 10.
  const uint8_t data[] = {2, 0, 0, 0, 9, 9, 0, 0, 0, 0, 5, 0, 0, 0, 1};
  jByteCursor cursor(data, sizeof(data));
  EXPECT_EQ(cursor.SkipBlock(), 2u);
  EXPECT_EQ(cursor.Offset(), 6u);
  EXPECT_EQ(cursor.SkipBlock(), 0u);  // an empty block
  EXPECT_TRUE(cursor.Ok());
  EXPECT_EQ(cursor.SkipBlock(), 0u);  // 5 bytes announced, 1 there
  EXPECT_FALSE(cursor.Ok());
  EXPECT_EQ(cursor.Offset(), 10u);
}

}  // namespace
