// The driven-road log (engine/route/graph/jDrivenRoadLog.cpp).
#include "engine/route/graph/jDrivenRoadLog.h"

#include <gtest/gtest.h>

#include <memory>

#include "engine/core/jAlloc.h"
#include "engine/core/jRouterTypes.h"
#include "engine/map/chart/jUpdatableChart.h"
#include "tests/support/builders/RoadMapBuilder.h"
#include "tests/support/fakes/HeapFailures.h"

namespace {

using testsupport::RoadMapBuilder;

constexpr double kMetresPerUnit = 0.1;

class DrivenRoadLog : public ::testing::Test {
 protected:
  // Roads 1 A-B, 2 B-C, 3 C-D (2000 units = 200 m each, 50 km/h), 4 E-F apart, 5 A-G-B
  // sharing both ends with road 1.
  void SetUp() override {
    RoadMapBuilder map(R"(
A-B-C-D  E-F
 G
)");
    map.Road("AB");
    map.Road("BC");
    map.Road("CD");
    map.Road("EF");
    map.Road("AGB");
    chart = std::make_unique<jUpdatableChart>();
    ASSERT_TRUE(testsupport::LoadChartBytes(*chart, map.Chart()));
    ASSERT_EQ(router.BuildGraph(chart.get()), 1);
  }
  int Log(int32_t a, int32_t b, bool checkOnly, uint32_t now) {
    return log.Log(router, a, b, checkOnly, now, kMetresPerUnit);
  }

  std::unique_ptr<jUpdatableChart> chart;
  jRouter router;
  jDrivenRoadLog log;
};

TEST_F(DrivenRoadLog, MovesAreLoggedNewestFirstWithTheirSums) {
  EXPECT_EQ(Log(1, 2, false, 100), 255);  // B-C taken forwards
  ASSERT_EQ(log.Count(), 1);
  EXPECT_EQ(log.Entries()[0].road, -2);
  EXPECT_EQ(log.metresDriven, 0.0);
  EXPECT_EQ(Log(2, 3, false, 150), 255);
  ASSERT_EQ(log.Count(), 2);
  EXPECT_EQ(log.Entries()[0].road, -3);
  EXPECT_EQ(log.Entries()[0].enteredS, 150u);
  EXPECT_EQ(log.Entries()[0].leftS, 0u);
  EXPECT_EQ(log.Entries()[1].leftS, 150u);
  // 200 m on B-C in 50 s: 4 m/s achieved against 13.9 m/s allowed.
  EXPECT_DOUBLE_EQ(log.metresDriven, 200.0);
  EXPECT_DOUBLE_EQ(log.speedWeighted, 200.0 * 50 / 3.6);
  EXPECT_DOUBLE_EQ(log.achievedWeighted, 200.0 * 4);
}

TEST_F(DrivenRoadLog, RejectedMoves) {
  struct Case {
    const char* label;
    int32_t a, b;
  };
  const Case cases[] = {{"equal", 1, 1},
                        {"zero", 0, 2},
                        {"both ends shared", 1, 5},
                        {"no way between", 1, 4},
                        {"road N", 1, 6}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(Log(c.a, c.b, false, 10), 0);
  }
  EXPECT_EQ(log.Count(), 0);
}

TEST_F(DrivenRoadLog, RoadsJoinedOnlyThroughAThirdAreTwoMoves) {
  EXPECT_EQ(Log(1, 3, false, 100), 255);
  ASSERT_EQ(log.Count(), 2);
  EXPECT_EQ(log.Entries()[0].road, -3);
  EXPECT_EQ(log.Entries()[1].road, -2);
  EXPECT_EQ(log.Entries()[1].leftS, 100u);
  // A one-way road against the move does not join them.
  router.roadInfo[2] = (router.roadInfo[2] & ~0xFFu) | kRoadBackwardOnly;
  EXPECT_EQ(Log(1, 3, false, 200), 0);
}

TEST_F(DrivenRoadLog, CheckedMovesNeedTheRoadsToMeet) {
  EXPECT_EQ(Log(-1, -2, true, 100), 0);  // A to B, then B to C
  ASSERT_EQ(log.Count(), 1);
  EXPECT_EQ(log.Entries()[0].road, -2);
  EXPECT_EQ(Log(-2, 3, true, 120), 0);  // C-D taken from D: not where B-C arrives
  ASSERT_EQ(log.Count(), 1);
  EXPECT_EQ(log.Entries()[0].road, 0);
}

TEST_F(DrivenRoadLog, EntriesOlderThanAnHourFallOff) {
  Log(1, 2, false, 0);
  Log(2, 3, false, 10);
  ASSERT_EQ(log.Count(), 2);
  // Turning at D and back: the oldest entry was left at 10, 3600 s ago: kept.
  Log(-3, 3, true, 3610);
  EXPECT_EQ(log.Count(), 3);
  EXPECT_EQ(log.Entries()[0].road, 3);
  // 3602 s after the oldest was left it falls off.
  Log(3, -3, true, 3612);
  ASSERT_EQ(log.Count(), 3);
  EXPECT_EQ(log.Entries()[0].road, -3);
  EXPECT_EQ(log.Entries()[2].enteredS, 10u);
}

TEST_F(DrivenRoadLog, ALogThatCannotGrowIsEmptied) {
  testsupport::HeapFailures heapFailures;
  Log(1, 2, false, 0);
  heapFailures.FailAll();
  Log(2, 3, false, 10);
  heapFailures.Stop();
  EXPECT_EQ(log.Count(), 0);
  EXPECT_EQ(log.Entries(), nullptr);
}

}  // namespace
