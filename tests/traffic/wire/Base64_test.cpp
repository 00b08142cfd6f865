/*
 * Tests Base64DigitValue's mapping and DecodeBase64 through a case table, null-argument calls and
 * a seeded random run. The table covers padding, whitespace, NUL bytes, buffers too small and
 * null-buffer size queries. DecodeBase64 takes the room in *size and always reports the decoded
 * size back through it. It returns 1 only when the whole text fit.
 */
#include "traffic/wire/Base64.h"

#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <string>
#include <vector>

namespace traffic {
namespace {

TEST(Base64Test, DigitValues) {
  EXPECT_EQ(Base64DigitValue('A'), 0);
  EXPECT_EQ(Base64DigitValue('Z'), 25);
  EXPECT_EQ(Base64DigitValue('a'), 26);
  EXPECT_EQ(Base64DigitValue('z'), 51);
  EXPECT_EQ(Base64DigitValue('0'), 52);
  EXPECT_EQ(Base64DigitValue('9'), 61);
  EXPECT_EQ(Base64DigitValue('+'), 62);
  EXPECT_EQ(Base64DigitValue('/'), 63);
  // Padding, whitespace, NUL, '-' and bytes above 0x7F (negative as char) are not digits.
  for (const int c : {int('='), int(' '), int('\n'), 0, int('-'), 0x80, 0xC3, 0xFF}) {
    EXPECT_EQ(Base64DigitValue(static_cast<char>(c)), -1) << c;
  }
}

// room is what *size holds on entry. size is what it must hold after the call, and stored is the
// prefix the buffer must receive.
struct DecodeCase {
  const char* name;
  std::string text;
  size_t length;      // characters to read
  bool withBuffer;
  size_t room;
  int result;
  size_t size;        // out
  std::vector<uint8_t> stored;
};

TEST(Base64Test, DecodeCases) {
  // Worked example: "room runs out at the second group" fits the first group's 3 bytes in a room
  // of 4. The second group would need 6, so the result is 0, size reports 6, and only the first 3
  // bytes are written.
  const std::vector<DecodeCase> cases = {
      {"three bytes", "QUJD", 4, true, 8, 1, 3, {0x41, 0x42, 0x43}},
      {"one pad", "QUI=", 4, true, 8, 1, 2, {0x41, 0x42}},
      {"two pads", "QQ==", 4, true, 8, 1, 1, {0x41}},
      {"spaces and line breaks", "QU\r\nJ D\nQUJD", 13, true, 8, 1, 6,
       {0x41, 0x42, 0x43, 0x41, 0x42, 0x43}},
      {"exact room", "QUJD", 4, true, 3, 1, 3, {0x41, 0x42, 0x43}},
      {"room for 2", "QUJD", 4, true, 2, 0, 3, {}},
      {"room runs out at the second group", "QUJDQUJD", 8, true, 4, 0, 6, {0x41, 0x42, 0x43}},
      {"size query", "QUJDQQ==", 8, false, 0, 0, 4, {}},
      {"NUL at a group start ends the text", std::string("QUJD\0QUJD", 9), 9, true, 8, 1, 3,
       {0x41, 0x42, 0x43}},
      {"NUL inside a group is skipped", std::string("QU\0JD", 5), 5, true, 8, 1, 3,
       {0x41, 0x42, 0x43}},
      {"length stops early", "QUJDQUJD", 4, true, 8, 1, 3, {0x41, 0x42, 0x43}},
      {"a lone digit yields nothing", "QUJDQ", 5, true, 8, 1, 3, {0x41, 0x42, 0x43}},
      {"empty", "", 0, true, 8, 1, 0, {}},
  };
  for (const DecodeCase& c : cases) {
    SCOPED_TRACE(c.name);
    // The 0xEE sentinel bytes show any write past the expected prefix, even when the room given is
    // smaller than this 8-byte buffer.
    std::vector<uint8_t> buffer(8, 0xEE);
    size_t size = c.room;
    EXPECT_EQ(DecodeBase64(c.text.data(), c.length, c.withBuffer ? buffer.data() : nullptr, &size),
              c.result);
    EXPECT_EQ(size, c.size);
    if (c.withBuffer) {
      EXPECT_EQ(std::vector<uint8_t>(buffer.begin(), buffer.begin() + c.stored.size()), c.stored);
      for (size_t i = c.stored.size(); i < buffer.size(); ++i) EXPECT_EQ(buffer[i], 0xEE) << i;
    }
  }
}

// A null text or null size pointer returns 0. With a null text, *size keeps its value.
TEST(Base64Test, NullTextOrSizeLeavesSizeAlone) {
  uint8_t buffer[4];
  size_t size = 4;
  EXPECT_EQ(DecodeBase64(nullptr, 4, buffer, &size), 0);
  EXPECT_EQ(size, 4u);
  EXPECT_EQ(DecodeBase64("QUJD", 4, buffer, nullptr), 0);
}

// Random texts of alphabet and other bytes into exactly sized heap buffers: the sanitizer
// catches any write past the room.
TEST(Base64Test, RandomTextsStayInTheRoom) {
  std::mt19937 random(47);
  const std::string alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/= \n\x80\xff";
  for (int round = 0; round < 2000; ++round) {
    std::string text(random() % 64, ' ');
    for (char& c : text) c = alphabet[random() % alphabet.size()];
    size_t needed = 0;
    DecodeBase64(text.c_str(), text.size(), nullptr, &needed);
    // The room runs from 0 to needed+1, so rounds hit too small, exact and one spare. For example,
    // needed 3 gives a room of 0–4.
    const size_t room = random() % (needed + 2);
    // A room of 0 still gets a one-byte allocation, so the decoder is handed a buffer and must
    // rely on *size alone to stay in bounds.
    auto buffer = std::make_unique<uint8_t[]>(room == 0 ? 1 : room);
    size_t size = room;
    const int result = DecodeBase64(text.c_str(), text.size(), buffer.get(), &size);
    // The size comes back as the needed total whether or not it fit.
    EXPECT_EQ(size, needed);
    EXPECT_EQ(result, room >= needed ? 1 : 0);
  }
}

}  // namespace
}  // namespace traffic
