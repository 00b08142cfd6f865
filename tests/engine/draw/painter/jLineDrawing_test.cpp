#include "engine/draw/painter/jLineDrawing.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/graphics/graphics.h"
#include "engine/graphics/primitives.h"
#include "engine/draw/painter/jDrawAttributes.h"
#include "engine/core/geometry/jTrig.h"
#include "engine/draw/jDrawContext.h"
#include "engine/draw/labels/jLabelBoxes.h"
#include "engine/draw/tilt/jTiltCamera.h"
#include "engine/draw/tilt/jTiltDrawing.h"
#include "engine/draw/tilt/jTiltRibbon.h"
#include "tests/support/contexts/CellPainterSetup.h"
#include "tests/support/images/TestColours.h"

namespace {

using mapwriter::ChartAttr;
using mapwriter::ChartBuilder;
using mapwriter::ChartPoint;
using testsupport::CellPainterSetup;
using testsupport::kPainterBackground;

using testsupport::kBlackRef;
using testsupport::kBlueRef;
using testsupport::kRedRef;
using testsupport::kWhiteRef;

// One line object from (20, 50) to (180, 50) with the given attributes.
ChartBuilder HorizontalLine(const std::vector<ChartAttr>& attributes, int32_t y = 50) {
  ChartBuilder builder;
  const uint32_t object = builder.AddObject({{20, y}, {180, y}});
  builder.AddObjectFeature(object, builder.AddAttrList(jClassCode::kLine, attributes));
  return builder;
}

// Rows of column x that hold the colour.
int64_t ColumnCount(const CellPainterSetup& setup, ColorRef colour, int32_t x) {
  return setup.Count(colour, x, 0, x, 149);
}

class LineDrawingTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(setup.Ready()); }
  void TearDown() override { setup.Context().SetCamera3D(0.0); }

  void DrawLineWith(const std::vector<ChartAttr>& attributes, int32_t y = 50) {
    ASSERT_NE(setup.Load(HorizontalLine(attributes, y)), nullptr);
    setup.Draw();
  }

  CellPainterSetup setup;
};

TEST_F(LineDrawingTest, CasingIsABlackStrokeUnderAWhiteCore) {
  // 1.6 mm black (16 pixels), then 0.8 mm white (8 pixels), both centred on y = 50.
  DrawLineWith({ChartAttr::Text(jAttrKey::kStyleText, u"#w160r000000#w80rffffff")});
  EXPECT_EQ(setup.At(100, 50), setup.Pixel(kWhiteRef));
  EXPECT_EQ(setup.At(100, 47), setup.Pixel(kWhiteRef));
  EXPECT_EQ(setup.At(100, 44), setup.Pixel(kBlackRef));
  EXPECT_EQ(setup.At(100, 56), setup.Pixel(kBlackRef));
  EXPECT_EQ(setup.At(100, 38), setup.Pixel(kPainterBackground));
  EXPECT_EQ(setup.At(100, 62), setup.Pixel(kPainterBackground));
  // The core lies inside the casing along the whole line.
  EXPECT_GE(ColumnCount(setup, kWhiteRef, 60), 7);
  EXPECT_GE(ColumnCount(setup, kBlackRef, 60), 6);
}

TEST_F(LineDrawingTest, OffsetMovesTheStrokeSideways) {
  // o100: 1 mm = 10 pixels; a line heading +x moves to larger y.
  DrawLineWith({ChartAttr::Text(jAttrKey::kStyleText, u"#w40r0000ff,o100")});
  EXPECT_EQ(setup.At(100, 60), setup.Pixel(kBlueRef));
  EXPECT_EQ(setup.At(100, 50), setup.Pixel(kPainterBackground));
  EXPECT_EQ(setup.Count(kBlueRef, 100, 0, 100, 55), 0);
  EXPECT_GE(ColumnCount(setup, kBlueRef, 100), 3);
}

