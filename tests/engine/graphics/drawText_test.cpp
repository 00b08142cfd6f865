// Text drawing with a small font of rectangles (testsupport::BlockTestFace): every glyph lands
// on whole quarter pixels, so each drawing is compared with the same rectangles filled directly
// by the path fill on a second canvas. At size 16, width 100 % and spacing 0, one font unit
// (1/256 of the size) is a quarter of a quarter pixel and the glyph 'A' is a 16-pixel square
// whose top-left corner is the anchor for alignment 0.
#include "engine/graphics/drawText.h"

#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <limits>
#include <string>
#include <vector>

#include "engine/graphics/primitives.h"
#include "platform/DebugOutput.h"
#include "platform/files/File.h"
#include "tests/support/images/CanvasProbe.h"
#include "tests/support/builders/FontBuilder.h"
#include "tests/support/images/TestColours.h"
#include "tests/support/program/TempFolder.h"

namespace draw_text_test {

using testsupport::kGreenRef;
using testsupport::kRedRef;
using testsupport::kWhiteRef;

// A rectangle in quarter pixels.
struct QuarterRect {
  int32_t x0, y0, x1, y1;
};

// Fills the rectangles as one even-odd path with the anti-aliased fill text uses.
void FillRects(GraphicsCanvas* canvas, std::initializer_list<QuarterRect> rects, ColorRef color) {
  CanvasBeginPath(canvas);
  for (const QuarterRect& r : rects) {
    CanvasAddPathPoint(canvas, r.x0, r.y0, kPathKindMove);
    CanvasAddPathPoint(canvas, r.x1, r.y0, kPathKindLine);
    CanvasAddPathPoint(canvas, r.x1, r.y1, kPathKindLine);
    CanvasAddPathPoint(canvas, r.x0, r.y1, kPathKindLine);
    CanvasAddPathPoint(canvas, r.x0, r.y0, kPathKindLine);
  }
  FillPathAA(canvas, color, 0);
}

// Number of pixels (within the width) where the two canvases differ.
int64_t DifferingPixels(const GraphicsCanvas* a, const GraphicsCanvas* b) {
  int64_t count = 0;
  for (int32_t y = 0; y < a->height; ++y) {
    for (int32_t x = 0; x < a->width; ++x) {
      count += testsupport::PixelAt(a, x, y) != testsupport::PixelAt(b, x, y);
    }
  }
  return count;
}

class DebugLines {
 public:
  DebugLines() {
    platform::SetDebugOutputSink([this](std::string_view text) { lines.emplace_back(text); });
  }
  ~DebugLines() { platform::SetDebugOutputSink({}); }
  std::vector<std::string> lines;
};

class TextDraw : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::u16string path = folder.File(u"system.oaf");
    ASSERT_TRUE(platform::WriteFileAtomically(
        path, testsupport::FontBuilder().Add(testsupport::BlockTestFace(u"Test")).Build().bytes));
    font = LoadBitmapFont(path.c_str());
    ASSERT_NE(font, nullptr);
    Make(100, 100);
  }
  void TearDown() override {
    DestroyCanvas(canvas);
    DestroyCanvas(expected);
    FreeBitmapFont(font);
  }
  void Make(int32_t width, int32_t height) {
    DestroyCanvas(canvas);
    DestroyCanvas(expected);
    canvas = CreateDibCanvas(font, width, height);
    expected = CreateDibCanvas(nullptr, width, height);
    ASSERT_NE(canvas, nullptr);
    ASSERT_NE(expected, nullptr);
    CanvasClear(canvas, kWhiteRef);
    CanvasClear(expected, kWhiteRef);
  }
  // Face "Test", plain, width 100 %, no extra spacing, red.
  void Select(double size, uint32_t align = 0) {
    ASSERT_EQ(CanvasSelectFontEx(canvas, u"Test", 0, 0, 0, 0, size, 100.0, 0.0, 0.0, kRedRef), 1);
    ASSERT_EQ(CanvasSetTextAlign(canvas, align), 1);
  }
  void Reset() {
    CanvasClear(canvas, kWhiteRef);
    CanvasClear(expected, kWhiteRef);
  }

  testsupport::TempFolder folder;
  BitmapFont* font = nullptr;
  GraphicsCanvas* canvas = nullptr;
  GraphicsCanvas* expected = nullptr;
};

