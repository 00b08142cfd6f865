#include "engine/draw/painter/jCellPainter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <vector>

#include "engine/core/jAlloc.h"
#include "engine/core/geometry/jCoverage.h"
#include "engine/core/text/jErrorLog.h"
#include "engine/core/jHelpers.h"
#include "engine/draw/painter/jDrawAttributes.h"
#include "engine/draw/jDrawContext.h"
#include "engine/draw/tilt/jTiltCamera.h"
#include "tests/support/contexts/CellPainterSetup.h"
#include "tests/support/fakes/HeapFailures.h"
#include "tests/support/images/TestColours.h"
#include "tests/support/program/TempFolder.h"

namespace cell_painter_test {

using mapwriter::ChartAttr;
using mapwriter::ChartBuilder;
using mapwriter::ChartPoint;
using mapwriter::ChartWord;
using testsupport::CellPainterSetup;
using testsupport::kPainterBackground;

using testsupport::kGreenRef;
using testsupport::kRedRef;

std::vector<ChartPoint> Rect(int32_t left, int32_t top, int32_t right, int32_t bottom) {
  return {{left, top}, {right, top}, {right, bottom}, {left, bottom}, {left, top}};
}

uint32_t AddArea(ChartBuilder& builder, const std::vector<ChartPoint>& ring,
                 const char16_t* style) {
  const uint32_t block =
      builder.AddSubFeatureBlock({ChartWord::SubObject(builder.AddObject(ring), false, true)});
  return builder.AddCompositeFeature(
      block, builder.AddAttrList(jClassCode::kArea, {ChartAttr::Text(jAttrKey::kStyleText, style)}));
}

uint32_t AddSymbol(ChartBuilder& builder, int32_t x, int32_t y) {
  return builder.AddPointFeature(
      builder.AddPoint(x, y),
      builder.AddAttrList(jClassCode::kPointSymbol,
                          {ChartAttr::Text(jAttrKey::kStyleText, u"#fS52-C:5,s65")}));
}

uint32_t AddRoad(ChartBuilder& builder, uint16_t code = jClassCode::kLine) {
  return builder.AddObjectFeature(
      builder.AddObject({{20, 75}, {180, 75}}),
      builder.AddAttrList(code, {ChartAttr::Text(jAttrKey::kStyleText, u"#w40rff0000")}));
}

class CellPainterTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(setup.Ready()); }
  void TearDown() override {
    setup.Context().plainDrawing = 0;
    setup.Context().SetCamera3D(0.0);
  }

  CellPainterSetup setup;
  testsupport::HeapFailures heapFailures;
};

TEST_F(CellPainterTest, OrdinaryChartListsEveryFeatureInStoredOrder) {
  ChartBuilder builder;
  AddRoad(builder);
  builder.AddObjectFeature(builder.AddObject({{0, 0}, {5, 5}}),
                           builder.AddAttrList(jClassCode::kNotListed, {}));
  AddSymbol(builder, 10, 10);
  jCellPainter* painter = setup.Load(builder);
  ASSERT_NE(painter, nullptr);
  EXPECT_EQ(setup.RebuildResult(), 1);
  ASSERT_EQ(painter->ObjectAt(-1), 3);
  for (int32_t i = 0; i < 3; ++i) EXPECT_EQ(painter->ObjectAt(i), i + 1);
  EXPECT_EQ(painter->ObjectAt(3), 0);
}

TEST_F(CellPainterTest, BaseChartListsItsFeaturesFromTheLastLeavingOutClass1659) {
  ChartBuilder builder;
  AddRoad(builder);                                                     // 1
  builder.AddObjectFeature(builder.AddObject({{0, 0}, {5, 5}}),
                           builder.AddAttrList(jClassCode::kNotListed, {}));  // 2
  builder.AddObjectFeature(builder.AddObject({{0, 0}, {9, 9}}), 0);    // 3: no attributes
  AddRoad(builder);                                                     // 4
  jCellPainter* painter = setup.Load(builder, kChartFlagBase);
  ASSERT_NE(painter, nullptr);
  ASSERT_EQ(painter->ObjectAt(-1), 2);
  EXPECT_EQ(painter->ObjectAt(0), 4);
  EXPECT_EQ(painter->ObjectAt(1), 1);
}

