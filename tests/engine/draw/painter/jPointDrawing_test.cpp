/*
 * Checks how point features are drawn in a cell painter. The fixture builds one feature at (100,
 * 80) from a class code and its attributes, loads it and draws it. The tests then read back the
 * glyph trace and the pixels. The glyph tests cover chained style strings, style and orientation
 * rotation, and offset attributes. DirectionLineEnd, BuildArcPoints and ReduceTenths are checked
 * directly against exact coordinates, and painted arcs and direction lines are checked by pixel.
 * Angles are in tenths of a degree, and a distance of 100 in attributes and style strings comes to
 * 10 pixels here, as x100 and kLength 300 show.
 */
#include "engine/draw/painter/jPointDrawing.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "engine/core/geometry/jTrig.h"
#include "engine/draw/painter/jDrawAttributes.h"
#include "engine/draw/jDrawContext.h"
#include "tests/support/contexts/CellPainterSetup.h"
#include "tests/support/images/TestColours.h"

namespace {

using mapwriter::ChartAttr;
using mapwriter::ChartBuilder;
using testsupport::CellPainterSetup;
using testsupport::kPainterBackground;

using testsupport::kBlackRef;
using testsupport::kRedRef;

class PointDrawingTest : public ::testing::Test {
 protected:
  // Every test needs a working painter, so a failed setup stops the test before anything is drawn.
  void SetUp() override { ASSERT_TRUE(setup.Ready()); }

  // A point feature of class code at (100, 80) with the attributes, drawn.
  void DrawPoint(uint16_t code, const std::vector<ChartAttr>& attributes) {
    ChartBuilder builder;
    // The point goes at pixel (100, 80), which is where the first glyph anchors in the tests
    // below, and carries one attribute list under the given class code.
    builder.AddPointFeature(builder.AddPoint(100, 80), builder.AddAttrList(code, attributes));
    // An ASSERT inside this helper returns only from DrawPoint, not from the calling test.
    ASSERT_NE(setup.Load(builder), nullptr);
    // Clearing the trace leaves Glyphs() holding only this drawing's glyphs, and the loop in the
    // rotation test depends on that.
    setup.ClearTexts();
    // Each point is a drawing of its own: the symbols of the one before are not in its way.
    setup.Context().labelList.Clear();
    setup.Draw();
  }

  std::vector<jTextTraceEntry> Glyphs() const { return setup.Texts(); }

