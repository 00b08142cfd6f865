/*
 * Checks the bitmap writer against files read back byte by byte. A canvas or raw packed rows go
 * into a CDibImage, and SaveBmp writes them to a temporary folder. The test then decodes header
 * fields, colour table or masks, and pixel rows with its own little-endian and bit-packing
 * helpers. 16-bit canvas pixels are expected in the file as RGB 5-5-5 under bitfield masks, with
 * rows bottom-up and padded with zeros to four bytes. Other tests cover DibColorCount and
 * DibRowBytes, refusals of bad input, and SaveBmp's zero result when a path cannot be written.
 */
#include "engine/graphics/DibImage.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/graphics/graphics.h"
#include "platform/files/File.h"
#include "tests/engine/graphics/CanvasTestKit.h"
#include "tests/support/images/CanvasProbe.h"
#include "tests/support/program/TempFolder.h"

namespace {

using canvastest::CanvasPtr;

// Reads four bytes as a little-endian value. The loop starts at the highest byte, so bytes 01 02
// 03 04 give 0x04030201.
uint32_t U32At(const std::string& bytes, size_t offset) {
  uint32_t v = 0;
  for (int i = 3; i >= 0; --i) v = v << 8 | static_cast<uint8_t>(bytes[offset + i]);
  return v;
}

// Little-endian 16-bit read, the form every two-byte header field of the file uses.
uint16_t U16At(const std::string& bytes, size_t offset) {
  return static_cast<uint16_t>(static_cast<uint8_t>(bytes[offset]) |
                               static_cast<uint8_t>(bytes[offset + 1]) << 8);
}

// A pixel that differs in every channel from its neighbours, so a row or column slip shows.
uint16_t Pattern565(int32_t x, int32_t y) {
  // Red takes 5 bits from x*7+y, green takes 6 bits from x+y*3, and blue takes 5 bits from x^y. At
  // (1,0) that is red 7, green 1, blue 1.
  return static_cast<uint16_t>(((x * 7 + y) & 0x1F) << 11 | ((x + y * 3) & 0x3F) << 5 |
                               ((x ^ y) & 0x1F));
}

// Keeps red and blue and drops the lowest of green's six bits, which is why 0x0020 becomes 0 and
// 0x07E0 becomes 0x03E0.
uint16_t To555(uint16_t p) {
  return static_cast<uint16_t>((p >> 11) << 10 | ((p >> 6) & 0x1F) << 5 | (p & 0x1F));
}

TEST(DibImage, ColourCountAndRowBytes) {
  struct Case {
    uint16_t bits;
    uint32_t colors;
  };
  const Case cases[] = {{1, 2}, {2, 4}, {4, 16}, {8, 256}, {16, 3}, {32, 3}, {24, 0}, {0, 0}};
  for (const Case& c : cases) EXPECT_EQ(DibColorCount(c.bits), c.colors) << c.bits;
  // 16-bit rows round up to a multiple of four bytes. 241 pixels take 482 bytes, padded to 484,
  // and 3 pixels take 6, padded to 8.
  EXPECT_EQ(DibRowBytes(16, 241), 484u);
  EXPECT_EQ(DibRowBytes(16, 240), 480u);
  EXPECT_EQ(DibRowBytes(16, 1), 4u);
  EXPECT_EQ(DibRowBytes(16, 2), 4u);
  EXPECT_EQ(DibRowBytes(16, 3), 8u);
}

TEST(DibImage, SavesA241By321CanvasByteExact) {
  CanvasPtr canvas(CreateDibCanvas(nullptr, 241, 321));
  ASSERT_NE(canvas, nullptr);
  // The canvas row holds one pixel more than the width, so column 241 exists in memory but not in
  // the image.
  ASSERT_EQ(canvas->stride, 242);
  for (int32_t y = 0; y < 321; ++y) {
    for (int32_t x = 0; x < 242; ++x) CanvasRow(canvas.get(), y)[x] = Pattern565(x, y);
    CanvasRow(canvas.get(), y)[241] = 0xFFFF;  // the padding column must not reach the file
  }
  CDibImage image;
  ASSERT_TRUE(image.CreateFromCanvas(canvas.get()));
  testsupport::TempFolder folder;
  const std::u16string path = folder.File(u"shot.bmp");
  ASSERT_EQ(image.SaveBmp(path.c_str()), 1);

  std::string file;
  ASSERT_TRUE(platform::ReadWholeFile(path, file));
  // 241 pixels of two bytes make 482, rounded up to 484.
  const uint32_t rowBytes = 484;
  const uint32_t imageSize = rowBytes * 321;
  // 66 bytes precede the pixels: a 14-byte file header, a 40-byte info header and three 4-byte
  // channel masks.
  ASSERT_EQ(file.size(), 66u + imageSize);
  struct Field {
    const char* name;
    size_t offset;
    int size;
    uint32_t value;
  };
  // Compression 3 marks the bitfield layout whose masks follow the info header. A positive height
  // means the rows are stored bottom-up.
  const Field fields[] = {
      {"magic", 0, 2, 0x4D42},        {"file size", 2, 4, 66 + imageSize},
      {"reserved 1", 6, 2, 0},        {"reserved 2", 8, 2, 0},
      {"pixel offset", 10, 4, 66},    {"header size", 14, 4, 40},
      {"width", 18, 4, 241},          {"height (bottom-up)", 22, 4, 321},
      {"planes", 26, 2, 1},           {"bit count", 28, 2, 16},
      {"compression", 30, 4, 3},      {"image size", 34, 4, imageSize},
      {"x resolution", 38, 4, 0},     {"y resolution", 42, 4, 0},
      {"colours used", 46, 4, 0},     {"colours important", 50, 4, 0},
      {"red mask", 54, 4, 0x7C00},    {"green mask", 58, 4, 0x03E0},
      {"blue mask", 62, 4, 0x001F},
  };
  for (const Field& f : fields) {
    const uint32_t value = f.size == 2 ? U16At(file, f.offset) : U32At(file, f.offset);
    EXPECT_EQ(value, f.value) << f.name;
  }
  EXPECT_EQ(file.substr(0, 2), "BM");
  for (uint32_t row = 0; row < 321; ++row) {
    const size_t base = 66 + size_t{row} * rowBytes;
    const int32_t y = 320 - static_cast<int32_t>(row);  // bottom row first
    for (int32_t x = 0; x < 241; ++x) {
      ASSERT_EQ(U16At(file, base + 2 * x), To555(Pattern565(x, y))) << "x " << x << " row " << row;
    }
    // Bytes 482 and 483 are the row's padding and must be zero, not the 0xFFFF written to the
    // spare column.
    ASSERT_EQ(U16At(file, base + 482), 0) << "row padding of row " << row;
  }
}

TEST(DibImage, ConvertsRgb565ChannelsToRgb555) {
  CanvasPtr canvas(CreateDibCanvas(nullptr, 4, 1));
  ASSERT_NE(canvas, nullptr);
  const uint16_t in[4] = {0xFFFF, 0xF800, 0x07E0, 0x0020};  // white, red, green, lowest green bit
  // Each 565 value is mapped by To555's rule. The lowest green bit alone has no 555 counterpart
  // and is lost.
  const uint16_t out[4] = {0x7FFF, 0x7C00, 0x03E0, 0x0000};
  std::memcpy(canvas->pixels, in, sizeof(in));
  CDibImage image;
  ASSERT_TRUE(image.CreateFromCanvas(canvas.get()));
  EXPECT_EQ(image.Header().width, 4);
  EXPECT_EQ(image.Header().height, 1);
  // The three colours here are the three channel masks, as DibColorCount(16) gives.
  EXPECT_EQ(image.ColorCount(), 3u);
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(image.Bits()[2 * i] | image.Bits()[2 * i + 1] << 8, out[i]) << i;
  }
}