TEST_F(TextDraw, AlignmentPlacesTheEmBoxAroundTheAnchor) {
  struct Case {
    uint32_t align;
    QuarterRect square;  // 'A' drawn at (40, 40): quarter pixels (160, 160)
  };
  const Case cases[] = {
      {0, {160, 160, 224, 224}},   // top left of the em box at the anchor
      {4, {160, 160, 224, 224}},   // acts as left
      {16, {160, 160, 224, 224}},  // acts as top
      {2, {96, 160, 160, 224}},    // right
      {6, {128, 160, 192, 224}},   // centre
      {8, {160, 96, 224, 160}},    // bottom of the em box at the anchor
      {24, {160, 112, 224, 176}},  // baseline (128 + ascent 192) at the anchor
      {14, {128, 96, 192, 160}},   // bottom centre
      {30, {128, 112, 192, 176}},  // baseline centre
  };
  for (const Case& c : cases) {
    Reset();
    Select(16.0, c.align);
    ASSERT_EQ(CanvasDrawText(canvas, 40, 40, u"A", -1), 1);
    FillRects(expected, {c.square}, kRedRef);
    EXPECT_EQ(DifferingPixels(canvas, expected), 0) << "alignment " << c.align;
    const uint16_t red = ColorToPixel(canvas, kRedRef);
    EXPECT_EQ(testsupport::PixelAt(canvas, (c.square.x0 + c.square.x1) / 8,
                                   (c.square.y0 + c.square.y1) / 8),
              red)
        << "alignment " << c.align;
  }
}

// The ink of one character is its outline's box around the anchor, for every alignment: the
// same square the drawing fills, in pixels from the anchor.
TEST_F(TextDraw, GlyphInkIsTheOutlineAroundTheAnchor) {
  struct Case {
    uint32_t align;
    QuarterRect square;  // 'A' drawn at (40, 40), in quarter pixels
  };
  const Case cases[] = {
      {0, {160, 160, 224, 224}},  {2, {96, 160, 160, 224}},   {6, {128, 160, 192, 224}},
      {8, {160, 96, 224, 160}},   {24, {160, 112, 224, 176}}, {26, {96, 112, 160, 176}},
      {30, {128, 112, 192, 176}},
  };
  for (const Case& c : cases) {
    Select(16.0, c.align);
    CanvasGlyphInk ink{};
    ASSERT_EQ(CanvasMeasureGlyphInk(canvas, u'A', &ink), 1) << "alignment " << c.align;
    EXPECT_DOUBLE_EQ(ink.left, c.square.x0 / 4.0 - 40.0) << "alignment " << c.align;
    EXPECT_DOUBLE_EQ(ink.top, c.square.y0 / 4.0 - 40.0) << "alignment " << c.align;
    EXPECT_DOUBLE_EQ(ink.right, c.square.x1 / 4.0 - 40.0) << "alignment " << c.align;
    EXPECT_DOUBLE_EQ(ink.bottom, c.square.y1 / 4.0 - 40.0) << "alignment " << c.align;
  }
  // Turning the text turns the drawing, not the box along and across it.
  ASSERT_EQ(CanvasSetTextDirection(canvas, 0, 256), 1);
  CanvasGlyphInk turned{};
  ASSERT_EQ(CanvasMeasureGlyphInk(canvas, u'A', &turned), 1);
  EXPECT_DOUBLE_EQ(turned.right - turned.left, 16.0);

  GraphicsCanvas* bare = CreateDibCanvas(nullptr, 10, 10);
  ASSERT_NE(bare, nullptr);
  CanvasGlyphInk none{1.0, 1.0, 1.0, 1.0};
  EXPECT_EQ(CanvasMeasureGlyphInk(bare, u'A', &none), 0);
  EXPECT_EQ(none.right, 0.0);
  DestroyCanvas(bare);
}

