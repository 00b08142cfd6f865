/*
 * Tests the painter's area drawing. Each case builds a chart with ChartBuilder, loads it through
 * CellPainterSetup, draws it, and checks canvas pixels plus the trace entries of the pattern glyph
 * 'A'. The cases cover the fill, pattern tiling from the area's box with a clip mask, the tiling's
 * time cap, a negative step, plain drawing, holes from inner rings, the colour attribute, the
 * scale limit and the handover of extruded areas. A clock installed in the fixture keeps time
 * still so the cap does not depend on drawing speed.
 */
#include "engine/draw/painter/jAreaDrawing.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <vector>

#include "engine/graphics/drawText.h"
#include "engine/draw/painter/jDrawAttributes.h"
#include "engine/draw/jDrawContext.h"
#include "engine/draw/tilt/jTiltCamera.h"
#include "engine/draw/tilt/jTiltDrawing.h"
#include "platform/Clock.h"
#include "tests/support/contexts/CellPainterSetup.h"
#include "tests/support/images/TestColours.h"

namespace {

using mapwriter::ChartAttr;
using mapwriter::ChartBuilder;
using mapwriter::ChartPoint;
using mapwriter::ChartWord;
using testsupport::CellPainterSetup;
using testsupport::kPainterBackground;

using testsupport::kBlackRef;
using testsupport::kGreenRef;
using testsupport::kRedRef;

// The ring is closed by repeating its first point, so each rectangle has 5 points.
std::vector<ChartPoint> Rect(int32_t left, int32_t top, int32_t right, int32_t bottom) {
  return {{left, top}, {right, top}, {right, bottom}, {left, bottom}, {left, top}};
}

// An area feature (sub-features) of the rings, the first the outer one.
void AddArea(ChartBuilder& builder, const std::vector<std::vector<ChartPoint>>& rings,
             const std::vector<ChartAttr>& attributes) {
  std::vector<ChartWord> words;
  for (const auto& ring : rings) {
    words.push_back(ChartWord::SubObject(builder.AddObject(ring), false, true));
  }
  builder.AddCompositeFeature(builder.AddSubFeatureBlock(words),
                              builder.AddAttrList(jClassCode::kArea, attributes));
}

// Texts of the glyph 'A' in the trace.
std::vector<jTextTraceEntry> Tiles(const CellPainterSetup& setup) {
  std::vector<jTextTraceEntry> tiles;
  for (const jTextTraceEntry& entry : setup.Texts()) {
    if (entry.text == u"A") tiles.push_back(entry);
  }
  return tiles;
}

// A clock whose every reading is stepMs later than the one before.
class RunningClock final : public platform::Clock {
 public:
  // The clock installs itself through platform::SetClock on construction and removes itself on
  // destruction. While a second clock lives, the one constructed last is read.
  explicit RunningClock(uint32_t stepMs) : m_step(stepMs) { platform::SetClock(this); }
  ~RunningClock() override { platform::SetClock(nullptr); }
  // Each reading adds the step first. With step 60 and ticks starting at 1000, readings go 1060,
  // 1120, and so on, while step 0 always reads 1000.
  uint32_t TickCountMs() override { return m_ticks += m_step; }
  platform::LocalDateTime LocalTime() override { return {}; }

 private:
  uint32_t m_step;
  uint32_t m_ticks = 1000;
};

class AreaDrawingTest : public ::testing::Test {
 protected:
  // Time stands still unless a test moves it: the tiling's time cap must not depend on how fast
  // this machine (or a sanitizer build) draws.
  RunningClock frozenClock{0};

  void SetUp() override { ASSERT_TRUE(setup.Ready()); }
  // Undoes the context settings some tests change, plain drawing and the 3D camera.
  void TearDown() override {
    setup.Context().plainDrawing = 0;
    setup.Context().SetCamera3D(0.0);
  }

  void DrawArea(const std::vector<std::vector<ChartPoint>>& rings,
                const std::vector<ChartAttr>& attributes) {
    ChartBuilder builder;
    AddArea(builder, rings, attributes);
    // The trace is cleared after loading and before drawing. That way only texts from this draw
    // are counted.
    ASSERT_NE(setup.Load(builder), nullptr);
    setup.ClearTexts();
    setup.Draw();
  }