TEST_F(CellPainterTest, RoutingIndexIsReadyForBaseChartsWithoutAGraphAndLogsNothing) {
  ChartBuilder builder;
  AddRoad(builder);
  ASSERT_NE(setup.Load(builder), nullptr);
  EXPECT_EQ(setup.RebuildResult(), 1);
  ASSERT_NE(setup.Load(builder, kChartFlagBase), nullptr);
  EXPECT_EQ(setup.RebuildResult(), 1);
  EXPECT_EQ(testsupport::ReadFileText(jErrorLogPath()), "<missing>");
}

TEST_F(CellPainterTest, LaterFeaturesAreDrawnOverEarlierOnes) {
  ChartBuilder builder;
  AddArea(builder, Rect(20, 20, 120, 100), u"#rff0000");
  AddArea(builder, Rect(80, 50, 180, 130), u"#r00ff00");
  testsupport::HeadlessCellPainter* painter = setup.Load(builder);
  ASSERT_NE(painter, nullptr);
  setup.Draw();
  EXPECT_EQ(setup.At(50, 40), setup.Pixel(kRedRef));
  EXPECT_EQ(setup.At(100, 75), setup.Pixel(kGreenRef));
  EXPECT_EQ(setup.At(150, 120), setup.Pixel(kGreenRef));
  EXPECT_EQ(painter->cellsBegun, 1);
  EXPECT_EQ(painter->cellsEnded, 1);
  // Everything one drawing held is released, the scales stay.
  EXPECT_EQ(painter->WorkBlock(), nullptr);
  EXPECT_EQ(painter->FeatureGeometry(1), nullptr);
  EXPECT_EQ(painter->StyleSlots(), nullptr);
  EXPECT_DOUBLE_EQ(painter->UnitScale(), 0.1);
  EXPECT_NEAR(painter->PointScale(), 3.5278, 1e-12);
  // The canvas's anti-aliasing is restored after the areas.
  EXPECT_EQ(CanvasGetAntiAlias(setup.Canvas()), 1);
}

TEST_F(CellPainterTest, PlainDrawingLeavesOutSymbolsButDrawsLines) {
  ChartBuilder builder;
  AddRoad(builder);
  AddSymbol(builder, 100, 40);
  ASSERT_NE(setup.Load(builder), nullptr);
  setup.Draw();
  EXPECT_EQ(setup.Texts().size(), 1u);
  EXPECT_EQ(setup.At(100, 75), setup.Pixel(kRedRef));

  setup.ClearTexts();
  setup.Context().plainDrawing = 1;
  setup.Draw();
  EXPECT_TRUE(setup.Texts().empty());
  EXPECT_EQ(setup.At(100, 75), setup.Pixel(kRedRef));
}

TEST_F(CellPainterTest, TiltedViewCullsPointsUnderTheHorizonBand) {
  ChartBuilder builder;
  AddSymbol(builder, 100, 140);    // near the eye: drawn
  AddSymbol(builder, 100, -3000);  // far away: projected into the band under the horizon
  ASSERT_NE(setup.Load(builder), nullptr);
  setup.Context().SetCamera3D(jPerspective::kDefaultTilt);
  setup.Draw();
  ASSERT_EQ(setup.Texts().size(), 1u);
  EXPECT_GT(setup.Texts()[0].y, 100.0);
}

TEST_F(CellPainterTest, NoStyleSlotsDrawNothingAndReleaseTheExtraction) {
  ChartBuilder builder;
  AddArea(builder, Rect(20, 20, 120, 100), u"#rff0000");
  testsupport::HeadlessCellPainter* painter = setup.Load(builder);
  ASSERT_NE(painter, nullptr);
  constexpr uint32_t kSlotBytes = kMaxStyles * sizeof(jDrawStyle);
  heapFailures.Fail([](uint32_t size) { return size == kSlotBytes; });
  setup.Draw();
  heapFailures.Stop();
  EXPECT_EQ(setup.Count(kPainterBackground, 0, 0, 199, 149), 200 * 150);
  EXPECT_EQ(painter->cellsBegun, 0);
  EXPECT_EQ(painter->WorkBlock(), nullptr);
}

// ---- The route over a base chart ----

