/*
 * Tests DecodePackedBlock and jPackedColumn on column blocks built by the mapwriter helpers or
 * spelled out bit by bit with JamBitWriter. A block starts with one encoding byte, followed by its
 * raw, scaled or delta payload. The decoder fills the caller's array with count values, reports
 * how many bytes it used and returns 0, or returns 1 for a block it cannot decode. jPackedColumn
 * opens a block once and then decodes ranges of it in order.
 */
#include "engine/map/update/jPackedBlock.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <string>
#include <vector>

#include "tools/mapwriter/JamFileWriter.h"

namespace packed_block_test {

using mapwriter::JamBitWriter;
using mapwriter::JamEncoding;

// Views a string's bytes as the uint8_t pointer the decoder takes.
const uint8_t* Bytes(const std::string& s) { return reinterpret_cast<const uint8_t*>(s.data()); }

// A scaled block spelled bit by bit: base 100 (13-bit), step 2 (2-bit), width 4, and the fields
// 3, 2, 1 as they lie in the stream, which belong to values 2, 1, 0.
std::string HandScaledBlock() {
  JamBitWriter bits;
  // Base: sign 1, selector 1, magnitude 100 in 13 bits; step: sign 1, selector 0, magnitude 2 in 2
  // bits. Value i is 100 + 2 × its field, giving 102, 104, 106.
  bits.Bits(1, 1).Bits(1, 2).Bits(100, 13);
  bits.Bits(1, 1).Bits(0, 2).Bits(2, 2);
  bits.Bits(4, 5);
  bits.Bits(3, 4).Bits(2, 4).Bits(1, 4);
  // The leading byte 1 is the scaled encoding byte, and the bits follow it.
  return std::string(1, '\x01') + bits.Bytes();
}

TEST(JamPackedBlock, DecodesEachEncoding) {
  struct Case {
    const char* label;
    std::string block;
    std::vector<int32_t> expected;
  };
  JamBitWriter negative13;  // base: sign 0, selector 1, magnitude 4660; step 0; width 0
  // Sign 0 makes the base negative, and with step and width 0 all three values are -4660.
  negative13.Bits(0, 1).Bits(1, 2).Bits(4660, 13).Bits(1, 1).Bits(0, 2).Bits(0, 2).Bits(0, 5);
  // Scaled values are base + step × field, so INT32_MAX + 1 wraps to INT32_MIN. The delta
  // expectations fit each value adding -10 + 5 × its field to the one before: 50, 50 - 10 = 40, 40
  // + 5 = 45, 45 + 0 = 45.
  const Case cases[] = {
      {"raw",
       mapwriter::JamRawBlock({5, -1, INT32_MIN, INT32_MAX}),
       {5, -1, INT32_MIN, INT32_MAX}},
      {"scaled, fields last value first", HandScaledBlock(), {102, 104, 106}},
      {"scaled width 0 repeats the base", mapwriter::JamScaledBlock(7, 5, 0, {}), {7, 7, 7, 7}},
      {"delta width 0 is a progression",
       mapwriter::JamDeltaBlock(3, 9, -10, 0, {}),
       {-10, -7, -4, -1}},
      {"delta with fields", mapwriter::JamDeltaBlock(-10, 5, 50, 2, {0, 3, 2}), {50, 40, 45, 45}},
      {"negative 13-bit base", std::string(1, '\x01') + negative13.Bytes(), {-4660, -4660, -4660}},
      {"scaled sum wraps",
       mapwriter::JamScaledBlock(INT32_MAX, 1, 1, {0, 1}),
       {INT32_MAX, INT32_MIN}},
      {"single delta value", mapwriter::JamDeltaBlock(0, 1, -77, 0, {}), {-77}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    // Filled with 999, so any value the decoder leaves unwritten shows up in the comparison.
    std::vector<int32_t> values(c.expected.size(), 999);
    size_t used = 0;
    ASSERT_EQ(DecodePackedBlock(static_cast<uint32_t>(values.size()), Bytes(c.block),
                                c.block.size(), &used, values.data()),
              0);
    EXPECT_EQ(values, c.expected);
    EXPECT_EQ(used, c.block.size());  // every block above ends in its last, padded byte
  }
}

TEST(JamPackedBlock, BytesUsedCountsTheEncodingByteAndStopsBeforeTrailingBytes) {
  JamBitWriter bits;
  bits.Number(0).Number(1).Bits(0, 5);  // 5 + 5 + 5 bits
  const std::string block = std::string(1, '\x01') + bits.Bytes() + "tail";
  int32_t values[3];
  size_t used = 0;
  ASSERT_EQ(DecodePackedBlock(3, Bytes(block), block.size(), &used, values), 0);
  // 8 bits of encoding byte plus 15 bits of data round up to 3 bytes; the four tail bytes are not
  // counted.
  EXPECT_EQ(used, (8u + 15u + 7u) / 8u);
}

TEST(JamPackedBlock, RejectsBadBlocks) {
  struct Case {
    const char* label;
    std::string block;
    uint32_t count;
  };
  // Width 31 with no fields: 100 values would need 3100 bits that the block lacks.
  std::string scaledHeaderOnly = mapwriter::JamScaledBlock(0, 1, 31, {});
  std::string deltaCut = mapwriter::JamDeltaBlock(1, 1, 1, 8, {1, 2, 3});
  // Dropping the last byte cuts off the final delta field.
  deltaCut.pop_back();
  const Case cases[] = {
      {"empty", "", 1},
      {"encoding 3", std::string(1, '\x03') + std::string(16, '\0'), 2},
      {"encoding 255", std::string(1, '\xFF') + std::string(16, '\0'), 2},
      {"raw with too few values", mapwriter::JamRawBlock({1, 2}), 3},
      {"scaled fields past the block", scaledHeaderOnly, 100},
      {"delta fields cut", deltaCut, 4},
      {"numbers cut", std::string("\x02\xFF", 2), 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    std::vector<int32_t> values(c.count);
    size_t used = 99;
    // Each block must be refused with 1 for the count it is given.
    EXPECT_EQ(DecodePackedBlock(c.count, Bytes(c.block), c.block.size(), &used, values.data()), 1);
  }
}

TEST(JamPackedBlock, ChunksInOrderDecodeAsTheWholeBlock) {
  std::vector<int32_t> values;
  for (int i = 0; i < 40; ++i) values.push_back(i * i - 300);
  for (JamEncoding encoding : {JamEncoding::kRaw, JamEncoding::kScaled, JamEncoding::kDelta}) {
    SCOPED_TRACE(static_cast<int>(encoding));
    const std::string block = mapwriter::JamBlock(values, encoding);
    ASSERT_EQ(static_cast<JamEncoding>(block[0]), encoding);
    jPackedColumn column;
    ASSERT_TRUE(column.Open(40, Bytes(block), block.size()));
    EXPECT_EQ(column.BytesUsed(), block.size());
    std::vector<int32_t> decoded(40);
    // Chunks of 7 starting at 0, 7, …, 35, with the last holding 5 values, must join into the same
    // sequence as the original values.
    for (uint32_t first = 0; first < 40; first += 7) {
      column.Decode(first, std::min<uint32_t>(7, 40 - first), decoded.data() + first);
    }
    EXPECT_EQ(decoded, values);
  }
}

}  // namespace packed_block_test
