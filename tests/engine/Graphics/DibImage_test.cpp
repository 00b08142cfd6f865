/*
 * Tests the 16-bit device-independent image: colour counts and padded row sizes, a byte-exact BMP
 * saved from an odd-width canvas, the RGB565 to RGB555 channel conversion, refusal of bitmaps that
 * are not 16-bit, and the zero returns of failed saves. Canvases come from CreateDibCanvas and are
 * filled through CanvasRow or the pixel buffer. They are converted with CreateFromCanvas or
 * CreateFromBitmap, and the saved file is read back with the little-endian helpers below.
 */
#include "engine/Graphics/DibImage.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "engine/Graphics/graphics.h"
#include "platform/File.h"
#include "tests/engine/Graphics/CanvasTestKit.h"
#include "tests/support/CanvasProbe.h"
#include "tests/support/TempFolder.h"

namespace {

using canvastest::CanvasPtr;

// Folds the bytes from the highest offset down, so bytes 01 02 03 04 read as 0x04030201.
uint32_t U32At(const std::string& bytes, size_t offset) {
  uint32_t v = 0;
  for (int i = 3; i >= 0; --i) v = v << 8 | static_cast<uint8_t>(bytes[offset + i]);
  return v;
}

// The byte at offset is the low half, the next one the high half.
uint16_t U16At(const std::string& bytes, size_t offset) {
  return static_cast<uint16_t>(static_cast<uint8_t>(bytes[offset]) |
                               static_cast<uint8_t>(bytes[offset + 1]) << 8);
}

// A pixel that differs in every channel from its neighbours, so a row or column slip shows.
uint16_t Pattern565(int32_t x, int32_t y) {
  // Red takes 5 bits of 7x+y, green 6 bits of x+3y and blue 5 bits of x XOR y; for (1, 2) that
  // gives red 9, green 7, blue 3.
  return static_cast<uint16_t>(((x * 7 + y) & 0x1F) << 11 | ((x + y * 3) & 0x3F) << 5 |
                               ((x ^ y) & 0x1F));
}

// Red and blue keep their 5 bits while green (bits 5-10) loses its lowest bit: 0x07E0 becomes
// 0x03E0.
uint16_t To555(uint16_t p) {
  return static_cast<uint16_t>((p >> 11) << 10 | ((p >> 6) & 0x1F) << 5 | (p & 0x1F));
}

TEST(DibImage, ColourCountAndRowBytes) {
  struct Case {
    uint16_t bits;
    uint32_t colors;
  };
  // 16 and 32 bits count 3, matching the three colour masks the saved file carries after its
  // header; 24 and 0 bits count none.
  const Case cases[] = {{1, 2}, {2, 4}, {4, 16}, {8, 256}, {16, 3}, {32, 3}, {24, 0}, {0, 0}};
  for (const Case& c : cases) EXPECT_EQ(DibColorCount(c.bits), c.colors) << c.bits;
  // Rows are padded to whole 4-byte units: 241 pixels take 482 bytes, rounded up to 484, while 240
  // pixels fill exactly 480.
  EXPECT_EQ(DibRowBytes(16, 241), 484u);
  EXPECT_EQ(DibRowBytes(16, 240), 480u);
  // One or two pixels fit one 4-byte unit; three take 6 bytes, rounded up to 8.
  EXPECT_EQ(DibRowBytes(16, 1), 4u);
  EXPECT_EQ(DibRowBytes(16, 2), 4u);
  EXPECT_EQ(DibRowBytes(16, 3), 8u);
}

TEST(DibImage, SavesA241By321CanvasByteExact) {
  CanvasPtr canvas(CreateDibCanvas(nullptr, 241, 321));
  ASSERT_NE(canvas, nullptr);
  // An odd width of 241 gives a 242-pixel row, so each row has one padding pixel past the image.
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
  // 66 bytes come before the pixels: a 14-byte file header, the 40-byte info header and three
  // 4-byte masks.
  const uint32_t rowBytes = 484;
  const uint32_t imageSize = rowBytes * 321;
  ASSERT_EQ(file.size(), 66u + imageSize);
  struct Field {
    const char* name;
    size_t offset;
    int size;
    uint32_t value;
  };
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
  // Two-byte fields are read as 16 bits, all others as 32.
  for (const Field& f : fields) {
    const uint32_t value = f.size == 2 ? U16At(file, f.offset) : U32At(file, f.offset);
    EXPECT_EQ(value, f.value) << f.name;
  }
  EXPECT_EQ(file.substr(0, 2), "BM");
  for (uint32_t row = 0; row < 321; ++row) {
    const size_t base = 66 + size_t{row} * rowBytes;
    // The file stores rows bottom-up, so file row 0 holds canvas row 320.
    const int32_t y = 320 - static_cast<int32_t>(row);  // bottom row first
    for (int32_t x = 0; x < 241; ++x) {
      ASSERT_EQ(U16At(file, base + 2 * x), To555(Pattern565(x, y))) << "x " << x << " row " << row;
    }
    // Bytes 482 and 483 of each row are padding and must be zero, even though the canvas's padding
    // pixel is 0xFFFF.
    ASSERT_EQ(U16At(file, base + 482), 0) << "row padding of row " << row;
  }
}

TEST(DibImage, ConvertsRgb565ChannelsToRgb555) {
  CanvasPtr canvas(CreateDibCanvas(nullptr, 4, 1));
  ASSERT_NE(canvas, nullptr);
  const uint16_t in[4] = {0xFFFF, 0xF800, 0x07E0, 0x0020};  // white, red, green, lowest green bit
  // 0x0020 holds only green's lowest bit, which the cut from 6 to 5 green bits drops, giving 0.
  const uint16_t out[4] = {0x7FFF, 0x7C00, 0x03E0, 0x0000};
  std::memcpy(canvas->pixels, in, sizeof(in));
  CDibImage image;
  ASSERT_TRUE(image.CreateFromCanvas(canvas.get()));
  EXPECT_EQ(image.Header().width, 4);
  EXPECT_EQ(image.Header().height, 1);
  EXPECT_EQ(image.ColorCount(), 3u);
  for (int i = 0; i < 4; ++i) {
    // The converted bits are read as little-endian byte pairs.
    EXPECT_EQ(image.Bits()[2 * i] | image.Bits()[2 * i + 1] << 8, out[i]) << i;
  }
}

TEST(DibImage, RefusesWhatIsNotA16BitBitmap) {
  CDibImage image;
  EXPECT_FALSE(image.CreateFromBitmap(nullptr));
  SurfaceBitmap fake;  // never created: no tag
  // A default-made bitmap lacks the tag CreateSurfaceBitmap gives, so it is refused like null.
  EXPECT_FALSE(image.CreateFromBitmap(&fake));
  SurfaceBitmap* bitmap = CreateSurfaceBitmap(4, 4, 4, 4, 0xF800, 0x07E0, 0x001F);
  ASSERT_NE(bitmap, nullptr);
  ASSERT_TRUE(image.CreateFromBitmap(bitmap));
  // Changing the bit count after a successful conversion shows that a failed one also clears the
  // earlier image.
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
  // Null and empty paths both fail with 0.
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
  // The three-byte file is replaced whole: 66 header bytes plus 8 rows of 16 bytes, each already a
  // multiple of 4.
  ASSERT_TRUE(platform::WriteFileAtomically(shot, "old"));
  EXPECT_EQ(image.SaveBmp(shot.c_str()), 1);
  EXPECT_EQ(platform::FileSize(shot), 66 + 16 * 8);
}

}  // namespace