TEST_F(LineDrawingTest, ExtraOffsetAttributeAddsToTheStylesOffset) {
  DrawLineWith({ChartAttr::Text(jAttrKey::kStyleText, u"#w20r0000ff,o100"),
                ChartAttr::Int(jAttrKey::kOffsetY, -200)});
  // 10 pixels of the style, -20 of attribute 1659.
  EXPECT_EQ(setup.At(100, 40), setup.Pixel(kBlueRef));
  EXPECT_EQ(setup.At(100, 60), setup.Pixel(kPainterBackground));
}

TEST_F(LineDrawingTest, StarStyleTakesTheObjectsWidthAndColour) {
  struct Case {
    const char* label;
    int32_t width;  // attribute 1660, 0.01 mm
    int64_t rows;   // rows of the stroke in one column
  };
  const Case cases[] = {{"attribute 0.5 mm", 50, 5}, {"negative: the style's 0.2 mm", -1, 2}};
  for (const Case& c : cases) {
    DrawLineWith({ChartAttr::Text(jAttrKey::kStyleText, u"#*,w20"),
                  ChartAttr::Int(jAttrKey::kLineWidth, c.width),
                  ChartAttr::Int(jAttrKey::kColour, static_cast<int32_t>(kRedRef))});
    EXPECT_NEAR(ColumnCount(setup, kRedRef, 100), c.rows, 1) << c.label;
  }
}

TEST_F(LineDrawingTest, LineWithoutStyleTextIsDrawnOnceInItsColourAtTheSmallestPen) {
  DrawLineWith({ChartAttr::Int(jAttrKey::kColour, static_cast<int32_t>(kRedRef))});
  int64_t touched = 0;
  for (int32_t y = 40; y <= 60; ++y) touched += setup.At(100, y) != setup.Pixel(kPainterBackground);
  EXPECT_GE(touched, 1);
  EXPECT_LE(touched, 2);
  EXPECT_EQ(CanvasGetPenWidth(setup.Canvas()), 4);
}

TEST_F(LineDrawingTest, DashListAlternatesDrawnAndEmptyStretches) {
  // Dashes of 1 mm drawn, 1 mm empty: 10 pixels each from x = 20.
  DrawLineWith({ChartAttr::Text(jAttrKey::kStyleText, u"#dx100:100,w20,rff0000")});
  EXPECT_EQ(setup.At(25, 50), setup.Pixel(kRedRef));
  EXPECT_EQ(setup.At(35, 50), setup.Pixel(kPainterBackground));
  EXPECT_EQ(setup.At(45, 50), setup.Pixel(kRedRef));
  const int64_t drawn = setup.Count(kRedRef, 20, 50, 180, 50);
  EXPECT_GT(drawn, 60);
  EXPECT_LT(drawn, 100);
}

TEST_F(LineDrawingTest, GlyphStyleRepeatsItsGlyphAtTheDashSpacing) {
  // Glyph 'A' every 3 mm (30 pixels) along the 160-pixel line: at 0, 30, ..., 150.
  DrawLineWith({ChartAttr::Text(jAttrKey::kStyleText, u"#fS52-C:10,s65,dx300,r0000ff")});
  std::vector<double> xs;
  for (const jTextTraceEntry& entry : setup.Texts()) {
    if (entry.text == u"A") xs.push_back(entry.x);
  }
  ASSERT_EQ(xs.size(), 6u);
  EXPECT_EQ(setup.Texts().front().color, kBlueRef);
  EXPECT_EQ(setup.Texts().front().face, u"S52-C");
}

