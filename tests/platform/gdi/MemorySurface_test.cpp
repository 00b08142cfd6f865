/*
 * Tests the 16-bit memory surface layer. ConvertPixel16 moves each channel between mask layouts:
 * it narrows by dropping low bits and widens by repeating the top bit. BlitSurfaceBlock copies
 * between surfaces only when the target has a bitmap selected, and clips the block to both
 * bitmaps. Bitmaps and surfaces are created, selected and destroyed explicitly, with the surfaces
 * destroyed before the bitmaps.
 */
#include "platform/gdi/MemorySurface.h"

#include <gtest/gtest.h>

namespace {

// Masks are in red, green, blue order, and kBgr565 puts red in the low bits.
constexpr ChannelMasks16 kRgb565{0xF800, 0x07E0, 0x001F};
constexpr ChannelMasks16 kRgb555{0x7C00, 0x03E0, 0x001F};
constexpr ChannelMasks16 kBgr565{0x001F, 0x07E0, 0xF800};

TEST(MemorySurface, ConvertsBetweenChannelLayouts) {
  struct Case {
    const char* label;
    uint16_t pixel;
    ChannelMasks16 from, to;
    uint16_t result;
  };
  const Case cases[] = {
      {"same layout unchanged", 0x1234, kRgb565, kRgb565, 0x1234},
      {"565 white to 555", 0xFFFF, kRgb565, kRgb555, 0x7FFF},
      {"565 green drops its low bit", 0x07E0, kRgb565, kRgb555, 0x03E0},
      {"565 lowest green bit vanishes", 0x0020, kRgb565, kRgb555, 0x0000},
      {"555 white widens to full 565", 0x7FFF, kRgb555, kRgb565, 0xFFFF},
      {"555 green 0x10 repeats its top bit", 0x0200, kRgb555, kRgb565, 0x0420},
      {"red and blue swap places", 0xF800, kRgb565, kBgr565, 0x001F},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    // For example, 555 green 0x0200 holds the 5-bit value 0x10. Widened by repeating its top bit
    // it becomes 0x21, and 0x21 << 5 = 0x0420.
    EXPECT_EQ(ConvertPixel16(c.pixel, c.from, c.to), c.result);
  }
}

TEST(MemorySurface, BlitClipsToBothBitmaps) {
  SurfaceBitmap* src = CreateSurfaceBitmap(4, 4, 4, 4, 0xF800, 0x07E0, 0x001F);
  SurfaceBitmap* dst = CreateSurfaceBitmap(6, 3, 6, 3, 0xF800, 0x07E0, 0x001F);
  MemorySurface* from = CreateMemorySurface();
  MemorySurface* to = CreateMemorySurface();
  ASSERT_TRUE(src && dst && from && to);
  for (int i = 0; i < 16; ++i) src->pixels[i] = static_cast<uint16_t>(100 + i);
  SelectSurfaceBitmap(from, src);
  EXPECT_FALSE(BlitSurfaceBlock(to, 0, 0, 4, 4, from, 0, 0));  // target has no bitmap
  // Selecting into a surface that has no bitmap yet returns nullptr.
  EXPECT_EQ(SelectSurfaceBitmap(to, dst), nullptr);

  // Negative target offset cuts the source's first column and row; the target's edge cuts
  // the rest.
  EXPECT_TRUE(BlitSurfaceBlock(to, -1, -1, 10, 10, from, 0, 0));
  // Offset (-1, -1) maps target (0, 0) to source (1, 1), i.e. index 1 * 4 + 1 = 5 with the source
  // stride of 4.
  EXPECT_EQ(dst->pixels[0], 100 + 5);  // source (1, 1)
  EXPECT_EQ(dst->pixels[2], 100 + 7);  // source (3, 1)
  EXPECT_EQ(dst->pixels[3], 0);        // beyond the source
  EXPECT_EQ(dst->pixels[2 * 6 + 2], 100 + 15);
  EXPECT_FALSE(BlitSurfaceBlock(to, 6, 0, 2, 2, from, 0, 0));  // wholly outside
  EXPECT_FALSE(BlitSurfaceBlock(to, 0, 0, 0, 2, from, 0, 0));  // empty
  // INT32_MIN plus INT32_MAX ends the block at -1, left of and above the target, so it is refused.
  EXPECT_FALSE(BlitSurfaceBlock(to, INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX, from, 0, 0));

  // A dead bitmap is not selected.
  SurfaceBitmap fake;
  // A bitmap not made by CreateSurfaceBitmap is refused, and dst stays selected.
  EXPECT_EQ(SelectSurfaceBitmap(to, &fake), nullptr);
  EXPECT_EQ(GetSurfaceBitmap(to), dst);

  DestroyMemorySurface(from);
  DestroyMemorySurface(to);
  DestroySurfaceBitmap(src);
  DestroySurfaceBitmap(dst);
  // Width 5 exceeds stride 4 and is refused, as is width 0.
  EXPECT_EQ(CreateSurfaceBitmap(5, 4, 4, 4, 0, 0, 0), nullptr);  // width beyond the stride
  EXPECT_EQ(CreateSurfaceBitmap(0, 4, 4, 4, 0, 0, 0), nullptr);
}

}  // namespace