TEST_F(TextDraw, LinesStackAndAlignEachWithinTheWidest) {
  Select(16.0, kTextAlignRight);
  ASSERT_EQ(CanvasDrawText(canvas, 80, 20, u"AA\nB", -1), 1);
  EXPECT_EQ(canvas->lineCount, 3);
  EXPECT_EQ(canvas->widestLine, 2 * 16 * 1024);
  FillRects(expected, {{192, 80, 256, 144}}, kRedRef);
  FillRects(expected, {{256, 80, 320, 144}}, kRedRef);
  FillRects(expected, {{256, 144, 288, 208}}, kRedRef);  // 'B' ends where the widest line ends
  EXPECT_EQ(DifferingPixels(canvas, expected), 0);

  int32_t width = -1, height = -1;
  ASSERT_EQ(CanvasMeasureText(canvas, &width, &height, u"A\nBB", -1), 1);
  EXPECT_EQ(width, 32);
  EXPECT_EQ(height, 32);
  ASSERT_EQ(CanvasSetFontSize(canvas, 12.7), 1);
  ASSERT_EQ(CanvasMeasureText(canvas, &width, &height, u"A\nB\nC", -1), 1);
  EXPECT_EQ(height, 38);  // (int)(3 x 12.7 + 0.5)
}

TEST_F(TextDraw, ExplicitLengthAndEmptyText) {
  Select(16.0);
  ASSERT_EQ(CanvasDrawText(canvas, 10, 10, u"AB", 1), 1);
  FillRects(expected, {{40, 40, 104, 104}}, kRedRef);
  EXPECT_EQ(DifferingPixels(canvas, expected), 0);
  EXPECT_EQ(CanvasDrawText(canvas, 10, 10, u"", -1), 1);
  EXPECT_EQ(CanvasDrawText(canvas, 10, 10, nullptr, -1), 0);
  EXPECT_EQ(DifferingPixels(canvas, expected), 0);
}

// Direction (0, -256): the text runs up the screen, its glyphs' tops face left.
TEST_F(TextDraw, RotatedTextRunsAlongItsDirection) {
  Select(16.0);
  ASSERT_EQ(CanvasSetTextDirection(canvas, 0, -256), 1);
  EXPECT_EQ(canvas->textAngle, -1.0);
  ASSERT_EQ(CanvasDrawText(canvas, 40, 60, u"AB", -1), 1);
  FillRects(expected, {{160, 176, 224, 240}}, kRedRef);  // 'A' above the anchor
  FillRects(expected, {{160, 144, 224, 176}}, kRedRef);  // 'B' above 'A'
  EXPECT_EQ(DifferingPixels(canvas, expected), 0);

  ASSERT_EQ(CanvasSetTextAngle(canvas, 90.0), 1);
  EXPECT_EQ(canvas->dirCos, 0);
  EXPECT_EQ(canvas->dirSin, -255);  // truncated
  ASSERT_EQ(CanvasSetTextAngle(canvas, 0.0), 1);
  EXPECT_EQ(canvas->dirCos, 256);
  EXPECT_EQ(canvas->dirSin, 0);
  ASSERT_EQ(CanvasSetTextDirection(canvas, 3, -7), 1);
  EXPECT_EQ(canvas->dirCos, 3);
  EXPECT_EQ(canvas->dirSin, -7);
  // A request for -1 degree after a raw pair is a real angle, not the raw-pair mark.
  ASSERT_EQ(CanvasSetTextAngle(canvas, -1.0), 1);
  EXPECT_EQ(canvas->dirCos, 255);
  EXPECT_EQ(canvas->dirSin, 4);
  EXPECT_EQ(CanvasSetTextAngle(canvas, std::nan("")), 0);
}

TEST_F(TextDraw, UnderlineBandFollowsTheLineAndItsRotation) {
  // Size 64: one font unit is one quarter pixel.
  ASSERT_EQ(CanvasSelectFontEx(canvas, u"Test", 0, 0, 1, 0, 64.0, 100.0, 0.0, 0.0, kRedRef), 1);
  ASSERT_EQ(CanvasDrawText(canvas, 10, 10, u"C", -1), 1);
  FillRects(expected, {{40, 104, 168, 232}}, kRedRef);
  FillRects(expected, {{40, 252, 296, 267}}, kRedRef);  // 340..355 below the cell origin at -88
  EXPECT_EQ(DifferingPixels(canvas, expected), 0);

  Reset();
  ASSERT_EQ(CanvasSetTextDirection(canvas, 0, -256), 1);
  ASSERT_EQ(CanvasDrawText(canvas, 20, 90, u"C", -1), 1);
  FillRects(expected, {{144, 232, 272, 360}}, kRedRef);
  FillRects(expected, {{292, 104, 307, 360}}, kRedRef);
  EXPECT_EQ(DifferingPixels(canvas, expected), 0);
}

