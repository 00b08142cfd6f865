// The graph edits run through the context (engine/route/graph/jGraphEditCommands.cpp).
#include "engine/route/graph/jGraphEditCommands.h"

#include <gtest/gtest.h>

#include "engine/core/jContext.h"
#include "engine/core/jRouterTypes.h"
#include "engine/map/chart/jUpdatableChart.h"
#include "engine/route/graph/jRoutingIndex.h"
#include "tests/support/builders/NdxWriter.h"
#include "tests/support/builders/RoadMapBuilder.h"

namespace {

using testsupport::NdxArrays;
using testsupport::RoadMapBuilder;

// A straight line of three nodes whose two roads, AB and BC, become roads 1 and 2, the numbers the
// commands below edit.
RoadMapBuilder Line() {
  RoadMapBuilder map("A---B---C");
  map.Road("AB");
  map.Road("BC");
  return map;
}

class GraphEditCommands : public ::testing::Test {
 protected:
  // The map is built once per test; SetUp then opens it as a chart, loads its routing index with
  // the "*" location, and snapshots the router's arrays so each test can compare the graph against
  // its unedited state.
  GraphEditCommands() : setup(Line()) {}
  void SetUp() override {
    jUpdatableChart* chart = setup.Open(u"a.dcm");
    ASSERT_NE(chart, nullptr);
    ASSERT_EQ(LoadRoutingIndex(context(), *chart, u"*"), 1);
    // The loaded map is the table's last entry, and the context's commands act only on the current
    // entry, so it is made current before its router is looked up.
    context().MapTable().current = context().MapTable().count - 1;
    mapSet = context().CurrentChartSet();
    router = jContext::RouterOf(mapSet);
    ASSERT_NE(router, nullptr);
    built = NdxArrays::Of(*router);
    // Cleared so that a test sees the view flag set only by its own edits.
    context().SetViewChanged(false);
  }
  jContext& context() { return setup.host.context; }

  testsupport::RoadMapSetup setup;
  jChartSetBase* mapSet = nullptr;
  jRouter* router = nullptr;
  NdxArrays built;
};

// Each edit reaches the current map's router through the context and marks the view changed;
// applying the chart's speeds, one-ways and bans afterwards puts every array back to the snapshot.
TEST_F(GraphEditCommands, EditsTheCurrentMapsGraphAndMarksTheMap) {
  EXPECT_EQ(SetRoadSpeeds(context(), 1, 30, -1), 1);
  EXPECT_TRUE(context().ViewChanged());
  int32_t forward = 0;
  int32_t reverse = 0;
  ASSERT_EQ(GetRoadSpeeds(context(), 1, forward, reverse), 1);
  EXPECT_EQ(forward, 30);
  // A speed of -1 leaves that direction as built, at AB's 50.
  EXPECT_EQ(reverse, 50);

  context().SetViewChanged(false);
  // The same speeds again change no direction, so the command returns 0 and leaves the view flag
  // clear.
  EXPECT_EQ(SetRoadSpeeds(context(), 1, 30, -1), 0);  // nothing changed
  EXPECT_FALSE(context().ViewChanged());

  EXPECT_EQ(CycleRoadDirection(context(), 2, 0), 1);
  EXPECT_EQ(GetRoadDirection(context(), 2), kRoadForwardOnly);
  EXPECT_EQ(ToggleTurnBan(context(), 1, 2), 1);

  ApplyChartSpeeds(context(), mapSet);
  ApplyOneWays(context(), mapSet);
  ApplyTurnBans(context(), mapSet);
  EXPECT_EQ(NdxArrays::Of(*router), built);
}

// With failRoute set every edit returns 0; with no current map (current -1) edits and the
// direction query return 0; in neither case do the arrays or the view flag change.
TEST_F(GraphEditCommands, NothingChangesWithoutTheLockOrAMap) {
  setup.host.context.failRoute = true;
  EXPECT_EQ(SetRoadSpeeds(context(), 1, 30, -1), 0);
  EXPECT_EQ(CycleRoadDirection(context(), 1, 0), 0);
  EXPECT_EQ(ToggleTurnBan(context(), 1, 2), 0);
  ApplyChartSpeeds(context(), nullptr);
  setup.host.context.failRoute = false;
  context().MapTable().current = -1;
  EXPECT_EQ(SetRoadSpeeds(context(), 1, 30, -1), 0);
  EXPECT_EQ(GetRoadDirection(context(), 1), 0);
  EXPECT_EQ(NdxArrays::Of(*router), built);
  EXPECT_FALSE(context().ViewChanged());
}

}  // namespace