class RouteOverlayTest : public CellPainterTest {
 protected:
  // A base chart with one road, and a router holding route points when withRoute.
  testsupport::HeadlessCellPainter* LoadBase(bool withRoute) {
    ChartBuilder builder;
    AddRoad(builder);
    testsupport::HeadlessCellPainter* painter = setup.Load(builder, kChartFlagBase);
    if (painter == nullptr || !withRoute) return painter;
    jRouter& router = setup.MapSet()->router;
    auto* points = static_cast<jPoint*>(jAlloc(2 * sizeof(jPoint), __FILE__, __LINE__));
    if (points == nullptr) return nullptr;
    jGeoPoint a;
    jGeoPoint b;
    setup.Context().ScreenToGeo(30.0, 30.0, a.latitude, a.longitude);
    setup.Context().ScreenToGeo(170.0, 120.0, b.latitude, b.longitude);
    points[0] = {RoundToInt(a.latitude * kTenthsPerRadian), RoundToInt(a.longitude * kTenthsPerRadian)};
    points[1] = {RoundToInt(b.latitude * kTenthsPerRadian), RoundToInt(b.longitude * kTenthsPerRadian)};
    router.multiMapPoints = points;
    router.multiMapPointCount = 2;
    setup.Context().routeFinish = b;
    return painter;
  }
};

TEST_F(RouteOverlayTest, WithARouteOnlyTheRouteLayersAreDrawn) {
  testsupport::HeadlessCellPainter* painter = LoadBase(true);
  ASSERT_NE(painter, nullptr);
  setup.Draw();
  // The finish flag is drawn; the road of the base chart is not.
  bool finish = false;
  for (const auto& text : setup.Texts()) finish = finish || text.text == u"F";
  EXPECT_TRUE(finish);
  EXPECT_EQ(setup.Count(kRedRef, 0, 70, 199, 80), 0);
  EXPECT_EQ(painter->cellsBegun, 0);
}

TEST_F(RouteOverlayTest, WithoutARouteTheBaseChartsObjectsAreDrawn) {
  testsupport::HeadlessCellPainter* painter = LoadBase(false);
  ASSERT_NE(painter, nullptr);
  EXPECT_EQ(painter->DrawRouteOverlay(setup.Dc(), 0, 0, 199, 149), 0);
  setup.Draw();
  EXPECT_EQ(setup.At(100, 75), setup.Pixel(kRedRef));
}

TEST_F(RouteOverlayTest, RouteIsNotDrawnWhileTheRouteLineIsActiveOrTheOverlayOff) {
  ASSERT_NE(LoadBase(true), nullptr);
  setup.Context().routeLineActive = 1;
  setup.Draw();
  EXPECT_EQ(setup.At(100, 75), setup.Pixel(kRedRef));
  setup.Context().routeLineActive = 0;
  setup.Context().routeOverlay = 0;
  setup.Draw();
  EXPECT_EQ(setup.At(100, 75), setup.Pixel(kRedRef));
}

// ---- Extractions kept from frame to frame ----

// Within a frame of the map pass a drawing's extraction stays for the next frame; the frame's
// end lets go what it did not draw.
TEST_F(CellPainterTest, AFrameKeepsWhatItDrewAndLetsGoWhatItDidNot) {
  ChartBuilder builder;
  AddArea(builder, Rect(20, 20, 120, 100), u"#rff0000");
  testsupport::HeadlessCellPainter* painter = setup.Load(builder);
  ASSERT_NE(painter, nullptr);
  jDrawListCache& cache = setup.Context().drawListCache;

  cache.BeginFrame(true);
  setup.Draw();
  cache.EndFrame();
  ASSERT_TRUE(painter->IsKept());
  const jPartBuffer* kept = painter->FeatureGeometry(1);
  ASSERT_NE(kept, nullptr);
  EXPECT_EQ(cache.KeptCount(), 1u);

  // Drawn again in the next frame: the same extraction, and the same picture.
  cache.BeginFrame(true);
  setup.Draw();
  cache.EndFrame();
  EXPECT_EQ(painter->FeatureGeometry(1), kept);
  EXPECT_EQ(setup.At(50, 40), setup.Pixel(kRedRef));

  // Not drawn in a frame: released at its end.
  cache.BeginFrame(true);
  cache.EndFrame();
  EXPECT_FALSE(painter->IsKept());
  EXPECT_EQ(painter->WorkBlock(), nullptr);
  EXPECT_EQ(cache.KeptCount(), 0u);

  // Outside a frame nothing is kept.
  setup.Draw();
  EXPECT_FALSE(painter->IsKept());
  EXPECT_EQ(painter->WorkBlock(), nullptr);
}