TEST(DibImage, RefusesWhatIsNotA16BitBitmap) {
  CDibImage image;
  EXPECT_FALSE(image.CreateFromBitmap(nullptr));
  SurfaceBitmap fake;  // never created: no tag
  EXPECT_FALSE(image.CreateFromBitmap(&fake));
  SurfaceBitmap* bitmap = CreateSurfaceBitmap(4, 4, 4, 4, 0xF800, 0x07E0, 0x001F);
  ASSERT_NE(bitmap, nullptr);
  ASSERT_TRUE(image.CreateFromBitmap(bitmap));
  // Changing the depth of a bitmap that was accepted makes it refused, and the refusal also clears
  // what the earlier success built.
  bitmap->bitCount = 32;
  EXPECT_FALSE(image.CreateFromBitmap(bitmap));
  EXPECT_FALSE(image.HasImage());  // a failed conversion leaves the image reset
  EXPECT_EQ(image.Header().width, 0);
  DestroySurfaceBitmap(bitmap);
  EXPECT_FALSE(image.CreateFromCanvas(nullptr));
}

TEST(DibImage, FailedWritesReturnZero) {
  testsupport::TempFolder folder;
  CanvasPtr canvas(CreateDibCanvas(nullptr, 8, 8));
  ASSERT_NE(canvas, nullptr);
  CDibImage image;
  // No image yet: nothing worth a file.
  EXPECT_EQ(image.SaveBmp(folder.File(u"empty.bmp").c_str()), 0);
  EXPECT_FALSE(platform::FileExists(folder.File(u"empty.bmp")));
  ASSERT_TRUE(image.CreateFromCanvas(canvas.get()));
  // Even with an image present, a null or empty path yields 0.
  EXPECT_EQ(image.SaveBmp(nullptr), 0);
  EXPECT_EQ(image.SaveBmp(u""), 0);
  // A folder that does not exist.
  const std::u16string missing = folder.File(u"no such folder/shot.bmp");
  EXPECT_EQ(image.SaveBmp(missing.c_str()), 0);
  EXPECT_FALSE(platform::FileExists(missing));
  // A folder in place of the file: the rename fails, the folder stays.
  const std::u16string taken = folder.File(u"taken");
  ASSERT_TRUE(platform::CreateFolders(taken));
  EXPECT_EQ(image.SaveBmp(taken.c_str()), 0);
  EXPECT_TRUE(platform::IsDirectory(taken));
  // Replacing an existing file works and leaves the whole new file.
  const std::u16string shot = folder.File(u"shot.bmp");
  ASSERT_TRUE(platform::WriteFileAtomically(shot, "old"));
  EXPECT_EQ(image.SaveBmp(shot.c_str()), 1);
  // The replaced file holds 66 header bytes plus 8 rows of 16 bytes; 8 pixels of two bytes need no
  // padding.
  EXPECT_EQ(platform::FileSize(shot), 66 + 16 * 8);
}

}  // namespace