// A line is underlined when underline is on at its end; markup switches it.
TEST_F(TextDraw, UnderlineMarkupCountsAtTheEndOfEachLine) {
  ASSERT_EQ(CanvasSelectFontEx(canvas, u"Test", 0, 0, 0, 0, 64.0, 100.0, 0.0, 0.0, kRedRef), 1);
  ASSERT_EQ(CanvasDrawText(canvas, 10, 10, u"<u>C</u>", -1), 1);
  FillRects(expected, {{40, 104, 168, 232}}, kRedRef);
  EXPECT_EQ(DifferingPixels(canvas, expected), 0);
  EXPECT_EQ(canvas->underline, 0u);

  Reset();
  ASSERT_EQ(CanvasDrawText(canvas, 10, 10, u"C<U>", -1), 1);
  FillRects(expected, {{40, 104, 168, 232}}, kRedRef);
  FillRects(expected, {{40, 252, 296, 267}}, kRedRef);
  EXPECT_EQ(DifferingPixels(canvas, expected), 0);
  EXPECT_EQ(canvas->underline, 1u);  // the style the text left
}

TEST_F(TextDraw, StyleMarkupSwitchesVariants) {
  Select(16.0);
  ASSERT_EQ(CanvasDrawText(canvas, 10, 40, u"<b>A</b>B", -1), 1);
  FillRects(expected, {{40, 144, 104, 224}}, kRedRef);   // bold 'A' starts 16 units higher
  FillRects(expected, {{104, 160, 136, 224}}, kRedRef);  // plain 'B'
  EXPECT_EQ(DifferingPixels(canvas, expected), 0);
  EXPECT_EQ(canvas->bold, 0u);

  Reset();
  ASSERT_EQ(CanvasDrawText(canvas, 10, 20, u"<sub>A</sub><super>A", -1), 1);
  FillRects(expected, {{40, 112, 104, 176}}, kRedRef);  // 128 units lower
  FillRects(expected, {{104, 64, 168, 128}}, kRedRef);  // 64 units higher
  EXPECT_EQ(DifferingPixels(canvas, expected), 0);
  EXPECT_EQ(canvas->superscript, 1u);

  // The next text starts where this one left the style, and draws as it measured.
  Reset();
  ASSERT_EQ(CanvasDrawText(canvas, 10, 20, u"A", -1), 1);
  FillRects(expected, {{40, 64, 104, 128}}, kRedRef);
  EXPECT_EQ(DifferingPixels(canvas, expected), 0);
}

TEST_F(TextDraw, UnknownTagsAndMissingCharactersUseTheReplacementGlyph) {
  Select(16.0);
  DebugLines debug;
  int32_t width = 0, height = 0;
  ASSERT_EQ(CanvasMeasureText(canvas, &width, &height, u"<x>", -1), 1);
  EXPECT_EQ(width, 24);  // three replacement boxes, 8 pixels each
  ASSERT_EQ(debug.lines.size(), 3u);
  EXPECT_EQ(debug.lines[0], "Character 0x003C (<) does not exist in the font Test\n");

  debug.lines.clear();
  ASSERT_EQ(CanvasDrawText(canvas, 40, 40, u"\u0416", -1), 1);  // beyond the map
  FillRects(expected, {{160, 160, 192, 224}, {168, 168, 184, 216}}, kRedRef);
  EXPECT_EQ(DifferingPixels(canvas, expected), 0);
  ASSERT_EQ(debug.lines.size(), 1u);
  EXPECT_EQ(debug.lines[0], "Character 0x0416 (\xD0\x96) does not exist in the font Test\n");
}

TEST_F(TextDraw, HaloTextDrawsTheHaloVariantUnderTheText) {
  Select(16.0);
  ASSERT_EQ(CanvasDrawHaloTextPlain(canvas, 40, 40, u"A", -1, kGreenRef, kRedRef), 1);
  FillRects(expected, {{152, 152, 232, 232}}, kGreenRef);
  FillRects(expected, {{160, 160, 224, 224}}, kRedRef);
  EXPECT_EQ(DifferingPixels(canvas, expected), 0);
  EXPECT_EQ(testsupport::PixelAt(canvas, 38, 48), ColorToPixel(canvas, kGreenRef));
  EXPECT_EQ(testsupport::PixelAt(canvas, 48, 48), ColorToPixel(canvas, kRedRef));
  EXPECT_EQ(canvas->halo, 0u);
  EXPECT_EQ(canvas->textColor, kRedRef);

  // Bold halo text: the halo variant serves every halo style; the text pass is bold.
  Reset();
  ASSERT_EQ(CanvasDrawHaloTextF(canvas, 40.0, 40.0, u"A", 1, 1, 0, 0, kGreenRef, kRedRef), 1);
  FillRects(expected, {{152, 152, 232, 232}}, kGreenRef);
  FillRects(expected, {{160, 144, 224, 224}}, kRedRef);
  EXPECT_EQ(DifferingPixels(canvas, expected), 0);
}