// A one-way street carrying its name: the arrows wait for the labels, and none is drawn in the
// name's box, while the rest of the road keeps its arrows.
TEST_F(LineDrawingTest, GlyphsAlongARoadLeaveItsNameClear) {
  // An arch walked right to left: the name reads upright under it, the arrows point left and
  // their glyphs reach down over it.
  std::vector<ChartPoint> arch;
  for (int k = 0; k <= 18; ++k) {
    const double a = (323.0 - 6.0 * k) * kRadiansPerDegree;
    arch.push_back({static_cast<int32_t>(std::lround(100.0 + 120.0 * std::cos(a))),
                    static_cast<int32_t>(std::lround(180.0 + 120.0 * std::sin(a)))});
  }
  ChartBuilder builder;
  const uint32_t object = builder.AddObject(arch);
  builder.AddObjectFeature(
      object,
      builder.AddAttrList(jClassCode::kLine,
                          {ChartAttr::Text(jAttrKey::kStyleText, u"#fS52-C:6,s65,dx300,r0000ff")}));
  builder.AddObjectFeature(
      object,
      builder.AddAttrList(jClassCode::kTextLabel, {ChartAttr::Text(jAttrKey::kLabelText, u"Main"),
                                                   ChartAttr::Int(jAttrKey::kFontSize, 8),
                                                   ChartAttr::Int(jAttrKey::kColour, 0)}));
  ASSERT_NE(setup.Load(builder), nullptr);
  jDrawContext& context = setup.Context();
  ASSERT_TRUE(context.AllocWorkBuffer());
  {
    const jDeferredLabels waiting(context);
    setup.Draw();
  }
  // Blue pixels inside the placed names' boxes (turned with their text).
  ASSERT_GT(PlacedLabelCount(context), 0);
  int64_t inNames = 0;
  for (int32_t i = 0; i < PlacedLabelCount(context); ++i) {
    const jLabelBox box = PlacedLabel(context, i);
    const jBox bounds = LabelBoxBounds(box);
    for (int32_t y = std::max(bounds.top, 0); y <= std::min(bounds.bottom, 149); ++y) {
      for (int32_t x = std::max(bounds.left, 0); x <= std::min(bounds.right, 199); ++x) {
        inNames += setup.At(x, y) == setup.Pixel(kBlueRef) &&
                   LabelBoxMeetsSegment(box, jPoint{x, y}, jPoint{x, y});
      }
    }
  }
  EXPECT_EQ(inNames, 0);
  // The arrows go on along the rest of the road, and the name is drawn after them.
  int arrows = 0;
  for (const jTextTraceEntry& entry : setup.Texts()) arrows += entry.text == u"A";
  EXPECT_GE(arrows, 3);
  ASSERT_FALSE(setup.Texts().empty());
  EXPECT_NE(setup.Texts().back().text, u"A");
}

TEST_F(LineDrawingTest, ScaleLimitHidesTheLine) {
  // Shown only at scales up to 1000: the view's is larger.
  ASSERT_GT(setup.Context().Scale(), 1000.0);
  DrawLineWith({ChartAttr::Text(jAttrKey::kStyleText, u"#w40r0000ff"),
                ChartAttr::Int(jAttrKey::kMinScale, 1000)});
  EXPECT_EQ(setup.Count(kRedRef, 0, 0, 199, 149), 0);
}

TEST_F(LineDrawingTest, TiltedViewDrawsWideStrokesAsRibbonsAndThinOnesProjected) {
  setup.Context().SetCamera3D(jPerspective::kDefaultTilt);
  ASSERT_TRUE(setup.Context().CameraOn());
  struct Case {
    const char* label;
    const char16_t* style;
  };
  for (const Case& c : {Case{"ribbon", u"#w100r0000ff"}, Case{"projected", u"#w10r0000ff"}}) {
    DrawLineWith({ChartAttr::Text(jAttrKey::kStyleText, c.style)}, 140);
    // A one-pixel line is anti-aliased: count what differs from the background.
    const int64_t touched =
        200 * 150 - setup.Count(kPainterBackground, 0, 0, 199, 149);
    EXPECT_GT(touched, 20) << c.label;
    EXPECT_EQ(setup.Count(kPainterBackground, 0, 0, 199, 60), 200 * 61) << c.label;
  }
}

// ---- Perspective ribbons ----

class PerspectiveRibbonTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(setup.Ready());
    setup.Context().SetCamera3D(jPerspective::kDefaultTilt);
    CanvasClear(setup.Canvas(), kPainterBackground);
    CanvasSetColor(setup.Canvas(), kRedRef);
  }
  void TearDown() override { setup.Context().SetCamera3D(0.0); }

  CellPainterSetup setup;
};