  CellPainterSetup setup;
};

TEST_F(PointDrawingTest, ChainedStylesPlaceEachGlyphFromThePrevious) {
  // Glyph 'B' 2 mm (20 pixels) above glyph 'A'.
  DrawPoint(jClassCode::kPointSymbol,
            {ChartAttr::Text(jAttrKey::kStyleText,
                             u"#fS52-C:10,s65,x0,y0#fS52-C:10,s66,x0,y-200")});
  const auto glyphs = Glyphs();
  ASSERT_EQ(glyphs.size(), 2u);
  EXPECT_EQ(glyphs[0].text, u"A");
  EXPECT_EQ(glyphs[0].x, 100.0);
  EXPECT_EQ(glyphs[0].y, 80.0);
  EXPECT_EQ(glyphs[1].text, u"B");
  EXPECT_EQ(glyphs[1].x, 100.0);
  // y-200 is 20 pixels up from A's anchor; A has no offset, so B lands at 80 minus 20.
  EXPECT_EQ(glyphs[1].y, 60.0);

  // 'A' fills its em box from the baseline up three quarters of the size (about 38 pixels);
  // 'B', its left half, stands 20 pixels higher.
  EXPECT_EQ(setup.At(125, 80), setup.Pixel(kBlackRef));  // 'A' only
  EXPECT_EQ(setup.At(108, 40), setup.Pixel(kBlackRef));  // 'B' only, above 'A'
  // (132, 38) is in B's rows but right of its left half, so it must not be black.
  EXPECT_NE(setup.At(132, 38), setup.Pixel(kBlackRef));  // right of 'B', above 'A'
  // Nothing is drawn below the baseline.
  EXPECT_EQ(setup.At(100, 120), setup.Pixel(kPainterBackground));
}

TEST_F(PointDrawingTest, StyleRotationTurnsTheOffsetAndTheGlyphs) {
  struct Case {
    const char* label;
    const char16_t* styles;
    int32_t orientation;  // tenths
    double x, y;          // anchor of the last glyph
    double angle;         // its angle, degrees
  };
  // x100 moves 10 pixels. o90 carries that offset onto +y (down the screen) and the glyph reads as
  // 270 degrees. The orientation attribute 450 alone turns the glyph to 45 without moving it. Two
  // chained o90 keys add up to 180.
  const Case cases[] = {
      {"no rotation", u"#fS52-C:10,s65,x100,y0", 0, 110.0, 80.0, 0.0},
      {"o90 turns x into y", u"#fS52-C:10,s65,x100,y0,o90", 0, 100.0, 90.0, 270.0},
      {"orientation only", u"#fS52-C:10,s65", 450, 100.0, 80.0, 45.0},
      {"rotations add up", u"#fS52-C:10,s65,o90#fS52-C:10,s66,o90", 0, 100.0, 80.0, 180.0},
  };
  for (const Case& c : cases) {
    DrawPoint(jClassCode::kPointSymbol,
              {ChartAttr::Text(jAttrKey::kStyleText, c.styles),
               ChartAttr::Int(jAttrKey::kOrientation, c.orientation)});
    const auto glyphs = Glyphs();
    ASSERT_FALSE(glyphs.empty()) << c.label;
    EXPECT_EQ(glyphs.back().x, c.x) << c.label;
    EXPECT_EQ(glyphs.back().y, c.y) << c.label;
    // Screen y grows downward, so the sine is negated to give an angle that turns anticlockwise as
    // seen; fmod brings negatives into 0 to 360, so -90 gives 270.
    const double angle = std::atan2(-glyphs.back().dirSin, glyphs.back().dirCos) * 180.0 / kPi;
    EXPECT_NEAR(std::fmod(angle + 360.0, 360.0), c.angle, 1.0) << c.label;
  }
}

TEST_F(PointDrawingTest, OffsetAttributesMoveTheWholeSymbol) {
  DrawPoint(jClassCode::kPointSymbol,
            {ChartAttr::Text(jAttrKey::kStyleText, u"#fS52-C:10,s65"),
             ChartAttr::Int(jAttrKey::kOffsetX, 100), ChartAttr::Int(jAttrKey::kOffsetY, -50)});
  const auto glyphs = Glyphs();
  ASSERT_EQ(glyphs.size(), 1u);
  // kOffsetX 100 adds 10 pixels and kOffsetY -50 moves the symbol up 5, which gives (110, 75).
  EXPECT_EQ(glyphs[0].x, 110.0);
  EXPECT_EQ(glyphs[0].y, 75.0);
}

TEST_F(PointDrawingTest, SymbolWithoutStyleTextDrawsNothing) {
  DrawPoint(jClassCode::kPointSymbol, {ChartAttr::Int(jAttrKey::kColour, kRedRef)});
  EXPECT_TRUE(setup.Texts().empty());
  // The inclusive box 0..199 by 0..149 is the whole 200 by 150 image, so not one pixel may change.
  EXPECT_EQ(setup.Count(kPainterBackground, 0, 0, 199, 149), 200 * 150);
}

// ---- Direction lines and arcs ----

TEST(DirectionLine, EndFollowsOrientationPlusRotation) {
  struct Case {
    const char* label;
    int32_t orientation, rotation;
    double x, y;
  };
  // Length 10 from (100, 50), turning clockwise on screen from east: 900 points down, 450 plus 450
  // also makes 900, and -900 points up.
  const Case cases[] = {
      {"east", 0, 0, 110.0, 50.0},
      {"90 degrees: down the screen", 900, 0, 100.0, 60.0},
      {"rotation adds", 450, 450, 100.0, 60.0},
      {"negative wraps", -900, 0, 100.0, 40.0},
  };
  for (const Case& c : cases) {
    const jPointD end = DirectionLineEnd({100.0, 50.0}, c.orientation, c.rotation, 10.0);
    EXPECT_NEAR(end.x, c.x, 1e-9) << c.label;
    EXPECT_NEAR(end.y, c.y, 1e-9) << c.label;
  }
}

TEST(Arc, ThreeQuartersFromZeroToNinety) {
  jPointD points[jCellPainter::kArcMaxPoints];
  const int32_t n = BuildArcPoints({100.0, 50.0}, 10.0, 0, 900, 0, points,
                                   jCellPainter::kArcMaxPoints);
  // 2 pi to 3.5 pi in steps of 2 degrees, then the end.
  ASSERT_EQ(n, 136);
  EXPECT_NEAR(points[0].x, 110.0, 1e-9);
  EXPECT_NEAR(points[0].y, 50.0, 1e-9);
  EXPECT_NEAR(points[45].x, 100.0, 1e-9);  // 90 degrees on: straight up the screen
  EXPECT_NEAR(points[45].y, 40.0, 1e-9);
  // The end lies where orientation 900 points (straight down), so the arc runs 270 degrees from
  // start to end, going up the screen first.
  EXPECT_NEAR(points[n - 1].x, 100.0, 1e-9);
  EXPECT_NEAR(points[n - 1].y, 60.0, 1e-9);
}

TEST(Arc, EqualAnglesGiveOnePointAndDamagedAnglesStayBounded) {
  jPointD points[jCellPainter::kArcMaxPoints];
  // Start 0 and end 3600 are the same direction, so only one point comes back.
  EXPECT_EQ(BuildArcPoints({0.0, 0.0}, 10.0, 0, 3600, 0, points, jCellPainter::kArcMaxPoints),
            1);
  // Extreme start, end and rotation values must still give between 1 and the 8 points the buffer
  // is given.
  for (int32_t start : {INT32_MIN, -123456789, 987654321, INT32_MAX}) {
    const int32_t n =
        BuildArcPoints({0.0, 0.0}, 10.0, start, INT32_MIN, INT32_MAX, points, 8);
    EXPECT_GE(n, 1) << start;
    EXPECT_LE(n, 8) << start;
  }
  // A full turn stays 3600 instead of becoming 0; -900 wraps up to 2700 and 4500 down to 900.
  EXPECT_EQ(ReduceTenths(3600), 3600);
  EXPECT_EQ(ReduceTenths(-900), 2700);
  EXPECT_EQ(ReduceTenths(4500), 900);
}

TEST_F(PointDrawingTest, ArcAndDirectionLineAreDrawnWithTheLineStyles) {
  DrawPoint(jClassCode::kArc, {ChartAttr::Text(jAttrKey::kStyleText, u"#w40rff0000"),
                               ChartAttr::Int(jAttrKey::kLength, 300),
                               ChartAttr::Int(jAttrKey::kArcEnd, 1800)});
  // The upper half circle of radius 30 pixels around (100, 80), from east to west.
  EXPECT_EQ(setup.At(130, 80), setup.Pixel(kRedRef));
  // kLength 300 gives a radius of 30 pixels, so the top of the circle is at (100, 50); the centre
  // and the point below it stay clear.
  EXPECT_EQ(setup.At(100, 50), setup.Pixel(kRedRef));
  EXPECT_EQ(setup.At(100, 80), setup.Pixel(kPainterBackground));
  EXPECT_EQ(setup.At(100, 110), setup.Pixel(kPainterBackground));

  // The default angles (0 to 3600) meet: nothing.
  DrawPoint(jClassCode::kArc, {ChartAttr::Text(jAttrKey::kStyleText, u"#w40rff0000"),
                               ChartAttr::Int(jAttrKey::kLength, 300)});
  // Not one pixel changes.
  EXPECT_EQ(setup.Count(kPainterBackground, 0, 0, 199, 149), 200 * 150);

  DrawPoint(jClassCode::kDirectionLine, {ChartAttr::Text(jAttrKey::kStyleText, u"#w40rff0000"),
                                         ChartAttr::Int(jAttrKey::kLength, 300),
                                         ChartAttr::Int(jAttrKey::kOrientation, 900)});
  // Orientation 900 points down, so the 30-pixel line runs from (100, 80) to (100, 110), and the
  // space above the point stays clear.
  EXPECT_EQ(setup.At(100, 95), setup.Pixel(kRedRef));
  EXPECT_EQ(setup.At(100, 65), setup.Pixel(kPainterBackground));

  DrawPoint(jClassCode::kDirectionLine, {ChartAttr::Text(jAttrKey::kStyleText, u"#w40rff0000"),
                                         ChartAttr::Int(jAttrKey::kLength, 0)});
  // A zero length draws nothing.
  EXPECT_EQ(setup.Count(kPainterBackground, 0, 0, 199, 149), 200 * 150);
}

}  // namespace