TEST_F(TextDraw, AnchorsNearAndFarFromTheCanvas) {
  Select(16.0);
  // Half off the left edge: the visible half is drawn.
  ASSERT_EQ(CanvasDrawText(canvas, -8, 10, u"A", -1), 1);
  FillRects(expected, {{-32, 40, 32, 104}}, kRedRef);
  EXPECT_EQ(DifferingPixels(canvas, expected), 0);
  EXPECT_EQ(testsupport::PixelAt(canvas, 0, 15), ColorToPixel(canvas, kRedRef));

  // Anchors beyond the coordinate limit are ignored; at the limit they are drawn (off-canvas).
  EXPECT_EQ(CanvasDrawText(canvas, kCanvasCoordLimit, 0, u"A", -1), 1);
  EXPECT_EQ(CanvasDrawText(canvas, kCanvasCoordLimit + 1, 0, u"A", -1), 0);
  EXPECT_EQ(CanvasDrawText(canvas, 0, -kCanvasCoordLimit - 1, u"A", -1), 0);
  EXPECT_EQ(CanvasDrawTextF(canvas, 536870912.0, 0.0, u"A", -1), 0);
  EXPECT_EQ(CanvasDrawTextF(canvas, std::nan(""), 0.0, u"A", -1), 0);
  EXPECT_EQ(CanvasDrawHaloText(canvas, kCanvasCoordLimit + 1, 0, u"A", -1, 0, 0, 0, 0, 0), 0);
  EXPECT_EQ(DifferingPixels(canvas, expected), 0);

  // A line anchored 20000 pixels to the right (beyond a 32-bit pen) still reaches the canvas:
  // fourteen 1500-pixel squares ending at x 20000, bottom of the em box at y 50.
  Reset();
  ASSERT_EQ(CanvasSelectFontEx(canvas, u"Test", 0, 0, 0, 0, 1500.0, 100.0, 0.0, 0.0, kRedRef), 1);
  ASSERT_EQ(CanvasSetTextAlign(canvas, kTextAlignBottom | kTextAlignRight), 1);
  ASSERT_EQ(CanvasDrawTextF(canvas, 20000.0, 50.0, u"AAAAAAAAAAAAAA", -1), 1);
  const uint16_t red = ColorToPixel(canvas, kRedRef);
  EXPECT_EQ(testsupport::CountPixels(canvas, red, 100, 50), 100 * 50);
  EXPECT_EQ(testsupport::CountPixels(canvas, ColorToPixel(canvas, kWhiteRef), 100, 100) -
                testsupport::CountPixels(canvas, ColorToPixel(canvas, kWhiteRef), 100, 51),
            100 * 49);
  // And one anchored 20000 pixels to the left, running right.
  Reset();
  ASSERT_EQ(CanvasSetTextAlign(canvas, kTextAlignBottom), 1);
  ASSERT_EQ(CanvasDrawTextF(canvas, -20000.0, 50.0, u"AAAAAAAAAAAAAA", -1), 1);
  EXPECT_EQ(testsupport::CountPixels(canvas, red, 100, 50), 100 * 50);
}

TEST_F(TextDraw, GlyphFillsObeyTheClipMask) {
  Select(16.0);
  CanvasEnableClipMask(canvas, 1);  // the mask is all zero: nothing is drawable
  ASSERT_EQ(CanvasDrawText(canvas, 10, 10, u"AB", -1), 1);
  EXPECT_EQ(DifferingPixels(canvas, expected), 0);
  CanvasResetClipMask(canvas, 1);
  ASSERT_EQ(CanvasDrawText(canvas, 10, 10, u"A", -1), 1);
  FillRects(expected, {{40, 40, 104, 104}}, kRedRef);
  EXPECT_EQ(DifferingPixels(canvas, expected), 0);
}