// An extraction that missed some geometry for lack of memory is drawn once and not kept.
TEST_F(CellPainterTest, AnExtractionMissingGeometryIsNotKept) {
  ChartBuilder builder;
  AddArea(builder, Rect(20, 20, 120, 100), u"#rff0000");
  // A road taken backwards: its points are copied into a buffer of its own.
  builder.AddFeature(builder.AddAttrList(jClassCode::kLine,
                                         {ChartAttr::Text(jAttrKey::kStyleText, u"#w40rff0000")}),
                     kKindObject | kKindReversed, builder.AddObject({{20, 75}, {180, 75}}));
  testsupport::HeadlessCellPainter* painter = setup.Load(builder);
  ASSERT_NE(painter, nullptr);
  jDrawListCache& cache = setup.Context().drawListCache;
  // The road's two points: its feature buffer is the one 32-byte block of the drawing.
  heapFailures.Fail([](uint32_t size) { return size == 2 * sizeof(jPointD); });
  cache.BeginFrame(true);
  setup.Draw();
  cache.EndFrame();
  heapFailures.Stop();
  EXPECT_EQ(setup.At(50, 40), setup.Pixel(kRedRef));
  EXPECT_FALSE(painter->IsKept());
  EXPECT_EQ(cache.KeptCount(), 0u);
}

// A chart keeps a copy of a style text for each object that has it (every house of a quarter):
// the copies share one remembered parse, and each object still draws with it.
TEST_F(CellPainterTest, StyleTextCopiesShareOneRememberedParse) {
  ChartBuilder builder;
  constexpr int kHouses = 12;
  for (int i = 0; i < kHouses; ++i) {
    const int32_t left = 10 + i * 15;
    AddArea(builder, Rect(left, 60, left + 10, 95), u"#r00ff00");
  }
  AddArea(builder, Rect(20, 110, 60, 140), u"#rff0000");
  jCellPainter* painter = setup.Load(builder);
  ASSERT_NE(painter, nullptr);
  jDrawListCache& cache = setup.Context().drawListCache;
  cache.BeginFrame(true);
  setup.Draw();
  cache.EndFrame();
  EXPECT_EQ(painter->RememberedParseCount(), 2u);
  for (int i = 0; i < kHouses; ++i) {
    EXPECT_EQ(setup.At(15 + i * 15, 80), setup.Pixel(kGreenRef)) << "house " << i;
  }
  EXPECT_EQ(setup.At(40, 125), setup.Pixel(kRedRef));
}

// Style texts are parsed once per text and the way they are asked for: features sharing a list,
// and a text read as an object's second style text, draw as their own parse would, in the frame
// that parses them and in the next one, which draws from the kept parse.
TEST_F(CellPainterTest, RememberedStylesDrawAsTheirOwnParse) {
  ChartBuilder builder;
  const auto style = [](const char16_t* text) {
    return ChartAttr::Text(jAttrKey::kStyleText, text);
  };
  const uint32_t red = builder.AddAttrList(jClassCode::kLine, {style(u"#w40rff0000")});
  builder.AddObjectFeature(builder.AddObject({{20, 40}, {180, 40}}), red);
  builder.AddObjectFeature(builder.AddObject({{20, 110}, {180, 110}}), red);
  // A green casing, then the red core as the object's second style text.
  builder.AddObjectFeature(
      builder.AddObject({{100, 10}, {100, 140}}),
      builder.AddAttrList(jClassCode::kLine, {style(u"#w80r00ff00"), style(u"#w40rff0000")}));
  // Areas read their remembered styles in place, a shared text as its own.
  AddArea(builder, Rect(20, 60, 60, 95), u"#r00ff00");
  AddArea(builder, Rect(140, 60, 180, 95), u"#r00ff00");
  ASSERT_NE(setup.Load(builder), nullptr);
  jDrawListCache& cache = setup.Context().drawListCache;
  for (int frame = 0; frame < 2; ++frame) {
    SCOPED_TRACE(frame);
    cache.BeginFrame(true);
    setup.Draw();
    cache.EndFrame();
    EXPECT_EQ(setup.At(50, 40), setup.Pixel(kRedRef));
    EXPECT_EQ(setup.At(50, 110), setup.Pixel(kRedRef));
    EXPECT_EQ(setup.At(100, 25), setup.Pixel(kRedRef));
    EXPECT_EQ(setup.At(103, 25), setup.Pixel(kGreenRef));
    EXPECT_EQ(setup.At(40, 80), setup.Pixel(kGreenRef));
    EXPECT_EQ(setup.At(160, 80), setup.Pixel(kGreenRef));
  }
}

