// Jam speeds and the applied-jam list (engine/route/graph/jJamSpeeds.cpp).
#include "engine/route/graph/jJamSpeeds.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "engine/core/jAlloc.h"
#include "engine/core/jRouterTypes.h"
#include "engine/map/chart/jUpdatableChart.h"
#include "engine/route/graph/jGraphEdits.h"
#include "tests/support/builders/NdxWriter.h"
#include "tests/support/builders/RoadMapBuilder.h"
#include "tests/support/fakes/HeapFailures.h"

namespace {

using testsupport::NdxArrays;
using testsupport::RoadMapBuilder;
using testsupport::RoadSpec;

// One jam input row, as the tests use it: a road index and a speed for each direction. Per the
// cases below, a negative speed down to -120 leaves that direction alone, while a speed above 120
// or below -120 rejects the whole row.
struct Row {
  int32_t road;
  int32_t forward;
  int32_t reverse;
};

// SetUp is called again by the table test before each case, so every case starts from a freshly
// built graph. The list is not reset there; it is replaced by the next Apply.
class JamSpeeds : public ::testing::Test {
 protected:
  // Roads 1-5 in a row, 2000 units each, 50 km/h; road 3 one-way; object 6 no road.
  void SetUp() override {
    RoadMapBuilder map("A-B-C-D-E-F");
    map.Road("AB");
    map.Road("BC");
    map.Road("CD", RoadSpec().Kind(2));
    map.Road("DE");
    map.Road("EF");
    map.Object("AF");
    chart = std::make_unique<jUpdatableChart>();
    ASSERT_TRUE(testsupport::LoadChartBytes(*chart, map.Chart()));
    // BuildGraph reports success as 1.
    ASSERT_EQ(router.BuildGraph(chart.get()), 1);
    // Snapshot of the arrays as first built. The tests compare against it to show that untouched
    // edges keep their words and that restoring chart speeds brings the graph back.
    built = NdxArrays::Of(router);
  }
  // ApplyJamSpeeds takes three parallel arrays, so the rows are split into them in order. The
  // tests treat the result as the number of list entries made.
  int Apply(const std::vector<Row>& rows) {
    std::vector<int32_t> roads, forward, reverse;
    for (const Row& r : rows) {
      roads.push_back(r.road);
      forward.push_back(r.forward);
      reverse.push_back(r.reverse);
    }
    return ApplyJamSpeeds(router, list, static_cast<int32_t>(rows.size()), roads.data(),
                          forward.data(), reverse.data());
  }
  // Copies the list's Count() entries into a vector so a whole list compares in one expectation.
  std::vector<uint32_t> Entries() const { return {list.Entries(), list.Entries() + list.Count()}; }
  // A road's forward edge sits at its own index and its reverse edge roadCount places later.
  uint32_t Rev(uint32_t road) const { return router.roadCount + road; }

