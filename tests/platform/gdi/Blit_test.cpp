/*
 * Checks the 16-bit blits: an 8-bit palette picture converted to 5-6-5 pixels, a keyed stretch
 * that leaves the magenta frame undrawn, nearest-sample shrinking, and BitBlt clipping against the
 * Dc clip and the source's edges. Targets are first filled with kUntouched, so a pixel the blit
 * never wrote can be told from one it did. Each Dc wraps an OwnedSurface's surface, and SourceOf
 * turns a Dib8 or a Dc into a BlitSource.
 */
#include "platform/gdi/Blit.h"

#include <gtest/gtest.h>

namespace blit_test {

using namespace platform::gdi;

namespace {

// Magenta in 5-6-5 is full red 0xF800 plus full blue 0x001F, with green zero.
constexpr uint16_t kMagenta565 = 0xF81F;
// Background for targets: a pixel still equal to this after a blit was never written.
constexpr uint16_t kUntouched = 0x1234;

// Indexes through the bitmap's stride but writes only x < Width, so any row padding is left alone.
void Fill(OwnedSurface& s, uint16_t pixel) {
  for (int32_t y = 0; y < s.Height(); ++y) {
    for (int32_t x = 0; x < s.Width(); ++x) s.Bitmap()->pixels[y * s.Bitmap()->stride + x] = pixel;
  }
}

// An 8-bit picture: a magenta frame one pixel wide around index 1 (green).
Dib8 FramedDib(int32_t w, int32_t h) {
  Dib8 dib;
  dib.Create(w, h);
  dib.Palette()[0] = PaletteEntry{0xFF, 0x00, 0xFF, 0};  // magenta (blue, green, red)
  dib.Palette()[1] = PaletteEntry{0x00, 0xFF, 0x00, 0xFF};
  for (int32_t y = 0; y < h; ++y) {
    for (int32_t x = 0; x < w; ++x) {
      // Border pixels take palette index 0 (magenta) and the rest index 1 (green), so an 8x8
      // picture has a 6x6 green inside.
      dib.Row(y)[x] = (x == 0 || y == 0 || x == w - 1 || y == h - 1) ? 0 : 1;
    }
  }
  return dib;
}

}  // namespace

TEST(Dib8, RowsArePaddedToFourBytes) {
  Dib8 dib;
  // A 5-pixel 8-bit row rounds up to 8 bytes, and an 8-pixel row is already a multiple of four. A
  // zero width fails and leaves the picture empty.
  EXPECT_TRUE(dib.Create(5, 3));
  EXPECT_EQ(dib.Stride(), 8);
  EXPECT_TRUE(dib.Create(8, 1));
  EXPECT_EQ(dib.Stride(), 8);
  EXPECT_FALSE(dib.Create(0, 3));
  EXPECT_TRUE(dib.IsEmpty());
}

TEST(Blit, KeyedStretchLeavesKeyPixelsUntouchedFromBothSourceDepths) {
  const Dib8 dib = FramedDib(8, 8);
  OwnedSurface src16(8, 8);
  Dc srcDc(src16.Surface());
  // Converting the Dib8 into a 16-bit surface gives a second source of the same picture, so the
  // keyed stretch is checked from both depths.
  BitBlt(srcDc, 0, 0, 8, 8, SourceOf(dib), 0, 0);
  EXPECT_EQ(src16.PixelAt(0, 0), kMagenta565);
  // Palette index 1 (full green) becomes 0x07E0, the whole 6-bit green field.
  EXPECT_EQ(src16.PixelAt(3, 3), 0x07E0);

  for (const BlitSource& source : {SourceOf(dib), SourceOf(srcDc)}) {
    OwnedSurface dst(20, 20);
    Fill(dst, kUntouched);
    Dc dc(dst.Surface());
    // Stretching 8x8 to 16x16 at (2, 2) covers target pixels 2 to 17, each source pixel becoming a
    // 2x2 block.
    ASSERT_TRUE(StretchBltKeyed(dc, 2, 2, 16, 16, source, 0, 0, 8, 8));
    EXPECT_EQ(dst.PixelAt(2, 2), kUntouched);    // the frame is key: not drawn
    EXPECT_EQ(dst.PixelAt(17, 17), kUntouched);
    EXPECT_EQ(dst.PixelAt(10, 10), 0x07E0);
    // Counting over the whole 20x20 also proves that no green lands outside the stretched
    // rectangle.
    int green = 0;
    for (int32_t y = 0; y < 20; ++y) {
      for (int32_t x = 0; x < 20; ++x) green += dst.PixelAt(x, y) == 0x07E0 ? 1 : 0;
    }
    EXPECT_EQ(green, 12 * 12);  // 6 inner source pixels, doubled
    // Unkeyed, the frame arrives.
    StretchBlt(dc, 2, 2, 16, 16, source, 0, 0, 8, 8);
    EXPECT_EQ(dst.PixelAt(2, 2), kMagenta565);
  }
}

// Shrinks a square to about two thirds, e.g. 64 to 43 and 3 to 2. Exactly shrunk * shrunk target
// pixels must be written, none outside the rectangle.
TEST(Blit, TwoThirdsStretchCoversExactlyItsRectangle) {
  struct Case {
    int32_t side;
    int32_t shrunk;
  } cases[] = {{64, 43}, {48, 32}, {30, 20}, {3, 2}};
  for (const Case& c : cases) {
    OwnedSurface src(c.side, c.side);
    // Column x holds its own index, so the sampled columns can be checked.
    for (int32_t y = 0; y < c.side; ++y) {
      // Values start at 1, so every copied pixel is non-zero; the coverage count below relies on
      // this, counting non-zero pixels as written.
      for (int32_t x = 0; x < c.side; ++x) src.Bitmap()->pixels[y * c.side + x] = static_cast<uint16_t>(x + 1);
    }
    Dc srcDc(src.Surface());
    OwnedSurface dst(c.side, c.side);
    Dc dc(dst.Surface());
    ASSERT_TRUE(StretchBlt(dc, 0, 0, c.shrunk, c.shrunk, SourceOf(srcDc), 0, 0, c.side, c.side));
    int covered = 0;
    for (int32_t y = 0; y < c.side; ++y) {
      for (int32_t x = 0; x < c.side; ++x) covered += dst.PixelAt(x, y) != 0 ? 1 : 0;
    }
    EXPECT_EQ(covered, c.shrunk * c.shrunk) << c.side;
    // Nearest centres: the first and last columns come from the source's ends.
    EXPECT_LE(dst.PixelAt(0, 0), 2) << c.side;
    EXPECT_GE(dst.PixelAt(c.shrunk - 1, 0), c.side - 1) << c.side;
    // Sampled columns must strictly increase, so no source column is taken twice in a row.
    for (int32_t x = 1; x < c.shrunk; ++x) EXPECT_GT(dst.PixelAt(x, 0), dst.PixelAt(x - 1, 0));
  }
}

// A 4x4 source drawn at (3, -2) into a target clipped to x < 5 loses rows -2 and -1 above the
// target and columns 5 and 6 to the clip. Only the 2x2 block at x 3..4, y 0..1 is written.
TEST(Blit, BitBltClipsToBothSidesAndConvertsLayouts) {
  OwnedSurface dst(10, 10);
  Fill(dst, kUntouched);
  Dc dc(dst.Surface());
  dc.SetClip(Rect{0, 0, 5, 10});
  // The first mask is red, so red sits in the low bits here. 0x001F is full red, which must arrive
  // as 0xF800 in the target's layout.
  SurfaceBitmap* bgr = CreateSurfaceBitmap(4, 4, 4, 4, 0x001F, 0x07E0, 0xF800);
  for (int i = 0; i < 16; ++i) bgr->pixels[i] = 0x001F;  // red in a blue-first layout
  MemorySurface* srcSurface = CreateMemorySurface();
  SelectSurfaceBitmap(srcSurface, bgr);
  Dc src(srcSurface);
  EXPECT_TRUE(BitBlt(dc, 3, -2, 4, 4, SourceOf(src), 0, 0));
  EXPECT_EQ(dst.PixelAt(3, 0), 0xF800);
  EXPECT_EQ(dst.PixelAt(4, 1), 0xF800);
  EXPECT_EQ(dst.PixelAt(5, 0), kUntouched);  // clipped
  EXPECT_EQ(dst.PixelAt(3, 2), kUntouched);  // past the source's bottom
  // A zero width returns false and draws nothing.
  EXPECT_FALSE(BitBlt(dc, 0, 0, 0, 4, SourceOf(src), 0, 0));
  DestroyMemorySurface(srcSurface);
  DestroySurfaceBitmap(bgr);
}

}  // namespace blit_test
