/*
 * Tests jBitReader, which takes bits from the low end of each byte in order. It keeps a position,
 * a block length and a separate bound that only the checked reads and ReadNumber respect. Number
 * streams are built with the mapwriter's JamBitWriter.
 */
#include "engine/map/update/jBitReader.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "tools/mapwriter/JamFileWriter.h"

namespace {

using mapwriter::JamBitWriter;

const uint8_t* Bytes(const std::string& s) { return reinterpret_cast<const uint8_t*>(s.data()); }

TEST(JamBitReader, TakesBitsFromTheLowEndOfEachByteInOrder) {
  const uint8_t data[] = {0xB2, 0x01};  // 1011 0010, 0000 0001
  jBitReader reader(data, sizeof(data), 1000);
  EXPECT_EQ(reader.ReadBits(3), 2);  // bits 0..2: 0, 1, 0
  uint32_t field = 0;
  // Worked: bits 3..9, from the lowest up, are 0,1,1,0,1,1,0, so the field is 2+4+16+32 = 54.
  ASSERT_TRUE(reader.ReadField(7, &field));  // bits 3..9: 0 1 1 0 1 | 1 0
  EXPECT_EQ(field, 54u);
  EXPECT_EQ(reader.BitsRead(), 10u);
  EXPECT_EQ(reader.BitsLeft(), 6u);
  // Seven bits are asked with six left; the read fails and sets Failed but leaves the position, so
  // the six can still be read afterwards.
  EXPECT_FALSE(reader.ReadField(7, &field));
  EXPECT_TRUE(reader.Failed());
  EXPECT_EQ(reader.BitsRead(), 10u);  // the failed read took nothing
  ASSERT_TRUE(reader.ReadField(6, &field));
  EXPECT_EQ(field, 0u);
}

TEST(JamBitReader, BitStringFillsEightBitsPerByte) {
  const uint8_t data[] = {0x34, 0xAB};
  jBitReader reader(data, sizeof(data), 1000);
  uint8_t out[2] = {0xEE, 0xEE};
  ASSERT_TRUE(reader.ReadBitString(12, out));
  EXPECT_EQ(out[0], 0x34);
  // The twelfth bit ends in the low nibble of the second byte; the rest of that byte is zeroed,
  // not left as 0xEE.
  EXPECT_EQ(out[1], 0x0B);
  EXPECT_FALSE(reader.ReadBitString(5, out));
}

TEST(JamBitReader, WideFieldsNearTheEndStayInsideTheBlock) {
  // A 32-bit field that starts in the middle of the last five bytes.
  const uint8_t data[] = {0xF0, 0x78, 0x56, 0x34, 0x12, 0x0A};
  jBitReader reader(data, sizeof(data), 1000);
  uint32_t field = 0;
  ASSERT_TRUE(reader.ReadField(12, &field));
  EXPECT_EQ(field, 0x8F0u);
  // The 32-bit field takes the high nibble 7 of 0x78, then 0x56, 0x34 and 0x12, then the low
  // nibble A of 0x0A, lowest first: 0xA1234567.
  ASSERT_TRUE(reader.ReadField(32, &field));
  EXPECT_EQ(field, 0xA1234567u);
  EXPECT_EQ(reader.BitsLeft(), 4u);
  EXPECT_FALSE(reader.ReadField(5, &field));
}

TEST(JamBitReader, CheckedReadsAndNumbersStopAtTheBoundFieldsAtTheEnd) {
  const uint8_t data[] = {0xFF, 0xFF, 0xFF};
  // The third argument is the bound: here 5 bits, although the block holds 24.
  jBitReader reader(data, sizeof(data), 5);
  uint32_t field = 0;
  EXPECT_TRUE(reader.ReadBitsChecked(4, &field));
  EXPECT_FALSE(reader.ReadBitsChecked(2, &field));
  EXPECT_TRUE(reader.ReadField(2, &field));  // a plain field may pass the bound
  EXPECT_EQ(field, 3u);
  int32_t value = 0;
  // ReadNumber starts at bit 6, past the bound of 5, so it fails.
  EXPECT_FALSE(reader.ReadNumber(&value, nullptr));
}

TEST(JamBitReader, NumbersCarrySignSelectorAndMagnitude) {
  struct Case {
    const char* label;
    uint32_t sign;
    uint32_t selector;
    uint32_t magnitude;
    int32_t expected;
    int bits;
  };
  const Case cases[] = {
      {"positive 2-bit", 1, 0, 3, 3, 5},
      {"negative 13-bit", 0, 1, 4660, -4660, 16},
      {"positive 21-bit", 1, 2, 0x1FFFFF, 0x1FFFFF, 24},
      {"negative zero", 0, 0, 0, 0, 5},
      {"32-bit magnitude wraps", 1, 3, 0xFFFFFFFFu, -1, 35},
      {"negative 2^31", 0, 3, 0x80000000u, INT32_MIN, 35},
      {"negative 32-bit wraps", 0, 3, 0xFFFFFFFFu, 1, 35},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    JamBitWriter bits;
    // A number is one sign bit (1 positive, 0 negative), a 2-bit selector, then a magnitude whose
    // width kPackedNumberWidths gives. The used count is the total, 3 plus that width; 32-bit
    // magnitudes wrap as two's complement.
    bits.Bits(c.sign, 1).Bits(c.selector, 2).Bits(c.magnitude, kPackedNumberWidths[c.selector]);
    const std::string stream = bits.Bytes();
    jBitReader reader(Bytes(stream), stream.size(), 1000);
    int32_t value = 12345;
    int used = 0;
    ASSERT_TRUE(reader.ReadNumber(&value, &used));
    EXPECT_EQ(value, c.expected);
    EXPECT_EQ(used, c.bits);
  }
}

}  // namespace