namespace {

// One pixel of a packed row as the file format lays it out (most significant bits first below
// 8 bits, little-endian words above).
uint32_t PixelAt(const uint8_t* row, uint16_t bits, int32_t x) {
  if (bits < 8) {
    const uint32_t bit = static_cast<uint32_t>(x) * bits;
    // Below 8 bits, pixels pack from the high end of a byte. At 2 bits, pixel 5 starts at bit 10,
    // so it sits in byte 1 shifted right by 8-2-2 = 4.
    return (row[bit / 8] >> (8 - bits - bit % 8)) & ((1u << bits) - 1);
  }
  uint32_t v = 0;
  // From 8 bits up, each pixel is bits/8 bytes, lowest byte first, so the loop shifts in the
  // highest byte first.
  for (int i = bits / 8 - 1; i >= 0; --i) v = v << 8 | row[x * (bits / 8) + i];
  return v;
}

void PutPixel(uint8_t* row, uint16_t bits, int32_t x, uint32_t value) {
  if (bits < 8) {
    const uint32_t bit = static_cast<uint32_t>(x) * bits;
    const uint32_t shift = 8 - bits - bit % 8;
    // Clears the pixel's field before OR-ing the value in, so the 0xA5 fill around it survives.
    // The value must already fit in the given number of bits.
    row[bit / 8] = static_cast<uint8_t>((row[bit / 8] & ~(((1u << bits) - 1) << shift)) |
                                        value << shift);
    return;
  }
  // Writes the value lowest byte first, the reverse of PixelAt's read.
  for (int i = 0; i < bits / 8; ++i) row[x * (bits / 8) + i] = static_cast<uint8_t>(value >> 8 * i);
}

// Every depth, with and without a palette of its own: the file read back by hand holds the
// header, the colour table and every pixel where the format puts them.
TEST(DibImage, EveryDepthRoundTripsThroughABmpFile) {
  testsupport::TempFolder folder;
  constexpr int32_t kWidth = 13;  // no depth fills its rows to 4 bytes exactly
  constexpr int32_t kHeight = 5;
  for (const uint16_t bits : {1, 2, 4, 8, 16, 32}) {
    for (const bool ownPalette : {true, false}) {
      if (bits > 8 && !ownPalette) continue;
      SCOPED_TRACE(std::to_string(bits) + (ownPalette ? " bits, own palette" : " bits, default"));
      // At 32 bits the top byte stays zero, leaving 24 bits of colour. Shifting 1u by 32 is
      // undefined in C++, so that depth gets its own mask.
      const uint32_t valueMask = bits == 32 ? 0x00FFFFFFu : (1u << bits) - 1;
      // Three spare bytes per row, filled with 0xA5, show up if the writer copies slack instead of
      // zero padding. At 4 bits, 13 pixels need 7 bytes, so these rows are 10 bytes.
      const size_t rowBytes = (bits * kWidth + 7) / 8 + 3;  // rows with slack, as a stride has
      std::vector<uint8_t> pixels(rowBytes * kHeight, 0xA5);
      for (int32_t y = 0; y < kHeight; ++y) {
        for (int32_t x = 0; x < kWidth; ++x) {
          const auto value = static_cast<uint32_t>(x * 37 + y * 11) & valueMask;
          PutPixel(&pixels[y * rowBytes], bits, x, value);
        }
      }
      std::vector<uint32_t> palette;
      // 300 entries is more than any depth uses, so only the first DibColorCount(bits) entries can
      // reach the file.
      for (uint32_t i = 0; i < 300; ++i) palette.push_back(0x123456u * (i + 1) & 0x00FFFFFFu);
      DibPixels source;
      source.width = kWidth;
      source.height = kHeight;
      source.bitCount = bits;
      source.bits = pixels.data();
      source.rowBytes = rowBytes;
      if (ownPalette && bits <= 8) {
        source.palette = palette.data();
        source.paletteCount = static_cast<uint32_t>(palette.size());
      }
      CDibImage image;
      ASSERT_TRUE(image.CreateFromPixels(source));
      const std::u16string path = folder.File(u"depth.bmp");
      ASSERT_EQ(image.SaveBmp(path.c_str()), 1);
      const std::string file = testsupport::ReadFileText(path);

      const uint32_t colors = DibColorCount(bits);
      // The colour table or masks sit right after the 54 header bytes, four bytes each. 8 bits
      // gives 54 + 4*256 = 1078, and 1 bit gives 62.
      const uint32_t offset = 54 + 4 * colors;
      const uint32_t fileRow = DibRowBytes(bits, kWidth);
      ASSERT_EQ(file.size(), offset + fileRow * kHeight);
      EXPECT_EQ(U16At(file, 0), 0x4D42);
      EXPECT_EQ(U32At(file, 2), file.size());
      EXPECT_EQ(U32At(file, 10), offset);
      EXPECT_EQ(U32At(file, 18), static_cast<uint32_t>(kWidth));
      EXPECT_EQ(U32At(file, 22), static_cast<uint32_t>(kHeight));
      EXPECT_EQ(U16At(file, 28), bits);
      // Depths of 16 and 32 bits use the bitfield masks; palette depths are uncompressed.
      EXPECT_EQ(U32At(file, 30), bits >= 16 ? 3u : 0u);
      EXPECT_EQ(U32At(file, 34), fileRow * kHeight);
      for (uint32_t i = 0; i < colors; ++i) {
        uint32_t expected = 0;
        const uint32_t masks16[] = {0x7C00, 0x03E0, 0x001F};
        const uint32_t masks32[] = {0xFF0000, 0x00FF00, 0x0000FF};
        if (bits == 16) expected = masks16[i];
        if (bits == 32) expected = masks32[i];
        if (bits <= 8) expected = ownPalette ? palette[i] : DibDefaultPalette()[i];
        ASSERT_EQ(U32At(file, 54 + 4 * i), expected) << "colour " << i;
      }
      const auto* data = reinterpret_cast<const uint8_t*>(file.data()) + offset;
      for (int32_t y = 0; y < kHeight; ++y) {
        // File row 0 holds source row kHeight-1, so with 5 rows, source row 0 is file row 4.
        const uint8_t* fileRowBytes = data + fileRow * (kHeight - 1 - y);  // bottom row first
        for (int32_t x = 0; x < kWidth; ++x) {
          ASSERT_EQ(PixelAt(fileRowBytes, bits, x), PixelAt(&pixels[y * rowBytes], bits, x))
              << x << "," << y;
        }
        // Past the last pixel the row is zero padding, not the source's slack.
        const uint32_t usedBits = bits * kWidth;
        for (uint32_t bit = usedBits; bit < fileRow * 8; ++bit) {
          // Bits inside a byte count from the most significant, matching PixelAt's packing below 8
          // bits.
          ASSERT_EQ((fileRowBytes[bit / 8] >> (7 - bit % 8)) & 1, 0) << "padding bit " << bit;
        }
      }
    }
  }
}

TEST(DibImage, DefaultPaletteStartsBlackAndWhiteAndPixelsNeedAKnownDepth) {
  EXPECT_EQ(DibDefaultPalette()[0], 0x000000u);
  EXPECT_EQ(DibDefaultPalette()[1], 0xFFFFFFu);
  EXPECT_EQ(DibDefaultPalette()[255], 0xEEEEEEu);
  const uint8_t bytes[16] = {};
  CDibImage image;
  for (const uint16_t bits : {0, 3, 24, 64}) {
    // The braces fill width, height, depth, pixels, row bytes, palette and palette count. None of
    // these depths is accepted.
    EXPECT_FALSE(image.CreateFromPixels({2, 2, bits, bytes, 8, nullptr, 0})) << bits;
  }
  EXPECT_FALSE(image.CreateFromPixels({2, 2, 8, nullptr, 8, nullptr, 0}));
  // Nine 8-bit pixels need nine bytes, more than the 8 given per row.
  EXPECT_FALSE(image.CreateFromPixels({9, 2, 8, bytes, 8, nullptr, 0}));  // rows too short
  EXPECT_FALSE(image.CreateFromPixels({0, 2, 8, bytes, 8, nullptr, 0}));
  EXPECT_FALSE(image.HasImage());
  // Two 8-bit pixels fit in an 8-byte row, and 2 rows of 8 bytes fit the 16 bytes.
  EXPECT_TRUE(image.CreateFromPixels({2, 2, 8, bytes, 8, nullptr, 0}));
}

}  // namespace