  std::unique_ptr<jUpdatableChart> chart;
  jRouter router;
  jJamSpeedList list;
  NdxArrays built;
};

// An entry packs the direction flag, the road shifted left by 8, and the speed in the low byte.
// For example, road 1 forward at 30 is kFwd | 256 | 30.
constexpr uint32_t kFwd = kJamEntryForwardOnly;
constexpr uint32_t kRev = kJamEntryReverseOnly;

TEST_F(JamSpeeds, EachRowGetsTheEntriesItsDirectionsCallFor) {
  struct Case {
    const char* label;
    Row row;
    std::vector<uint32_t> entries;
    uint8_t forwardAfter;
    uint8_t reverseAfter;
  };
  // With no value in one direction, that direction keeps the chart's 50. Equal speeds give one
  // entry without a flag. Different speeds give two entries, reverse first. A speed equal to the
  // chart's is still listed.
  const Case cases[] = {
      {"forward only", {1, 30, -1}, {kFwd | 1u << 8 | 30}, 30, 50},
      {"reverse only", {2, -1, 15}, {kRev | 2u << 8 | 15}, 50, 15},
      {"both equal", {4, 20, 20}, {4u << 8 | 20}, 20, 20},
      {"both different: reverse first",
       {5, 10, 40},
       {kRev | 5u << 8 | 40, kFwd | 5u << 8 | 10},
       10,
       40},
      {"unchanged speed still listed", {1, 50, -1}, {kFwd | 1u << 8 | 50}, 50, 50},
      {"-120 is a valid 'no value'", {2, 5, -120}, {kFwd | 2u << 8 | 5}, 5, 50},
      {"neither", {1, -1, -1}, {}, 50, 50},
      {"121 rejects the row", {1, 121, 10}, {}, 50, 50},
      {"-121 rejects the row", {1, 10, -121}, {}, 50, 50},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    SetUp();
    EXPECT_EQ(Apply({c.row}), static_cast<int>(c.entries.size()));
    EXPECT_EQ(Entries(), c.entries);
    // Applied() is true exactly when the row produced entries.
    EXPECT_EQ(list.Applied(), !c.entries.empty());
    const auto road = static_cast<uint32_t>(c.row.road);
    EXPECT_EQ(router.edges[road].Speed(), c.forwardAfter);
    EXPECT_EQ(router.edges[Rev(road)].Speed(), c.reverseAfter);
    // Costs follow the new speeds, computed from the road's 2000 units.
    EXPECT_EQ(router.edges[road].Cost(), RouteEdgeCost(2000, c.forwardAfter));
    EXPECT_EQ(router.edges[Rev(road)].Cost(), RouteEdgeCost(2000, c.reverseAfter));
  }
}

TEST_F(JamSpeeds, RowsOutsideTheRoadsAreSkipped) {
  // Road 0, 7 (past the last object), -3 and 6 (an object that is not a road) are skipped. Only
  // road 3 yields entries, so 2 are counted.
  EXPECT_EQ(Apply({{0, 10, 10}, {7, 10, 10}, {-3, 10, 10}, {6, 10, 10}, {3, 10, 20}}), 2);
  EXPECT_EQ(Entries(), (std::vector<uint32_t>{kRev | 3u << 8 | 20, kFwd | 3u << 8 | 10}));
  // The one-way road keeps its closed reverse edge.
  EXPECT_TRUE(router.edges[Rev(3)].IsClosed());
  // The jam speed is still stored on the closed edge.
  EXPECT_EQ(router.edges[Rev(3)].Speed(), 20);
  EXPECT_EQ(router.edges[6].word, jRouterEdge::kNotARoad);
  // Edge 0 is not touched by any row and keeps its built word.
  EXPECT_EQ(router.edges[0].word, built.edges[0]);
}

TEST_F(JamSpeeds, ASecondLoadReplacesTheFirstAndUndoingRestoresTheChart) {
  EXPECT_EQ(Apply({{1, 10, 10}, {2, 20, -1}}), 2);
  // The next load: undo, restore the chart's speeds, apply the new jams.
  UndoJamSpeeds(list);
  EXPECT_EQ(list.Count(), 0);
  EXPECT_EQ(list.Entries(), nullptr);
  EXPECT_FALSE(list.Applied());
  // Undoing clears only the list. The edge speeds come back only through ApplyChartSpeeds, after
  // which the arrays equal the snapshot again.
  ApplyChartSpeeds(router);
  EXPECT_EQ(NdxArrays::Of(router), built);
  EXPECT_EQ(Apply({{4, -1, 5}}), 1);
  // Road 1's earlier jam of 10 is gone, so it is back at 50.
  EXPECT_EQ(router.edges[1].Speed(), 50);
  EXPECT_EQ(router.edges[Rev(4)].Speed(), 5);
  // Applying again frees the old list by itself.
  EXPECT_EQ(Apply({{5, 1, 1}}), 1);
  // Speeds of 1 in both directions are equal, so one entry without a flag replaces the two entries
  // of the last load.
  EXPECT_EQ(Entries(), (std::vector<uint32_t>{5u << 8 | 1}));
}

// A first Apply succeeds so that a list exists. The second runs while every allocation fails: it
// counts 0 and leaves no list, old or new.
TEST_F(JamSpeeds, NoListMemoryLeavesTheListEmpty) {
  testsupport::HeapFailures heapFailures;
  Apply({{1, 10, 10}});
  heapFailures.FailAll();
  const int result = Apply({{2, 10, 10}});
  heapFailures.Stop();
  EXPECT_EQ(result, 0);
  EXPECT_EQ(list.Count(), 0);
  EXPECT_EQ(list.Entries(), nullptr);
}

// Each of these is refused: a router with no graph, a zero row count, and a null road array. None
// of them creates a list.
TEST_F(JamSpeeds, NothingIsAppliedWithoutAGraphOrRows) {
  jRouter empty;
  const int32_t road = 1, speed = 10;
  EXPECT_EQ(ApplyJamSpeeds(empty, list, 1, &road, &speed, &speed), 0);
  EXPECT_EQ(ApplyJamSpeeds(router, list, 0, &road, &speed, &speed), 0);
  EXPECT_EQ(ApplyJamSpeeds(router, list, 1, nullptr, &speed, &speed), 0);
  EXPECT_EQ(list.Count(), 0);
}

}  // namespace