TEST_F(TextDraw, SelectionRangesAndScales) {
  struct Case {
    const char* label;
    double size, width, spacing;
    int result;
  };
  const Case cases[] = {
      {"size 2.9", 2.9, 95, 5, 0},          {"size 3", 3.0, 95, 5, 1},
      {"size 1500", 1500.0, 95, 5, 1},      {"size 1500.1", 1500.1, 95, 5, 0},
      {"width 29.9", 12, 29.9, 5, 0},       {"width 300", 12, 300, 5, 1},
      {"width 300.1", 12, 300.1, 5, 0},     {"spacing -70", 12, 95, -70, 1},
      {"spacing -70.1", 12, 95, -70.1, 0},  {"spacing 300.1", 12, 95, 300.1, 0},
      {"size NaN", std::nan(""), 95, 5, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CanvasSelectFontEx(canvas, u"Test", 0, 0, 0, 0, c.size, c.width, c.spacing, 0.0, 0),
              c.result)
        << c.label;
  }
  ASSERT_EQ(CanvasSelectFont(canvas, u"Test", 1, 2, 8, 0, 16.0, 0.0, kRedRef), 1);
  EXPECT_EQ(canvas->widthPercent, kDefaultWidthPercent);
  EXPECT_EQ(canvas->spacingPercent, kDefaultSpacingPercent);
  EXPECT_EQ(canvas->yScale, 64);
  EXPECT_EQ(canvas->xScale, 61);         // (int)(16 x 95 x 0.04 + 0.5)
  EXPECT_EQ(canvas->extraSpacing, 389);  // (int)(16 x 95 x 5 x 0.0512 + 0.5)
  EXPECT_EQ(canvas->bold, 1u);
  EXPECT_EQ(canvas->italic, 1u);
  EXPECT_EQ(canvas->underline, 1u);
  EXPECT_EQ(canvas->glyphWidths, font->faces[0].widths + 5);  // bold italic: variant 1

  // A refused size changes nothing.
  EXPECT_EQ(CanvasSetFontSize(canvas, 2.9), 0);
  EXPECT_EQ(canvas->textSize, 16.0);
  EXPECT_EQ(CanvasSelectFont(canvas, u"Test", 0, 0, 0, 0, 2.0, 45.0, 0), 0);
  EXPECT_EQ(canvas->dirCos, 256);

  // Without a selected face the text calls do nothing.
  GraphicsCanvas* bare = CreateDibCanvas(font, 10, 10);
  ASSERT_NE(bare, nullptr);
  bare->face = nullptr;
  EXPECT_EQ(CanvasSetFontSize(bare, 12.0), 0);
  EXPECT_EQ(CanvasSetTextColor(bare, kRedRef), 0);
  EXPECT_EQ(CanvasSetTextAlign(bare, 6), 0);
  EXPECT_EQ(CanvasSetTextAngle(bare, 10.0), 0);
  EXPECT_EQ(CanvasSetTextDirection(bare, 0, 256), 0);
  EXPECT_EQ(CanvasDrawText(bare, 1, 1, u"A", -1), 0);
  int32_t w = 7, h = 7;
  EXPECT_EQ(CanvasMeasureText(bare, &w, &h, u"A", -1), 0);
  EXPECT_EQ(w, 0);
  EXPECT_EQ(h, 0);
  DestroyCanvas(bare);
}

TEST_F(TextDraw, FontMetricsScaleTheFaceValues) {
  CanvasTextMetrics metrics;
  Select(16.0);
  ASSERT_EQ(CanvasGetFontMetrics(canvas, &metrics), 1);
  EXPECT_EQ(metrics.height, 16);
  EXPECT_EQ(metrics.ascent, 12);
  EXPECT_EQ(metrics.descent, 4);
  EXPECT_EQ(metrics.internalLeading, 1);
  EXPECT_EQ(metrics.weight, 0);
  ASSERT_EQ(CanvasSetFontSize(canvas, 10.6), 1);
  ASSERT_EQ(CanvasGetFontMetrics(canvas, &metrics), 1);
  EXPECT_EQ(metrics.height, 11);
  EXPECT_EQ(metrics.ascent, 8);  // (int)(192 x 10.6 / 256 + 0.5)
}

}  // namespace draw_text_test