// A chart is extracted only when a list of it is of a class the painter draws and not hidden at
// the view's scale: a routing chart's roads alone, or with lines whose limits hide them, leave it
// unextracted (no cell begun), and the frame is the one extracting the chart would have drawn;
// a chart with anything to draw at the scale is extracted and drawn.
TEST_F(CellPainterTest, AChartIsExtractedOnlyWhenSomethingOfItDrawsAtTheViewsScale) {
  // Limits on either side of the view's scale, which need not be whole.
  const double viewScale = setup.Context().Scale();
  ASSERT_GT(viewScale, 2.0);
  const auto below = static_cast<int32_t>(std::floor(viewScale)) - 1;
  const auto above = static_cast<int32_t>(std::ceil(viewScale));
  const auto line = [](std::vector<ChartAttr> limits) {
    return [limits](ChartBuilder& builder) {
      std::vector<ChartAttr> attrs = limits;
      attrs.push_back(ChartAttr::Text(jAttrKey::kStyleText, u"#w40r00ff00"));
      builder.AddObjectFeature(builder.AddObject({{20, 40}, {180, 40}}),
                               builder.AddAttrList(jClassCode::kLine, attrs));
    };
  };
  struct Case {
    const char* label;
    std::function<void(ChartBuilder&)> add;
    bool extracted;
  };
  const Case cases[] = {
      {"the roads alone", [](ChartBuilder&) {}, false},
      {"a line beyond its smallest scale", line({ChartAttr::Int(jAttrKey::kMinScale, below)}),
       false},
      {"a line up to its largest scale", line({ChartAttr::Int(jAttrKey::kMaxScale, above)}), false},
      {"a line within its smallest scale", line({ChartAttr::Int(jAttrKey::kMinScale, above)}),
       true},
      {"a line past its largest scale", line({ChartAttr::Int(jAttrKey::kMaxScale, below)}), true},
      {"a line without limits", line({}), true},
      {"an area",
       [](ChartBuilder& builder) { AddArea(builder, Rect(20, 90, 60, 120), u"#r00ff00"); }, true},
      {"a point symbol", [](ChartBuilder& builder) { AddSymbol(builder, 100, 110); }, true},
  };
  GraphicsCanvas* canvas = setup.Canvas();
  const auto pixels = [&] {
    std::vector<uint16_t> all;
    for (int32_t y = 0; y < canvas->height; ++y) {
      const uint16_t* row = CanvasRow(canvas, y);
      all.insert(all.end(), row, row + canvas->width);
    }
    return all;
  };
  const uint16_t background = setup.Pixel(kPainterBackground);
  const auto inked = [&](const std::vector<uint16_t>& frame) {
    return std::count(frame.begin(), frame.end(), background) < std::ssize(frame);
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    ChartBuilder builder;
    AddRoad(builder, jClassCode::kRoad);
    c.add(builder);
    testsupport::HeadlessCellPainter* painter = setup.Load(builder, kChartFlagBase);
    ASSERT_NE(painter, nullptr);
    painter->extractAlways = true;
    setup.Draw();
    const std::vector<uint16_t> extracting = pixels();
    EXPECT_EQ(inked(extracting), c.extracted);
    // The chart loaded anew, so that the second drawing remembers nothing of the first.
    painter = setup.Load(builder, kChartFlagBase);
    ASSERT_NE(painter, nullptr);
    setup.Draw();
    EXPECT_EQ(painter->cellsBegun, c.extracted ? 1 : 0);
    if (!c.extracted) {
      EXPECT_TRUE(pixels() == extracting);
    }
  }
}

// One text read the way an area reads it and, right after, the way a line does: each gets its
// own parse, so the line that follows the area with the same text still has its dashes.
TEST_F(CellPainterTest, OneTextReadTwoWaysInARowKeepsEachWaysParse) {
  const char16_t* const text = u"#w40rff0000p20:20";
  ChartBuilder builder;
  AddArea(builder, Rect(20, 110, 60, 140), text);
  builder.AddObjectFeature(
      builder.AddObject({{20, 40}, {180, 40}}),
      builder.AddAttrList(jClassCode::kLine, {ChartAttr::Text(jAttrKey::kStyleText, text)}));
  ASSERT_NE(setup.Load(builder), nullptr);
  setup.Draw();
  EXPECT_EQ(setup.At(40, 125), setup.Pixel(kRedRef));
  int red = 0;
  for (int32_t x = 30; x < 170; ++x) red += setup.At(x, 40) == setup.Pixel(kRedRef) ? 1 : 0;
  EXPECT_GT(red, 140 / 4);
  EXPECT_LT(red, 140 * 3 / 4);
}

}  // namespace cell_painter_test