  CellPainterSetup setup;
};

TEST_F(AreaDrawingTest, FillThenGlyphPatternEveryFourMillimetres) {
  DrawArea({Rect(40, 30, 160, 120)},
           {ChartAttr::Text(jAttrKey::kStyleText, u"#r00ff00#fS52-C:8,s65,dx400,dy400")});
  // Tiles every 40 pixels from the box's corner: columns 40, 80, 120; rows 30 .. 150.
  const std::vector<jTextTraceEntry> tiles = Tiles(setup);
  // 3 columns times 4 rows gives 12 tiles. The row at 150 lies below the area's bottom at 120, so
  // it is placed but clipped.
  ASSERT_EQ(tiles.size(), 12u);
  std::set<double> xs;
  std::set<double> ys;
  for (const auto& tile : tiles) {
    xs.insert(tile.x);
    ys.insert(tile.y);
    EXPECT_EQ(tile.face, u"S52-C");
    EXPECT_EQ(tile.color, kBlackRef);
  }
  EXPECT_EQ(xs, (std::set<double>{40.0, 80.0, 120.0}));
  EXPECT_EQ(ys, (std::set<double>{30.0, 70.0, 110.0, 150.0}));

  EXPECT_EQ(setup.At(100, 44), setup.Pixel(kGreenRef));           // between the tiles
  EXPECT_EQ(setup.At(90, 100), setup.Pixel(kBlackRef));           // inside a glyph
  EXPECT_EQ(setup.At(20, 100), setup.Pixel(kPainterBackground));  // outside the area
  // The lowest row of tiles reaches below the area: the clip mask keeps it inside.
  EXPECT_EQ(setup.At(90, 130), setup.Pixel(kPainterBackground));
  // The clip mask is switched off again once the area is drawn.
  EXPECT_EQ(setup.Canvas()->clipEnabled, 0u);
}

TEST_F(AreaDrawingTest, PatternWithoutStepsTakesTheGlyphsSize) {
  DrawArea({Rect(40, 30, 160, 120)},
           {ChartAttr::Text(jAttrKey::kStyleText, u"#fS52-C:8,s65")});
  const std::vector<jTextTraceEntry> tiles = Tiles(setup);
  ASSERT_GE(tiles.size(), 4u);
  int32_t width = 0;
  int32_t height = 0;
  // This selects the face at the traced tile size, so the measured glyph matches the drawn one.
  CanvasSelectFontEx(setup.Canvas(), u"S52-C", 0, 0, 0, 0, tiles[0].size, 100.0, 5.0, 0.0, 0);
  const char16_t glyph = u'A';
  CanvasMeasureText(setup.Canvas(), &width, &height, &glyph, 1);
  ASSERT_GT(width, 0);
  // Without dx and dy, the step between tiles is the glyph's own width, and the step between rows
  // is its height.
  EXPECT_EQ(tiles[1].x - tiles[0].x, width);
  std::set<double> ys;
  for (const auto& tile : tiles) ys.insert(tile.y);
  ASSERT_GE(ys.size(), 2u);
  EXPECT_EQ(*std::next(ys.begin()) - *ys.begin(), height);
}

TEST_F(AreaDrawingTest, TilingStopsAfterItsTimeCap) {
  // One-pixel steps: 91 rows of 120 tiles without the cap.
  const std::vector<ChartAttr> attributes = {
      ChartAttr::Text(jAttrKey::kStyleText, u"#fS52-C:1,s65,dx10,dy10")};
  DrawArea({Rect(40, 30, 160, 120)}, attributes);
  std::set<double> rows;
  for (const auto& tile : Tiles(setup)) rows.insert(tile.y);
  // Rows run from 30 to 120 one pixel apart, 91 in all, because the frozen clock never reaches the
  // cap.
  EXPECT_EQ(rows.size(), 91u);

  // 60 ms pass between readings: the check after 40 rows finds 120 ms gone.
  RunningClock clock(60);
  DrawArea({Rect(40, 30, 160, 120)}, attributes);
  rows.clear();
  for (const auto& tile : Tiles(setup)) rows.insert(tile.y);
  EXPECT_EQ(rows.size(), 40u);
  EXPECT_EQ(setup.Canvas()->clipEnabled, 0u);
}

TEST_F(AreaDrawingTest, NegativeStepIsNotTiled) {
  // The pattern offset turns the x step of 1 pixel into -1.
  DrawArea({Rect(40, 30, 160, 120)},
           {ChartAttr::Text(jAttrKey::kStyleText, u"#r00ff00#fS52-C:1,s65,dx10,dy10"),
            ChartAttr::Int(jAttrKey::kPatternOffsetX, -20)});
  // A negative step leaves no tiles, but the fill is still drawn.
  EXPECT_TRUE(Tiles(setup).empty());
  EXPECT_EQ(setup.At(100, 75), setup.Pixel(kGreenRef));
  EXPECT_EQ(setup.Canvas()->clipEnabled, 0u);
}

TEST_F(AreaDrawingTest, PlainDrawingLeavesOutPatternsButFills) {
  setup.Context().plainDrawing = 1;
  DrawArea({Rect(40, 30, 160, 120)},
           {ChartAttr::Text(jAttrKey::kStyleText, u"#r00ff00#fS52-C:8,s65,dx400,dy400")});
  EXPECT_TRUE(Tiles(setup).empty());
  EXPECT_EQ(setup.At(90, 100), setup.Pixel(kGreenRef));
}

TEST_F(AreaDrawingTest, InnerRingLeavesAHole) {
  DrawArea({Rect(40, 30, 160, 120), Rect(80, 60, 120, 90)},
           {ChartAttr::Text(jAttrKey::kStyleText, u"#r00ff00")});
  EXPECT_EQ(setup.At(60, 45), setup.Pixel(kGreenRef));
  EXPECT_EQ(setup.At(100, 75), setup.Pixel(kPainterBackground));
  // Areas are filled without anti-aliasing: the edge pixels are green or background only.
  const int64_t green = setup.Count(kGreenRef, 0, 0, 199, 149);
  const int64_t background = setup.Count(kPainterBackground, 0, 0, 199, 149);
  // Every pixel in the 200 × 150 region is either green or background.
  EXPECT_EQ(green + background, 200 * 150);
}

TEST_F(AreaDrawingTest, WithoutStylesTheColourAttributeFills) {
  DrawArea({Rect(40, 30, 160, 120)}, {ChartAttr::Int(jAttrKey::kColour, kRedRef)});
  EXPECT_EQ(setup.At(100, 75), setup.Pixel(kRedRef));
}

TEST_F(AreaDrawingTest, ScaleLimitHidesTheArea) {
  DrawArea({Rect(40, 30, 160, 120)}, {ChartAttr::Text(jAttrKey::kStyleText, u"#r00ff00"),
                                      ChartAttr::Int(jAttrKey::kMinScale, 1000)});
  // A minimum scale of 1000 hides the area at the setup's scale, so no green pixel is drawn.
  EXPECT_EQ(setup.Count(kGreenRef, 0, 0, 199, 149), 0);
}

TEST_F(AreaDrawingTest, ExtrudedAreasGoToTheBuildingsHandOff) {
  ChartBuilder builder;
  AddArea(builder, {Rect(40, 100, 100, 140), Rect(50, 110, 60, 120)},
          {ChartAttr::Int(jAttrKey::kColour, 0xFAE6E6)});
  AddArea(builder, {Rect(120, 100, 160, 140)},
          {ChartAttr::Int(jAttrKey::kMinScale, 1000)});  // hidden by its scale limit
  jCellPainter* painter = setup.Load(builder);
  ASSERT_NE(painter, nullptr);
  setup.Context().SetCamera3D(jPerspective::kDefaultTilt);
  jRecordingPerspectiveDrawing sink;
  // Draws extruded areas with lower and upper heights of 3 and 12 into a recording sink. The
  // second area is hidden by its scale limit and never reaches the sink.
  painter->DrawExtrudedAreas(setup.Dc(), jBox{0, 0, 199, 149}, 3.0, 12.0, sink);

  ASSERT_EQ(sink.buildings.size(), 1u);
  const auto& building = sink.buildings[0];
  // Two closed rectangles of 5 points each: the outer ring and the hole are passed together, 10
  // points in all.
  EXPECT_EQ(building.ringCounts, (std::vector<int32_t>{5, 5}));
  EXPECT_EQ(building.points.size(), 10u);
  EXPECT_EQ(building.colour, 0xE6E6E6u);  // the area remap by day
  EXPECT_EQ(building.lowerHeight, 3.0);
  EXPECT_EQ(building.upperHeight, 12.0);
  EXPECT_EQ(building.scale, setup.Context().Scale());
  const jBox view = setup.Context().GetViewRect();
  // The building's rectangle starts a sixth of the view's height below its top.
  EXPECT_EQ(building.rect.top, view.top + (view.bottom - view.top) / 6);
  EXPECT_EQ(painter->WorkBlock(), nullptr);
}

}  // namespace
