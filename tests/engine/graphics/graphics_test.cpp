/*
 * Tests canvas creation and teardown, display pixel-format probing, colour-to-pixel conversion,
 * pixel blending and shading, whole-canvas clear, copy and blit, clip-mask layout, and the link
 * from a device context back to its canvas. Canvases are DIB-backed. A counting surface pair and a
 * heap-failure hook check that a surface made during creation is released whenever creation fails.
 * A guard resets the display pixel format after each test that sets it, because canvases read that
 * shared setting when they are created.
 */
#include "engine/graphics/graphics.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>

#include "engine/core/jAlloc.h"
#include "engine/graphics/drawText.h"
#include "platform/files/File.h"
#include "tests/engine/graphics/CanvasTestKit.h"
#include "tests/support/fakes/HeapFailures.h"
#include "tests/support/images/CanvasProbe.h"
#include "tests/support/builders/FontBuilder.h"
#include "tests/support/program/TempFolder.h"

using testsupport::CountPixels;
using testsupport::FillSurface;
using testsupport::PixelAt;

namespace {

using canvastest::CanvasPtr;
using canvastest::HeapFailureHookWorks;

// Returns a null CanvasPtr when creation fails.
CanvasPtr MakeDibCanvas(int32_t width, int32_t height) {
  return CanvasPtr(CreateDibCanvas(nullptr, width, height));
}

// Restores "the display reports nothing" after a test that sets a format.
struct DisplayFormatGuard {
  ~DisplayFormatGuard() { SetDisplayPixelFormat(nullptr); }
};

// Stride rounds the width up to even, and clipRowBytes is stride/8 rounded up: 242 needs 31 bytes.
// The clip mask has height + 1 rows and the edge lists have four rows per pixel row.
TEST(Canvas, CreationSetsStrideAndDefaults) {
  struct Case {
    const char* label;
    int32_t width, height, stride, clipRowBytes;
  };
  const Case cases[] = {
      {"one pixel", 1, 1, 2, 1},
      {"odd width rounds up", 5, 3, 6, 1},
      {"even width kept", 240, 320, 240, 30},
      {"odd screen width", 241, 321, 242, 31},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    CanvasPtr canvas = MakeDibCanvas(c.width, c.height);
    ASSERT_NE(canvas, nullptr);
    EXPECT_EQ(canvas->tag, kCanvasTag);
    EXPECT_EQ(CanvasGetWidth(canvas.get()), c.width);
    EXPECT_EQ(CanvasGetHeight(canvas.get()), c.height);
    EXPECT_EQ(canvas->stride, c.stride);
    EXPECT_EQ(canvas->edgeRowWidth, c.stride);
    EXPECT_EQ(canvas->edgeRowCount, 4 * c.height);
    EXPECT_EQ(canvas->clipRowBytes, c.clipRowBytes);
    EXPECT_EQ(canvas->clipWidth, c.stride);
    EXPECT_EQ(canvas->clipHeight, c.height);
    EXPECT_EQ(canvas->clipEnabled, 0u);
    for (int32_t i = 0; i < c.clipRowBytes * (c.height + 1); ++i) {
      ASSERT_EQ(canvas->clipMask[i], 0) << "clip byte " << i;
    }
    for (int32_t i = 0; i < c.stride; ++i) ASSERT_EQ(canvas->coverageRow[i], 0);
    EXPECT_EQ(canvas->pathCount, 0);
    EXPECT_EQ(canvas->pathBlock, nullptr);
    EXPECT_EQ(canvas->figureStartX, INT_MAX);
    EXPECT_EQ(canvas->figureStartY, INT_MAX);
    EXPECT_EQ(canvas->figureStartIndex, -1);
    EXPECT_EQ(canvas->penWidth, 8);
    EXPECT_EQ(CanvasGetAntiAlias(canvas.get()), 1);
    EXPECT_EQ(CanvasGetColor(canvas.get()), 0u);
    EXPECT_EQ(canvas->shade, 0);
    EXPECT_EQ(canvas->coordLimit, 0x1FFFFFFF);
    EXPECT_EQ(canvas->dirCos, 256);
    EXPECT_EQ(canvas->dirSin, 0);
    EXPECT_EQ(canvas->font, nullptr);
    EXPECT_EQ(canvas->face, nullptr);

    SurfaceBitmap* bitmap = CanvasGetBitmap(canvas.get());
    ASSERT_TRUE(IsSurfaceBitmap(bitmap));
    EXPECT_EQ(bitmap->width, c.width);  // a screenshot shows the canvas, not its padding
    EXPECT_EQ(bitmap->height, c.height);
    EXPECT_EQ(bitmap->stride, c.stride);
    EXPECT_EQ(bitmap->rows, c.height + 1);  // one spare row below the last
    EXPECT_EQ(bitmap->pixels, canvas->pixels);
    EXPECT_EQ(CanvasFromDC(CanvasGetDC(canvas.get())), canvas.get());
  }
}

// Each call must fail: one lacks a surface create or destroy function, or a side is zero,
// negative, above kMaxCanvasSide or INT32_MAX.
TEST(Canvas, RefusesBadArguments) {
  EXPECT_EQ(CreateCanvas(nullptr, 10, 10, nullptr, DestroyDibSurface), nullptr);
  EXPECT_EQ(CreateCanvas(nullptr, 10, 10, CreateDibSurface, nullptr), nullptr);
  const int32_t sizes[][2] = {{0, 10}, {10, 0}, {-4, 10}, {10, -1}, {kMaxCanvasSide + 1, 1},
                              {1, kMaxCanvasSide + 1}, {INT32_MAX, 2}};
  for (const auto& size : sizes) {
    EXPECT_EQ(CreateDibCanvas(nullptr, size[0], size[1]), nullptr) << size[0] << "x" << size[1];
  }
}

// A surface pair that counts its calls and can be told to fail.
struct SurfaceLog {
  int creates = 0;
  int destroys = 0;
  bool fail = false;
};
SurfaceLog g_surfaceLog;

// Returning 0 reports a surface failure to CreateCanvas.
int CountingCreate(GraphicsCanvas* canvas, int32_t stride, int32_t height) {
  ++g_surfaceLog.creates;
  if (g_surfaceLog.fail) return 0;
  return CreateDibSurface(canvas, stride, height);
}

void CountingDestroy(GraphicsCanvas* canvas) {
  ++g_surfaceLog.destroys;
  DestroyDibSurface(canvas);
}

// A surface that fails to create must not be destroyed. A created one is destroyed exactly once,
// by DestroyCanvas.
TEST(Canvas, SurfaceFailureGivesNullAndDestroyRunsOncePerSurface) {
  g_surfaceLog = {};
  g_surfaceLog.fail = true;
  EXPECT_EQ(CreateCanvas(nullptr, 8, 8, CountingCreate, CountingDestroy), nullptr);
  EXPECT_EQ(g_surfaceLog.creates, 1);
  EXPECT_EQ(g_surfaceLog.destroys, 0);

  g_surfaceLog = {};
  GraphicsCanvas* canvas = CreateCanvas(nullptr, 8, 8, CountingCreate, CountingDestroy);
  ASSERT_NE(canvas, nullptr);
  DestroyCanvas(canvas);
  EXPECT_EQ(g_surfaceLog.destroys, 1);
}

// Fails the failAt-th engine allocation for failAt 1..9 and stops at the first success. Every
// failed attempt must destroy as many surfaces as it created.
TEST(Canvas, OutOfMemoryDuringCreationReleasesTheSurface) {
  testsupport::HeapFailures heapFailures;
  if (!HeapFailureHookWorks()) GTEST_SKIP() << "allocator without a heap-failure hook";
  // Fail the n-th engine allocation for each n until creation succeeds.
  int releasedSurfaces = 0;
  for (int failAt = 1; failAt < 10; ++failAt) {
    SCOPED_TRACE(failAt);
    g_surfaceLog = {};
    int calls = 0;
    // The predicate counts allocation calls, so exactly one allocation per attempt fails.
    heapFailures.Fail([&](uint32_t) { return ++calls == failAt; });
    GraphicsCanvas* canvas = CreateCanvas(nullptr, 8, 8, CountingCreate, CountingDestroy);
    heapFailures.Stop();
    if (canvas) {
      DestroyCanvas(canvas);
      break;
    }
    EXPECT_EQ(g_surfaceLog.destroys, g_surfaceLog.creates);
    releasedSurfaces += g_surfaceLog.destroys;
  }
  EXPECT_GE(releasedSurfaces, 2);  // the edge lists, coverage row and clip mask each failed
}

// An unknown tag makes every call treat the canvas as dead: getters return -1, null or 0, setters
// and DestroyCanvas do nothing. The tag is restored before the checks so the CanvasPtr can still
// destroy the canvas.
TEST(Canvas, CallsOnDeadOrNullCanvasDoNothing) {
  CanvasPtr canvas = MakeDibCanvas(4, 4);
  ASSERT_NE(canvas, nullptr);
  FillSurface(canvas.get(), 0x1234);
  CanvasSetColor(canvas.get(), 0x00FF00);
  canvas->tag = 369;  // no longer a canvas
  GraphicsCanvas* dead = canvas.get();
  EXPECT_EQ(CanvasGetWidth(dead), -1);
  EXPECT_EQ(CanvasGetHeight(dead), -1);
  EXPECT_EQ(CanvasGetDC(dead), nullptr);
  EXPECT_EQ(CanvasGetBitmap(dead), nullptr);
  EXPECT_EQ(CanvasGetColor(dead), 0u);
  EXPECT_EQ(CanvasGetAntiAlias(dead), 0);
  EXPECT_EQ(CanvasFromDC(dead->memoryDC), nullptr);
  EXPECT_EQ(ColorToPixel(dead, 0xFFFFFF), 0);
  CanvasClear(dead, 0xFFFFFF);
  CanvasSetColor(dead, 0x0000FF);
  CanvasSetAntiAlias(dead, 0);
  CanvasSetShade(dead, 7);
  CanvasResetClipMask(dead, 1);
  CanvasEnableClipMask(dead, 1);
  DestroyCanvas(dead);  // ignored: the record stays
  canvas->tag = kCanvasTag;
  EXPECT_EQ(CountPixels(canvas.get(), 0x1234), 16);
  EXPECT_EQ(CanvasGetColor(canvas.get()), 0x00FF00u);
  EXPECT_EQ(CanvasGetAntiAlias(canvas.get()), 1);
  EXPECT_EQ(canvas->shade, 0);
  EXPECT_EQ(canvas->clipMask[0], 0);
  EXPECT_EQ(canvas->clipEnabled, 0u);

  EXPECT_EQ(CanvasGetWidth(nullptr), -1);
  CanvasClear(nullptr, 0);
  CanvasCopy(nullptr, canvas.get());
  CanvasCopy(canvas.get(), nullptr);
  DestroyCanvas(nullptr);
}

// Builds and loads a one-face font file. A canvas given the live font keeps it and selects "Arial"
// at size 14. A record with another tag is refused, leaving no font. The inner scope destroys both
// canvases before the font is freed.
TEST(Canvas, KeepsOnlyALiveFontAndSelectsTheDefaultFace) {
  testsupport::TempFolder folder;
  const std::u16string path = folder.File(u"system.oaf");
  ASSERT_TRUE(platform::WriteFileAtomically(
      path, testsupport::FontBuilder().Add(testsupport::BlockTestFace(u"Arial")).Build().bytes));
  BitmapFont* live = LoadBitmapFont(path.c_str());
  ASSERT_NE(live, nullptr);
  struct FakeFont {
    uint32_t tag;
  };
  FakeFont other{13};
  {
    CanvasPtr withFont(CreateDibCanvas(live, 4, 4));
    CanvasPtr without(CreateDibCanvas(reinterpret_cast<BitmapFont*>(&other), 4, 4));
    ASSERT_NE(withFont, nullptr);
    ASSERT_NE(without, nullptr);
    EXPECT_EQ(withFont->font, live);
    EXPECT_EQ(std::u16string(withFont->requestedFaceName), u"Arial");
    EXPECT_EQ(withFont->textSize, 14.0);
    EXPECT_NE(withFont->face, nullptr);
    EXPECT_EQ(without->font, nullptr);
    EXPECT_EQ(without->requestedFaceName[0], 0);
  }
  FreeBitmapFont(live);
}

// The display masks are taken only for a 16-bit format that reports them; otherwise RGB565 is
// used. A negative shift moves left: redShift -8 lifts red's top five bits (bits 3..7 of the
// colour) to 0xF800, and blueShift 19 drops bits 19..23 to 0x001F.
TEST(PixelFormat, ProbeTakesDisplayMasksOnlyFor16Bits) {
  DisplayFormatGuard guard;
  struct Case {
    const char* label;
    DisplayPixelFormat display;
    uint16_t red, green, blue;
    int redShift, greenShift, blueShift;
  };
  const Case cases[] = {
      {"nothing reported", {0, 0, 0, 0}, 0xF800, 0x07E0, 0x001F, -8, 5, 19},
      {"16-bit RGB555", {16, 0x7C00, 0x03E0, 0x001F}, 0x7C00, 0x03E0, 0x001F, -7, 6, 19},
      {"16-bit without masks", {16, 0, 0, 0}, 0xF800, 0x07E0, 0x001F, -8, 5, 19},
      {"24-bit display", {24, 0xFF, 0xFF, 0xFF}, 0xF800, 0x07E0, 0x001F, -8, 5, 19},
      {"16-bit BGR565", {16, 0x001F, 0x07E0, 0xF800}, 0x001F, 0x07E0, 0xF800, 3, 5, 8},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    SetDisplayPixelFormat(&c.display);
    CanvasPtr canvas = MakeDibCanvas(2, 2);
    ASSERT_NE(canvas, nullptr);
    EXPECT_EQ(canvas->redMask, c.red);
    EXPECT_EQ(canvas->greenMask, c.green);
    EXPECT_EQ(canvas->blueMask, c.blue);
    EXPECT_EQ(canvas->redShift, c.redShift);
    EXPECT_EQ(canvas->greenShift, c.greenShift);
    EXPECT_EQ(canvas->blueShift, c.blueShift);
    EXPECT_EQ(CanvasGetBitmap(canvas.get())->redMask, c.red);
  }
}

// Each channel keeps only its top bits: grey 0x80 becomes 0x8410, and 7, 3 and 7 fall below the
// smallest step of 8, 4 and 8.
TEST(PixelFormat, ColorToPixelDropsLowBits) {
  DisplayFormatGuard guard;
  struct Case {
    const char* label;
    bool rgb555;
    ColorRef color;
    uint16_t pixel;
  };
  const Case cases[] = {
      {"red", false, 0x000000FF, 0xF800},
      {"green", false, 0x0000FF00, 0x07E0},
      {"blue", false, 0x00FF0000, 0x001F},
      {"white", false, 0x00FFFFFF, 0xFFFF},
      {"grey 0x80", false, 0x00808080, 0x8410},
      {"just below a step", false, 0x00070307, 0x0000},
      {"high byte ignored", false, 0xFF000000, 0x0000},
      {"red 555", true, 0x000000FF, 0x7C00},
      {"green 555", true, 0x0000FF00, 0x03E0},
      {"white 555", true, 0x00FFFFFF, 0x7FFF},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    const DisplayPixelFormat rgb555{16, 0x7C00, 0x03E0, 0x001F};
    SetDisplayPixelFormat(c.rgb555 ? &rgb555 : nullptr);
    CanvasPtr canvas = MakeDibCanvas(2, 2);
    ASSERT_NE(canvas, nullptr);
    EXPECT_EQ(ColorToPixel(canvas.get(), c.color), c.pixel);
  }
}

// Weight 256 gives a and 0 gives b. Half white over black floors each channel: red 31 to 15, green
// 63 to 31 and blue 31 to 15, giving 0x7BEF.
TEST(Blending, BlendPixelWeights) {
  CanvasPtr canvas = MakeDibCanvas(2, 2);
  ASSERT_NE(canvas, nullptr);
  struct Case {
    const char* label;
    uint16_t a, b;
    int weight;
    uint16_t result;
  };
  const Case cases[] = {
      {"half white over black", 0xFFFF, 0x0000, 128, 0x7BEF},
      {"weight 256 gives a", 0x1234, 0xFFFF, 256, 0x1234},
      {"weight 0 gives b", 0x1234, 0xFFFF, 0, 0xFFFF},
      {"quarter red over blue", 0xF800, 0x001F, 64, 0x3817},
      {"equal pixels stay", 0x8410, 0x8410, 77, 0x8410},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(BlendPixel(canvas.get(), c.a, c.b, c.weight), c.result);
  }
}

// The cases fit a weight of min(level + shade, cap) out of 16: cap 4 gives red 31*4/16 = 7, or
// 0x3800, and shade 5 plus level 3 gives half red. Shade stays on the canvas, so each case sets
// it.
TEST(Blending, ShadePixelLevelsCapsAndShade) {
  CanvasPtr canvas = MakeDibCanvas(2, 2);
  ASSERT_NE(canvas, nullptr);
  struct Case {
    const char* label;
    int shade, level, cap;
    uint16_t old, color, result;
  };
  const Case cases[] = {
      {"level above cap writes the colour", 0, 20, 16, 0x0000, 0xFFFF, 0xFFFF},
      {"half level", 0, 8, 16, 0x0000, 0xFFFF, 0x7BEF},
      {"level 0 keeps the pixel", 0, 0, 16, 0x1234, 0xFFFF, 0x1234},
      {"cap limits the weight", 0, 10, 4, 0x0000, 0xF800, 0x3800},
      {"shade adds to the level", 5, 3, 16, 0x0000, 0xF800, 0x7800},
      {"shade still capped", 5, 14, 16, 0x0000, 0x001F, 0x001F},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    CanvasSetShade(canvas.get(), c.shade);
    uint16_t pixel = c.old;
    ShadePixel(canvas.get(), &pixel, c.level, c.color, c.cap);
    EXPECT_EQ(pixel, c.result);
  }
}

// Every weight over many pixel pairs: each 5-6-5 channel becomes the floor of its weighted mean,
// also for weights above full (cap and level past 16) where the colour's side outweighs.
TEST(Blending, ShadePixelWeighsEachChannelApart) {
  CanvasPtr canvas = MakeDibCanvas(2, 2);
  ASSERT_NE(canvas, nullptr);
  auto channel = [](int weight, uint16_t color, uint16_t old, uint16_t mask) {
    // Above weight 16 the old pixel's term is negative. The final mask keeps only this channel's
    // bits.
    const int64_t v = (weight * (color & mask) + (16 - weight) * (old & mask)) >> 4;
    return static_cast<uint16_t>(static_cast<uint32_t>(v) & mask);
  };
  std::mt19937 random(565);
  for (int weight = 0; weight <= 20; ++weight) {
    for (int i = 0; i < 500; ++i) {
      const auto old = static_cast<uint16_t>(i < 2 ? 0xFFFF * i : random());
      const auto color = static_cast<uint16_t>(i < 2 ? 0xFFFF * (1 - i) : random());
      const auto expected = static_cast<uint16_t>(channel(weight, color, old, 0xF800) |
                                                  channel(weight, color, old, 0x07E0) |
                                                  channel(weight, color, old, 0x001F));
      uint16_t pixel = old;
      ShadePixel(canvas.get(), &pixel, weight, color, 255);
      ASSERT_EQ(pixel, expected) << "weight " << weight << " old " << old << " colour " << color;
    }
  }
}

// Clear covers all 6 stride columns of the 3 rows, but row 3, the spare row, keeps its fill.
TEST(WholeCanvas, ClearFillsEveryRowAcrossTheStrideButNotTheSpareRow) {
  CanvasPtr canvas = MakeDibCanvas(5, 3);
  ASSERT_NE(canvas, nullptr);
  FillSurface(canvas.get(), 0x1111);
  CanvasClear(canvas.get(), 0x000000FF);
  EXPECT_EQ(CountPixels(canvas.get(), 0xF800, 6, 3), 18);
  for (int32_t x = 0; x < 6; ++x) EXPECT_EQ(PixelAt(canvas.get(), x, 3), 0x1111);
}

// Widths 6 and 5 both have stride 6, so the copy can move one block. The 10-wide canvas gets 3
// rows of 6 red pixels and keeps 3 rows of 4. Copying back fills a's first 3 rows, leaving its 6
// red pixels in row 3.
TEST(WholeCanvas, CopyBlockOrRowByRow) {
  CanvasPtr a = MakeDibCanvas(6, 4);
  CanvasPtr b = MakeDibCanvas(5, 4);  // same stride (6) and height: one block
  CanvasPtr wide = MakeDibCanvas(10, 3);
  ASSERT_TRUE(a && b && wide);
  CanvasClear(a.get(), 0x0000FF);
  CanvasCopy(b.get(), a.get());
  EXPECT_EQ(CountPixels(b.get(), 0xF800, 6, 4), 24);

  // Different strides: the smaller height, the first min(stride) pixels of each row.
  FillSurface(wide.get(), 0x0001);
  CanvasCopy(wide.get(), a.get());
  EXPECT_EQ(CountPixels(wide.get(), 0xF800, 6, 3), 18);
  EXPECT_EQ(CountPixels(wide.get(), 0x0001, 10, 3), 12);
  EXPECT_EQ(PixelAt(wide.get(), 6, 0), 0x0001);
  EXPECT_EQ(PixelAt(wide.get(), 0, 3), 0x0001);  // spare row untouched

  // A wider source into a narrower canvas copies only what fits.
  CanvasClear(wide.get(), 0x00FF0000);
  CanvasCopy(a.get(), wide.get());
  EXPECT_EQ(CountPixels(a.get(), 0x001F, 6, 3), 18);
  EXPECT_EQ(CountPixels(a.get(), 0xF800, 6, 4), 6);  // row 3 keeps its pixels
}

// A null rectangle blits the whole stride, 6x3, into the top-left of the 8x5 bitmap. The rectangle
// {1, 1, 3, 2} covers only (1,1) and (2,1).
TEST(WholeCanvas, BlitCopiesTheWholeStrideOrARectangle) {
  CanvasPtr canvas = MakeDibCanvas(5, 3);
  ASSERT_NE(canvas, nullptr);
  CanvasClear(canvas.get(), 0x00FFFFFF);
  MemorySurface* target = CreateMemorySurface();
  SurfaceBitmap* bitmap = CreateSurfaceBitmap(8, 5, 8, 5, 0xF800, 0x07E0, 0x001F);
  ASSERT_TRUE(target && bitmap);
  SelectSurfaceBitmap(target, bitmap);

  CanvasBlit(canvas.get(), target, nullptr);
  int whole = 0;
  for (int i = 0; i < 8 * 5; ++i) whole += bitmap->pixels[i] == 0xFFFF;
  EXPECT_EQ(whole, 6 * 3);  // six columns: the padding column goes too
  EXPECT_EQ(bitmap->pixels[5], 0xFFFF);
  EXPECT_EQ(bitmap->pixels[6], 0);

  std::memset(bitmap->pixels, 0, 8 * 5 * sizeof(uint16_t));
  const jBox rect{1, 1, 3, 2};  // right and bottom exclusive
  CanvasBlit(canvas.get(), target, &rect);
  int part = 0;
  for (int i = 0; i < 8 * 5; ++i) part += bitmap->pixels[i] == 0xFFFF;
  EXPECT_EQ(part, 2);
  EXPECT_EQ(bitmap->pixels[1 * 8 + 1], 0xFFFF);
  EXPECT_EQ(bitmap->pixels[1 * 8 + 2], 0xFFFF);

  CanvasBlit(canvas.get(), nullptr, nullptr);  // no target: nothing happens
  DestroyMemorySurface(target);
  DestroySurfaceBitmap(bitmap);
}

// Stride 14 needs two bytes per row, and the mask has 4 rows, spare row included. The bit for (x,
// y) is 0x80 >> (x % 8) in byte y*2 + x/8: (9,1) is 0x40 in byte 3. The complement check shows
// that no other bit affects the result.
TEST(ClipMask, ResetCoversEveryRowAndBitsAreMostSignificantFirst) {
  CanvasPtr canvas = MakeDibCanvas(13, 3);  // stride 14: two bytes per row
  ASSERT_NE(canvas, nullptr);
  const int bytes = canvas->clipRowBytes * (canvas->height + 1);
  ASSERT_EQ(canvas->clipRowBytes, 2);
  CanvasResetClipMask(canvas.get(), 1);
  for (int i = 0; i < bytes; ++i) ASSERT_EQ(canvas->clipMask[i], 0xFF) << i;
  CanvasResetClipMask(canvas.get(), 0);
  for (int i = 0; i < bytes; ++i) ASSERT_EQ(canvas->clipMask[i], 0) << i;

  struct Case {
    int32_t x, y, byte;
    uint8_t bit;
  };
  const Case cases[] = {{0, 0, 0, 0x80}, {7, 0, 0, 0x01}, {8, 0, 1, 0x80},
                        {9, 1, 3, 0x40}, {13, 2, 5, 0x04}, {0, 3, 6, 0x80}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
    CanvasResetClipMask(canvas.get(), 0);
    canvas->clipMask[c.byte] = c.bit;
    EXPECT_TRUE(CanvasClipBit(canvas.get(), c.x, c.y));
    canvas->clipMask[c.byte] = static_cast<uint8_t>(~c.bit);
    EXPECT_FALSE(CanvasClipBit(canvas.get(), c.x, c.y));
  }
  CanvasEnableClipMask(canvas.get(), 1);
  EXPECT_EQ(canvas->clipEnabled, 1u);
}

// Each setter returns the previous value, starting from 0. CanvasFromDC finds the canvas that owns
// a context, and gives null for a standalone surface or a null pointer.
TEST(DeviceContext, CarriesTextColourAndAlignmentAndFindsItsCanvas) {
  CanvasPtr a = MakeDibCanvas(4, 4);
  CanvasPtr b = MakeDibCanvas(4, 4);
  ASSERT_TRUE(a && b);
  MemorySurface* dc = CanvasGetDC(a.get());
  EXPECT_EQ(SetSurfaceTextColor(dc, 0x00112233), 0u);
  EXPECT_EQ(SetSurfaceTextColor(dc, 0x000000FF), 0x00112233u);
  EXPECT_EQ(GetSurfaceTextColor(dc), 0x000000FFu);
  EXPECT_EQ(SetSurfaceTextAlign(dc, 30), 0u);
  EXPECT_EQ(GetSurfaceTextAlign(dc), 30u);
  EXPECT_EQ(CanvasFromDC(dc), a.get());
  EXPECT_EQ(CanvasFromDC(CanvasGetDC(b.get())), b.get());
  MemorySurface* loose = CreateMemorySurface();
  EXPECT_EQ(CanvasFromDC(loose), nullptr);
  EXPECT_EQ(CanvasFromDC(nullptr), nullptr);
  DestroyMemorySurface(loose);
}

}  // namespace