TEST_F(PerspectiveRibbonTest, SegmentBelowTheHorizonIsOneFilledOctagon) {
  PerspectiveRibbon(setup.Context(), setup.Canvas(), 40.0, 140.0, 160.0, 140.0, 5.0, 0);
  EXPECT_GT(setup.Count(kRedRef, 0, 0, 199, 149), 100);
}

TEST_F(PerspectiveRibbonTest, TooShortSegmentDrawsNothing) {
  PerspectiveRibbon(setup.Context(), setup.Canvas(), 40.0, 140.0, 40.04, 140.0, 5.0, 0);
  EXPECT_EQ(setup.Count(kRedRef, 0, 0, 199, 149), 0);
}

TEST_F(PerspectiveRibbonTest, SegmentThatDoesNotFitIsHalvedAFewTimesAtMost) {
  // From the near ground to behind the eye: the near half fits after a few halvings and is
  // drawn, the rest is left out; a segment across the whole plane ends its halving too.
  PerspectiveRibbon(setup.Context(), setup.Canvas(), 100.0, 120.0, 100.0, 400.0, 5.0, 0);
  EXPECT_GT(setup.Count(kRedRef, 0, 0, 199, 149), 0);
  PerspectiveRibbon(setup.Context(), setup.Canvas(), 100.0, -1.0e9, 100.0, 1.0e9, 5.0, 0);
}

// ---- Extruded lines (the tilted view's pass) ----

TEST(ExtrudedLines, EachStrokeStyleBecomesAStripAndTheObjectsEndsAreRecorded) {
  CellPainterSetup setup;
  ASSERT_TRUE(setup.Ready());
  setup.Context().SetCamera3D(jPerspective::kDefaultTilt);
  ChartBuilder builder;
  const uint32_t object = builder.AddObject({{20, 120}, {100, 120}, {180, 110}});
  builder.AddObjectFeature(
      object, builder.AddAttrList(
                  jClassCode::kLine,
                  {ChartAttr::Text(jAttrKey::kStyleText, u"#w80r000000#fS52-C:5,s65#w40r00ff00"),
                   ChartAttr::Int(jAttrKey::kExtrusionLevel, 1),
                   ChartAttr::Int(jAttrKey::kLowerHeight, 2),
                   ChartAttr::Int(jAttrKey::kUpperHeight, 6)}));
  jCellPainter* painter = setup.Load(builder);
  ASSERT_NE(painter, nullptr);
  jRecordingPerspectiveDrawing sink;
  setup.Context().segmentValues.Clear();
  painter->DrawExtrudedLines(setup.Dc(), jBox{0, 0, 199, 149}, 10.0, sink);

  ASSERT_EQ(sink.strips.size(), 2u);  // the glyph style is no stroke
  const auto& first = sink.strips[0];
  EXPECT_EQ(first.colour, kBlackRef);
  EXPECT_DOUBLE_EQ(first.quarterWidth, 8.0 / 4.0);
  EXPECT_DOUBLE_EQ(first.level, (0 + 1000.0) * 0.05);
  EXPECT_DOUBLE_EQ(first.lowerHeight, 20.0);
  EXPECT_DOUBLE_EQ(first.middleHeight, 40.0);
  EXPECT_DOUBLE_EQ(first.upperHeight, 60.0);
  EXPECT_TRUE(first.raised);
  EXPECT_FALSE(first.grounded);
  EXPECT_EQ(first.points.size(), 5u);  // three points resampled for the ribbon
  EXPECT_DOUBLE_EQ(sink.strips[1].level, (2 + 1000.0) * 0.05);
  EXPECT_EQ(sink.strips[1].colour, 0x00FF00u);

  const jPoint ends[2] = {{20, 120}, {180, 110}};
  EXPECT_EQ(setup.Context().segmentValues.Get(2, ends), 1000);
  EXPECT_EQ(painter->StyleSlots(), nullptr);
  EXPECT_EQ(painter->WorkBlock(), nullptr);
  setup.Context().SetCamera3D(0.0);
}

}  // namespace
