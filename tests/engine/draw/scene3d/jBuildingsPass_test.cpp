// The 3D buildings pass of one map set (DrawBuildings3D): which cells are painted flat, and when,
// what goes to the renderer, and its timings.
#include "engine/draw/jMapPass.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/text/jErrorLog.h"
#include "engine/draw/painter/jDrawAttributes.h"
#include "engine/draw/jDrawContext.h"
#include "engine/draw/tilt/jTiltCamera.h"
#include "engine/draw/tilt/jTiltRenderer.h"
#include "engine/map/chart/jChartSet.h"
#include "platform/Clock.h"
#include "tests/support/contexts/CellPainterSetup.h"
#include "tests/support/program/TempFolder.h"

namespace {

using mapwriter::ChartAttr;
using mapwriter::ChartBuilder;
using mapwriter::ChartPoint;
using mapwriter::ChartWord;
using testsupport::CellPainterSetup;

// A painter that notes, each time it paints its cell flat, how many roofs the renderer holds.
class NotingPainter final : public testsupport::HeadlessCellPainter {
 public:
  using HeadlessCellPainter::HeadlessCellPainter;
  void BeginCell(DeviceContext dc, int32_t left, int32_t top, int32_t right,
                 int32_t bottom) override {
    HeadlessCellPainter::BeginCell(dc, left, top, right, bottom);
    roofsWhenPainted.push_back(DrawContext()->renderer->RoofEntries().Count());
  }
  std::vector<int32_t> roofsWhenPainted;
};

// A clock that reads the given ticks in turn, then keeps the last.
class ScriptedClock final : public platform::Clock {
 public:
  explicit ScriptedClock(std::deque<uint32_t> ticks) : m_ticks(std::move(ticks)) {
    platform::SetClock(this);
  }
  ~ScriptedClock() override { platform::SetClock(nullptr); }
  uint32_t TickCountMs() override {
    if (m_ticks.size() > 1) {
      const uint32_t now = m_ticks.front();
      m_ticks.pop_front();
      return now;
    }
    return m_ticks.empty() ? 0 : m_ticks.front();
  }
  platform::LocalDateTime LocalTime() override { return {}; }

 private:
  std::deque<uint32_t> m_ticks;
};

// One chart with one building near the bottom of a 200 x 150 view, listed three times: a flat
// cell, a cell with 3D content (an area height) and a flat cell again.
class BuildingsPass : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(setup.Ready());
    ChartBuilder builder;
    const std::vector<ChartPoint> ring = {{60, 110}, {60, 140}, {140, 140}, {140, 110}, {60, 110}};
    builder.AddCompositeFeature(
        builder.AddSubFeatureBlock({ChartWord::SubObject(builder.AddObject(ring), false, true)}),
        builder.AddAttrList(jClassCode::kArea, {ChartAttr::Int(jAttrKey::kColour, 0x808080)}));
    ASSERT_NE(setup.Load(builder, 0, true), nullptr);
    jUpdatableChart* chart = setup.Chart();
    chart->SetDrawList(std::make_unique<NotingPainter>(chart));
    painter = static_cast<NotingPainter*>(chart->DrawList());
    painter->Rebuild();
    for (jChartEntry& entry : entries) entry.chart = chart;
    entries[1].areaHeight = 20;
    context().buildings = 1;
    ASSERT_NE(context().renderer, nullptr);
  }
  void TearDown() override { context().SetCamera3D(0.0); }

  testsupport::HeadlessDrawContext& context() { return setup.Context(); }
  // Runs the pass over the listed entries; the milliseconds it adds.
  uint32_t Pass(std::vector<int> listed, bool has3D = true) {
    std::vector<jChartEntry*> cells;
    for (int i : listed) cells.push_back(&entries[i]);
    uint32_t timeMs = 0;
    DrawBuildings3D(context(), setup.Dc(), *setup.MapSet(), context().GetViewRect(), has3D,
                    timeMs, static_cast<int32_t>(cells.size()), cells.data());
    return timeMs;
  }

  testsupport::ScopedProgramFolder folder;  // the error log goes here
  CellPainterSetup setup;
  NotingPainter* painter = nullptr;
  jChartEntry entries[3] = {};
};

TEST_F(BuildingsPass, WithoutTheCameraOrTheBuildingsFlagEveryCellIsPaintedFlat) {
  for (bool camera : {false, true}) {
    SCOPED_TRACE(camera ? "camera on, buildings off" : "camera off");
    context().SetCamera3D(camera ? jPerspective::kDefaultTilt : 0.0);
    context().buildings = camera ? 0 : 1;
    painter->roofsWhenPainted.clear();
    Pass({0, 1, 2});
    EXPECT_EQ(painter->roofsWhenPainted, (std::vector<int32_t>{0, 0, 0}));
    EXPECT_EQ(context().renderer->RoofEntries().Count(), 0);
    EXPECT_EQ(context().renderer->Walls().Count(), 0);
  }
}

TEST_F(BuildingsPass, CellsBeforeTheFirst3DCellArePaintedFirstTheRestAfterTheCollection) {
  context().SetCamera3D(jPerspective::kDefaultTilt);
  Pass({0, 1, 2});
  // The flat cell before the 3D one saw no roof yet; the one after saw the collected building.
  EXPECT_EQ(painter->roofsWhenPainted, (std::vector<int32_t>{0, 1}));
  EXPECT_EQ(context().renderer->RoofEntries().Count(), 1);
  EXPECT_GT(context().renderer->Walls().Count(), 0);
  // Without segment values recorded by raised lines there is no route ribbon.
  EXPECT_EQ(context().segmentValues.Count(), 0);
  EXPECT_EQ(context().renderer->Strips().Count(), 0);

  // A list that starts with its 3D cell paints nothing before the collection; the pass starts
  // with an empty collection each time.
  painter->roofsWhenPainted.clear();
  Pass({1, 2});
  EXPECT_EQ(painter->roofsWhenPainted, (std::vector<int32_t>{1}));
  EXPECT_EQ(context().renderer->RoofEntries().Count(), 1);
}

TEST_F(BuildingsPass, ASlowPassIsWrittenToTheErrorLog) {
  context().SetCamera3D(jPerspective::kDefaultTilt);
  struct Case {
    uint32_t endTicks;
    bool logged;
  };
  for (const Case& c : {Case{6000, false}, Case{6001, true}}) {
    SCOPED_TRACE(c.endTicks);
    // Start, buildings collected, render start, end.
    ScriptedClock clock({1000, 1200, 1500, c.endTicks});
    const uint32_t added = Pass({1});
    EXPECT_EQ(context().totalMs, c.endTicks - 1000);
    EXPECT_EQ(context().buildingsMs, 200u);
    EXPECT_EQ(context().renderMs, c.endTicks - 1500);
    EXPECT_EQ(added, c.endTicks - 1000);
    const std::string log = testsupport::ReadFileText(jErrorLogPath());
    EXPECT_EQ(log.find("drawing 3D buildings - 5001 ms") != std::string::npos, c.logged) << log;
  }
}

}  // namespace
