// The map drawing pass over small map files: which map sets are drawn, how unseen ones age and
// lose their charts, the base-cell choice, the search map, and the failure paths.
#include "engine/draw/jMapPass.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/geometry/jTrig.h"
#include "engine/graphics/graphics.h"
#include "engine/core/jMapTable.h"
#include "engine/draw/tilt/jTiltCamera.h"
#include "engine/map/chart/jChartKeys.h"
#include "engine/map/chart/jChartSet.h"
#include "engine/map/chart/jUpdatableChart.h"
#include "platform/DebugOutput.h"
#include "platform/files/File.h"
#include "platform/MemoryStatus.h"
#include "tests/support/builders/CatalogBuilder.h"
#include "tests/support/contexts/DrawContextMaps.h"
#include "tests/support/contexts/HeadlessCellPainter.h"
#include "tests/support/contexts/HeadlessDrawContext.h"
#include "tests/support/contexts/MapTextSetup.h"
#include "tests/support/program/TempFolder.h"
#include "tools/mapwriter/ChartBuilder.h"
#include "tools/mapwriter/MapArchiveBuilder.h"

namespace {

using testsupport::HeadlessCellPainter;
using testsupport::HeadlessDrawContext;

constexpr uint64_t kMiB = 1048576;

void SetFreeMemory(uint64_t bytes) {
  platform::SetMemoryStatusSource([bytes] {
    platform::MemoryStatus status;
    status.availPhysBytes = bytes;
    return status;
  });
}

TEST(MapAgeLimit, FollowsTheFreePhysicalMemory) {
  struct Case {
    uint64_t freeBytes;
    int32_t limit;
  };
  const Case cases[] = {{0, 1},        {kMiB - 1, 1}, {kMiB, 2},
                        {4 * kMiB, 5}, {5 * kMiB, 6}, {512 * kMiB, 6}};
  for (const Case& c : cases) {
    SetFreeMemory(c.freeBytes);
    EXPECT_EQ(MapAgeLimit(), c.limit) << c.freeBytes;
  }
  platform::SetMemoryStatusSource({});
}

// Two test maps (both cover 55..56 N, 37..38 E, catalog scale 10000, a base chart and one
// ordinary chart on a shown layer), the first one current, the view in their middle.
class MapPass : public ::testing::Test {
 protected:
  void SetUp() override {
    SetFreeMemory(2 * kMiB);  // age limit 3
    // The glyph font with the symbol faces the flags are drawn with.
    platform::SetDebugOutputSink([](std::string_view) {});
    ASSERT_TRUE(platform::WriteFileAtomically(m_folder.File(u"system.oaf"),
                                              testsupport::MapTextFontBytes()));
    m_context = std::make_unique<HeadlessDrawContext>();
    testsupport::TestMapSpec spec;
    spec.layers = {"extra"};
    spec.drawnLine = true;
    for (const char16_t* name : {u"a.dcm", u"b.dcm"}) {
      const std::u16string path = m_folder.File(name);
      ASSERT_TRUE(testsupport::WriteTestMap(path, spec));
      ASSERT_TRUE(testsupport::AddUnopenedMap(*m_context, path));
    }
    m_context->makeCellPainters = true;
    ASSERT_TRUE(m_context->MakeCanvases(240, 320));
    ASSERT_EQ(m_context->SelectMapByName(m_folder.File(u"a.dcm")), 0);
    CenterOn(55.5, 37.5);
  }
  void TearDown() override {
    m_context.reset();
    platform::SetMemoryStatusSource({});
    platform::SetDebugOutputSink({});
  }

  void CenterOn(double latDeg, double lonDeg) {
    const jGeoPoint point{latDeg * kRadiansPerDegree, lonDeg * kRadiansPerDegree};
    const jPoint anchor{120, 160};
    m_context->SetView(25000.0, &point, &anchor);
  }
  jChartSet* Set(int32_t index) {
    return jChartSet::Of(m_context->MapTable().Entry(index)->MapSet());
  }
  int Pass() { return m_context->DrawMaps(m_context->Dc(0), m_context->GetViewRect()); }
  static HeadlessCellPainter* Painter(const jChartEntry& entry) {
    return entry.chart != nullptr ? dynamic_cast<HeadlessCellPainter*>(entry.chart->DrawList())
                                  : nullptr;
  }

  testsupport::ScopedProgramFolder m_folder;
  std::unique_ptr<HeadlessDrawContext> m_context;
};

TEST_F(MapPass, TheCoveringMapIsDrawnAndHidesTheOtherWhichAgesAndUnloads) {
  ASSERT_NE(m_context->ChooseCell(Set(0)), nullptr);
  ASSERT_EQ(m_context->OpenMapFile(m_context->MapTable().Entry(1), {}), 0);
  jChartSet* hidden = Set(1);
  ASSERT_NE(hidden, nullptr);
  ASSERT_EQ(hidden->chartCount, 2);
  hidden->entries[1].chart = new jUpdatableChart();  // an ordinary chart held from before

  for (int pass = 1; pass <= 3; ++pass) {
    ASSERT_EQ(Pass(), 1);
    EXPECT_EQ(MapAge(*hidden), pass);
    EXPECT_EQ(MapAge(*Set(0)), 0);
    EXPECT_EQ(hidden->entries[1].chart == nullptr, pass == 3) << "pass " << pass;
  }
  // The drawn map loaded its layer chart and both of its cells were painted every pass.
  jChartSet* drawn = Set(0);
  for (int32_t i = 0; i < drawn->chartCount; ++i) {
    const HeadlessCellPainter* painter = Painter(drawn->entries[i]);
    ASSERT_NE(painter, nullptr) << i;
    EXPECT_EQ(painter->cellsBegun, 3) << i;
  }
  EXPECT_EQ(m_context->drawingRect.left, -1);
  EXPECT_EQ(m_context->Message()[0], u'\0');
}

// A region map (catalog scale 10000, "#scamax:100000") and the larger map over it (scale
// 100000): close up the region covers the view and hides the larger map; further out than its
// largest scale the region is not drawn (it ages) and the larger map is, though the region is
// the current map.
TEST(MapPassScales, BeyondItsLargestScaleARegionGivesWayToTheLargerMap) {
  SetFreeMemory(2 * kMiB);
  platform::SetDebugOutputSink([](std::string_view) {});
  testsupport::ScopedProgramFolder folder;
  ASSERT_TRUE(
      platform::WriteFileAtomically(folder.File(u"system.oaf"), testsupport::MapTextFontBytes()));
  HeadlessDrawContext context;
  testsupport::TestMapSpec region;
  region.layers = {"extra"};
  region.maxScale = 100000;
  region.drawnLine = true;
  testsupport::TestMapSpec larger = region;
  larger.scale = 100000;
  larger.maxScale = 0;
  ASSERT_TRUE(testsupport::WriteTestMap(folder.File(u"region.dcm"), region));
  ASSERT_TRUE(testsupport::WriteTestMap(folder.File(u"larger.dcm"), larger));
  ASSERT_TRUE(testsupport::AddUnopenedMap(context, folder.File(u"region.dcm")));
  ASSERT_TRUE(testsupport::AddUnopenedMap(context, folder.File(u"larger.dcm")));
  context.makeCellPainters = true;
  ASSERT_TRUE(context.MakeCanvases(240, 320));
  ASSERT_EQ(context.SelectMapByName(folder.File(u"region.dcm")), 0);
  ASSERT_EQ(context.OpenMapFile(context.MapTable().Entry(1), {}), 0);
  const auto set = [&](int32_t i) { return jChartSet::Of(context.MapTable().Entry(i)->MapSet()); };
  const auto layerDrawn = [&](int32_t i) {
    const jChartEntry& entry = set(i)->entries[1];
    const auto* painter = entry.chart != nullptr
                              ? dynamic_cast<HeadlessCellPainter*>(entry.chart->DrawList())
                              : nullptr;
    return painter != nullptr ? painter->cellsBegun : 0;
  };
  struct Case {
    double scale;
    bool regionDrawn;
  };
  for (const Case c : {Case{50000.0, true}, Case{100000.0, true}, Case{200000.0, false}}) {
    SCOPED_TRACE(c.scale);
    const jGeoPoint point{55.5 * kRadiansPerDegree, 37.5 * kRadiansPerDegree};
    const jPoint anchor{120, 160};
    context.SetView(c.scale, &point, &anchor);
    const int regionBefore = layerDrawn(0);
    const int largerBefore = layerDrawn(1);
    ASSERT_EQ(context.DrawMaps(context.Dc(0), context.GetViewRect()), 1);
    EXPECT_EQ(layerDrawn(0) > regionBefore, c.regionDrawn);
    EXPECT_EQ(layerDrawn(1) > largerBefore, !c.regionDrawn);
    EXPECT_EQ(MapAge(*set(0)) > 0, !c.regionDrawn);
  }
  platform::SetMemoryStatusSource({});
  platform::SetDebugOutputSink({});
}

// A map whose charts are cut by place and by scale band, as a country's overview is: a pass
// takes (loads and draws) exactly the charts whose box meets the view and whose band holds its
// scale, releases the charts it held that it does not take, and keeps those flagged to stay
// loaded ('&'). Every chart not to be taken is held (an empty chart) before each pass.
TEST(MapPassCharts, APassTakesTheChartsOfTheViewsPlaceAndScaleAlone) {
  SetFreeMemory(512 * kMiB);
  platform::SetDebugOutputSink([](std::string_view) {});
  testsupport::ScopedProgramFolder folder;
  ASSERT_TRUE(
      platform::WriteFileAtomically(folder.File(u"system.oaf"), testsupport::MapTextFontBytes()));
  // Quadrants of the map (south, west), each 0.45 degrees a side.
  struct Square {
    const char* name;
    double south;
    double west;
  };
  const Square squares[] = {
      {"sw", 55.0, 37.0}, {"se", 55.0, 37.55}, {"nw", 55.55, 37.0}, {"ne", 55.55, 37.55}};
  struct Band {
    const char* name;
    int32_t lower;
    int32_t upper;  // 0: none
  };
  const Band bands[] = {{"near", 0, 50000}, {"middle", 50000, 500000}};
  testsupport::CatalogBuilder catalog;
  catalog.Title("Cut").Version(7).Scale(10000).Extent(56, 37, 55, 38);
  std::vector<testsupport::CatalogChart> charts;
  testsupport::CatalogChart base;
  base.name = "@base";
  base.north = 55.99;
  base.west = 37.01;
  base.south = 55.01;
  base.east = 37.99;
  charts.push_back(base);
  for (const Band& band : bands) {
    for (const Square& square : squares) {
      testsupport::CatalogChart chart;
      chart.name = std::string(band.name) + "-" + square.name;
      chart.south = square.south;
      chart.west = square.west;
      chart.north = square.south + 0.45;
      chart.east = square.west + 0.45;
      chart.scaleLower = band.lower;
      chart.scaleUpper = band.upper;
      chart.layer = "extra";
      charts.push_back(chart);
    }
  }
  testsupport::CatalogChart far = base;
  far.name = "far";
  far.scaleLower = 500000;
  far.layer = "extra";
  charts.push_back(far);
  testsupport::CatalogChart away = far;  // far out of every view
  away.name = "far-away";
  away.north = 11.0;
  away.west = 10.0;
  away.south = 10.5;
  away.east = 10.5;
  charts.push_back(away);
  testsupport::CatalogChart kept = base;
  kept.name = "&near-kept";
  kept.scaleUpper = 50000;
  kept.layer = "extra";
  charts.push_back(kept);

  mapwriter::ChartBuilder builder;
  builder.AddObjectFeature(builder.AddObject({{0, 0}, {500, 800}}),
                           builder.AddAttrList(jClassCode::kLine, {}));
  const std::string chartBytes = builder.Build();
  mapwriter::MapArchiveBuilder archive;
  for (const testsupport::CatalogChart& chart : charts) {
    catalog.Chart(chart);
    const std::string name = chart.name.substr(chart.name.find_first_not_of("&@"));
    archive.Add(name, chartBytes);
  }
  archive.Add("Catalog", catalog.Build());
  ASSERT_TRUE(archive.WriteTo(folder.File(u"cut.dcm")));

  HeadlessDrawContext context;
  ASSERT_TRUE(testsupport::AddUnopenedMap(context, folder.File(u"cut.dcm")));
  context.makeCellPainters = true;
  ASSERT_TRUE(context.MakeCanvases(240, 320));
  ASSERT_EQ(context.SelectMapByName(folder.File(u"cut.dcm")), 0);
  jChartSet& set = *jChartSet::Of(context.MapTable().Entry(0)->MapSet());
  ASSERT_EQ(set.chartCount, static_cast<int32_t>(charts.size()));

  struct Case {
    double scale;
    double latDeg;
    double lonDeg;
    std::vector<std::string> taken;
  };
  const Case cases[] = {
      {25000.0, 55.25, 37.25, {"near-sw", "&near-kept"}},
      {50000.0, 55.8, 37.8, {"near-ne", "&near-kept"}},
      {50001.0, 55.8, 37.8, {"middle-ne"}},
      {200000.0, 55.25, 37.8, {"middle-se"}},
      {1000000.0, 55.5, 37.5, {"far"}},
      {25000.0, 55.8, 37.25, {"near-nw", "&near-kept"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "1:" << c.scale << " at " << c.latDeg << ", " << c.lonDeg);
    const auto taken = [&](int32_t i) {
      return std::find(c.taken.begin(), c.taken.end(), charts[i].name) != c.taken.end();
    };
    std::vector<int> begun(charts.size(), 0);
    for (int32_t i = 1; i < set.chartCount; ++i) {
      jChartEntry& entry = set.entries[i];
      if (entry.chart == nullptr && !taken(i)) entry.chart = new jUpdatableChart();
      if (const auto* painter = entry.chart != nullptr
                                    ? dynamic_cast<HeadlessCellPainter*>(entry.chart->DrawList())
                                    : nullptr) {
        begun[i] = painter->cellsBegun;
      }
    }
    const jGeoPoint point{c.latDeg * kRadiansPerDegree, c.lonDeg * kRadiansPerDegree};
    const jPoint anchor{120, 160};
    context.SetView(c.scale, &point, &anchor);
    ASSERT_EQ(context.DrawMaps(context.Dc(0), context.GetViewRect()), 1);
    for (int32_t i = 1; i < set.chartCount; ++i) {
      SCOPED_TRACE(charts[i].name);
      const jChartEntry& entry = set.entries[i];
      EXPECT_EQ(entry.chart != nullptr, taken(i) || entry.HasAmpFlag());
      const auto* painter = entry.chart != nullptr
                                ? dynamic_cast<HeadlessCellPainter*>(entry.chart->DrawList())
                                : nullptr;
      EXPECT_EQ(painter != nullptr && painter->cellsBegun > begun[i], taken(i));
    }
  }
  platform::SetMemoryStatusSource({});
  platform::SetDebugOutputSink({});
}

// Free memory drops while a map is unseen: its charts go once its age reaches or passes the
// smaller limit, whether it is out of view or hidden under a covering map; the counter stays
// at the limit.
TEST_F(MapPass, AShrinkingAgeLimitUnloadsAMapAlreadyPastIt) {
  struct Case {
    const char* label;
    double latDeg;
    double lonDeg;
  };
  const Case cases[] = {{"hidden under the covering map", 55.5, 37.5},
                        {"out of view", 10.0, 10.0}};
  for (const Case& c : cases) {
    SetFreeMemory(2 * kMiB);  // age limit 3
    ASSERT_NE(m_context->ChooseCell(Set(0)), nullptr);
    ASSERT_EQ(m_context->OpenMapFile(m_context->MapTable().Entry(1), {}), 0);
    jChartSet* unseen = Set(1);
    ASSERT_NE(unseen, nullptr);
    MapAge(*unseen) = 0;
    CenterOn(c.latDeg, c.lonDeg);
    for (int pass = 1; pass <= 2; ++pass) ASSERT_EQ(Pass(), 1);
    if (unseen->entries[1].chart == nullptr) unseen->entries[1].chart = new jUpdatableChart();
    ASSERT_EQ(MapAge(*unseen), 2) << c.label;

    SetFreeMemory(0);  // age limit 1
    ASSERT_EQ(Pass(), 1);
    EXPECT_EQ(unseen->entries[1].chart, nullptr) << c.label;
    EXPECT_EQ(MapAge(*unseen), 2) << c.label;
    // A chart loaded meanwhile goes on the next pass; the counter does not run on.
    unseen->entries[1].chart = new jUpdatableChart();
    for (int pass = 0; pass < 3; ++pass) ASSERT_EQ(Pass(), 1);
    EXPECT_EQ(unseen->entries[1].chart, nullptr) << c.label;
    EXPECT_LE(MapAge(*unseen), 2) << c.label;
  }
}

TEST_F(MapPass, AMapOutOfViewAgesWhileTheCurrentBaseCellIsStillDrawn) {
  ASSERT_NE(m_context->ChooseCell(Set(0)), nullptr);
  CenterOn(10.0, 10.0);
  ASSERT_EQ(Pass(), 1);
  EXPECT_EQ(MapAge(*Set(0)), 1);
  // Its base chart is kept: the current map's road graph lives in it.
  jChartSet* current = Set(0);
  EXPECT_NE(current->entries[current->LastBaseEntry()].chart, nullptr);
}

TEST_F(MapPass, ARefusedMapLockDrawsNothing) {
  m_context->locks.SetRefuse(HeadlessDrawContext::LockId::kMapData, true);
  EXPECT_EQ(Pass(), 0);
  EXPECT_EQ(m_context->drawingRect.left, -1);
  EXPECT_EQ(m_context->DrawView(m_context->Dc(0), 0, 0, 239, 319), 0);
  EXPECT_EQ(m_context->drawingState, kDrawingIdle);
}

TEST_F(MapPass, ChooseCellLoadsTheBaseCellOnceAndRemembersIt) {
  EXPECT_EQ(m_context->ChooseCell(nullptr), nullptr);
  jChartSet* set = Set(0);
  jUpdatableChart* chart = m_context->ChooseCell(set);
  ASSERT_NE(chart, nullptr);
  EXPECT_EQ(set->activeEntry, set->LastBaseEntry());
  EXPECT_NE(chart->DrawList(), nullptr);
  const int painters = m_context->cellPainters;
  EXPECT_EQ(m_context->ChooseCell(set), chart);
  EXPECT_EQ(m_context->cellPainters, painters);
}

TEST_F(MapPass, ChooseCellWithoutAPainterReleasesTheChart) {
  m_context->failCellPainter = true;
  jChartSet* set = Set(0);
  EXPECT_EQ(m_context->ChooseCell(set), nullptr);
  EXPECT_EQ(set->entries[set->LastBaseEntry()].chart, nullptr);
}

TEST_F(MapPass, SelectMapWithoutAnIndexChart) {
  jMapTable& table = m_context->MapTable();
  ASSERT_EQ(table.chosen, -1);
  EXPECT_FALSE(SelectMap(*m_context, -1, false));  // already the search map: nothing happens
  // The test maps have no '*' chart: the map becomes the search map without an index chart.
  EXPECT_FALSE(SelectMap(*m_context, 1, true));
  EXPECT_EQ(table.chosen, 1);
  EXPECT_TRUE(SelectMap(*m_context, -1, false));
  EXPECT_EQ(table.chosen, -1);
}

TEST_F(MapPass, TheStatusMessageIsShownOnce) {
  GraphicsCanvas* canvas = m_context->Canvas(0);
  const uint16_t white = ColorToPixel(canvas, 0xFFFFFF);
  auto inked = [&] {
    int32_t count = 0;
    for (int32_t y = 0; y < 30; ++y) {
      const uint16_t* row = CanvasRow(canvas, y);
      for (int32_t x = 0; x < canvas->width; ++x) count += row[x] != white ? 1 : 0;
    }
    return count;
  };
  CanvasClear(canvas, 0xFFFFFF);
  m_context->SetMessage(kCannotAttachText);
  DrawStatusMessage(*m_context, m_context->Dc(0));
  EXPECT_GT(inked(), 0);
  EXPECT_EQ(m_context->Message()[0], u'\0');
  CanvasClear(canvas, 0xFFFFFF);
  DrawStatusMessage(*m_context, m_context->Dc(0));
  EXPECT_EQ(inked(), 0);
}

TEST_F(MapPass, TheFinishFlagIsDrawnNearTheViewUnlessTheRouteLineIsActive) {
  GraphicsCanvas* canvas = m_context->Canvas(0);
  auto changedPixels = [&](double latDeg, double lonDeg, uint8_t routeLineActive) {
    CanvasClear(canvas, 0xFFFFFF);
    m_context->routeFinish = jGeoPoint{latDeg * kRadiansPerDegree, lonDeg * kRadiansPerDegree};
    m_context->routeLineActive = routeLineActive;
    DrawOverlays(*m_context, m_context->Dc(0));
    const uint16_t white = ColorToPixel(canvas, 0xFFFFFF);
    int32_t count = 0;
    for (int32_t y = 0; y < canvas->height; ++y) {
      const uint16_t* row = CanvasRow(canvas, y);
      for (int32_t x = 0; x < canvas->width; ++x) count += row[x] != white ? 1 : 0;
    }
    return count;
  };
  EXPECT_GT(changedPixels(55.5, 37.5, 0), 0);
  EXPECT_EQ(changedPixels(55.5, 37.5, 1), 0);   // the route line's (still drawn by nothing)
  EXPECT_EQ(changedPixels(55.9, 37.9, 0), 0);   // far outside the view
}

TEST_F(MapPass, TheTiltedViewShowsTheSkyAboveTheHorizonByDayAndByNight) {
  ASSERT_NE(m_context->ChooseCell(Set(0)), nullptr);
  // A steep camera with a wide field of view sees the horizon; the program's one camera is
  // put back afterwards.
  jPerspective& camera = jPerspective::Instance();
  const double tilt = camera.GetTilt();
  const double fieldOfView = camera.GetFieldOfView();
  ASSERT_EQ(camera.SetTilt(78.0), 1);
  ASSERT_EQ(camera.SetFieldOfView(80.0), 1);
  m_context->SetCamera3D(80.0);
  ASSERT_TRUE(m_context->CameraOn());
  GraphicsCanvas* canvas = m_context->Canvas(0);
  for (bool night : {false, true}) {
    m_context->SetNightMode(night);
    CanvasClear(canvas, 0xFFFFFF);
    ASSERT_EQ(m_context->DrawView(m_context->Dc(0), 0, 0, 239, 319), 1);
    ASSERT_NE(m_context->horizonFlag, 0);
    const uint32_t sky =
        night ? m_context->MakeColor(0, 0, 80) : m_context->MakeColor(176, 176, 255);
    EXPECT_EQ(CanvasRow(canvas, 0)[120], ColorToPixel(canvas, sky)) << (night ? "night" : "day");
    EXPECT_EQ(m_context->drawingState, kDrawingIdle);
  }
  camera.SetTilt(tilt);
  camera.SetFieldOfView(fieldOfView);
}

}  // namespace
