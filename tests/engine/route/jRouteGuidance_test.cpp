// Route steps, progress and the chosen manoeuvre with its prompt words, on small drawn maps.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/jAlloc.h"
#include "engine/core/jRouterTypes.h"
#include "engine/map/chart/jUpdatableChart.h"
#include "tests/support/fakes/RecordingDrawContext.h"
#include "tests/support/builders/RoadMapBuilder.h"

namespace {

using testsupport::RoadMapBuilder;
using testsupport::RoadSpec;
using Words = std::vector<std::u16string>;

constexpr double kTolerance = 300.0;  // 30 m

class Guidance : public ::testing::Test {
 protected:
  void Build(const RoadMapBuilder& builder, bool leftTraffic = false) {
    map = &builder;
    chart = std::make_unique<jUpdatableChart>();
    ASSERT_TRUE(testsupport::LoadChartBytes(*chart, builder.Chart()));
    if (leftTraffic) chart->SetFlags(kChartFlagLeftTraffic);
    ASSERT_EQ(router.BuildGraph(chart.get()), 1);
  }
  // The route through the named roads from the start, each travelled as named ("AB" from A to
  // B whichever way it was drawn); the finish offset counts from the finish road's first point.
  void Route(const std::vector<std::string>& roads, int32_t finishOffset = -1) {
    std::vector<int32_t> entries;
    for (const std::string& nodes : roads) {
      uint32_t road = map->RoadIndex(nodes);
      bool forward = true;
      if (road == 0) {
        road = map->RoadIndex(std::string(nodes.rbegin(), nodes.rend()));
        forward = false;
      }
      ASSERT_NE(road, 0u) << nodes;
      entries.insert(entries.begin(), forward ? -static_cast<int32_t>(road)
                                              : static_cast<int32_t>(road));
    }
    jFree(router.path, __FILE__, __LINE__);
    router.path = static_cast<int32_t*>(
        jAlloc(static_cast<uint32_t>(entries.size() * sizeof(int32_t)), __FILE__, __LINE__));
    for (size_t i = 0; i < entries.size(); ++i) router.path[i] = entries[i];
    router.pathCount = static_cast<int32_t>(entries.size());
    router.startOffset = 0;
    router.finishOffset =
        finishOffset >= 0 ? finishOffset
                          : static_cast<int32_t>(entries[0] < 0
                                                     ? router.RoadLength(std::abs(entries[0]))
                                                     : 0);
    router.ResetSearch();
    router.speak = 1;
  }
  // Drives to a chart point and asks for the prompt: the words said, the distance out.
  Words At(jPoint p, int32_t speedMps = 8, double headingDeg = kNoHeading) {
    context.events.clear();
    router.ExtractSteps(context, p.x, p.y, headingDeg, kTolerance);
    router.AnnounceNextTurn(context, distanceM, speedMps);
    return context.Words();
  }
  // A point metres before node on the straight from node `from`.
  jPoint Before(char from, char node, int32_t metres) const {
    const jPoint a = map->At(from), b = map->At(node);
    const double length = std::hypot(double(b.x - a.x), double(b.y - a.y));
    const double k = metres * 10.0 / length;
    return {static_cast<int32_t>(std::lround(b.x - (b.x - a.x) * k)),
            static_cast<int32_t>(std::lround(b.y - (b.y - a.y) * k))};
  }

  const RoadMapBuilder* map = nullptr;
  std::unique_ptr<jUpdatableChart> chart;
  jRouter router;
  testsupport::RecordingDrawContext context;
  int32_t distanceM = 0;
};

TEST_F(Guidance, TurnWithoutOtherRoadsIsAKeep) {
  RoadMapBuilder plain(R"(
A---B
    |
    C
)");
  plain.Road("AB");
  plain.Road("BC", RoadSpec().Name(u"Low Street (old)"));
  Build(plain);
  Route({"AB", "BC"}, 500);
  EXPECT_EQ(At(Before('A', 'B', 20)), (Words{u"KeepRight"}));
  EXPECT_EQ(distanceM, 20);
  EXPECT_EQ(std::u16string(context.nextStreet), u"Low Street");
  EXPECT_EQ(context.events.front().second, 0);

  RoadMapBuilder crossing(R"(
A---B---D
    |
    C
)");
  crossing.Road("AB");
  crossing.Road("BC");
  crossing.Road("BD");
  Build(crossing);
  Route({"AB", "BC"}, 500);
  EXPECT_EQ(At(Before('A', 'B', 20)), (Words{u"Right"}));
  // Mirrored: to the left.
  RoadMapBuilder up(R"(
    C
    |
A---B---D
)");
  up.Road("AB");
  up.Road("BC");
  up.Road("BD");
  Build(up);
  Route({"AB", "BC"}, 500);
  EXPECT_EQ(At(Before('A', 'B', 20)), (Words{u"Left"}));
}

TEST_F(Guidance, PromptStagesFollowDistanceAndSpeed) {
  // Cells of 500 m: A-B 2 km.
  RoadMapBuilder builder(R"(
A---B---D
    |
    C
)",
                         5000);
  builder.Road("AB");
  builder.Road("BC");
  builder.Road("BD");
  Build(builder);
  Route({"AB", "BC"}, 2000);
  // 1000 m ahead after the warning time only at 25 m/s and above.
  EXPECT_EQ(At(Before('A', 'B', 1072), 24), Words{});
  EXPECT_EQ(At(Before('A', 'B', 1075), 25), (Words{u"in1000", u"Right"}));
  EXPECT_EQ(At(Before('A', 'B', 1060), 25), Words{});
  EXPECT_EQ(At(Before('A', 'B', 330), 8), (Words{u"in0300", u"Right"}));
  EXPECT_EQ(At(Before('A', 'B', 300), 8), Words{});
  // At 8 m/s and a warning time of 3 s the final prompt comes within 74 m.
  EXPECT_EQ(At(Before('A', 'B', 75), 8), Words{});
  EXPECT_EQ(At(Before('A', 'B', 73), 8), (Words{u"Right"}));
  EXPECT_EQ(At(Before('A', 'B', 30), 8), Words{});
  // Silent while the speak flag is clear; the distance is still given.
  Route({"AB", "BC"}, 2000);
  router.speak = 0;
  EXPECT_EQ(At(Before('A', 'B', 40), 8), Words{});
  EXPECT_EQ(distanceM, 40);
}

// A roundabout is one manoeuvre: "Circle" with the exits up to the one taken, and nothing more
// at the ring's own junctions or at its exit, whatever their angles (the ring turns right at Q
// and R, and the exit to X turns left). A car that starts on the ring is told the exit.
TEST_F(Guidance, Roundabouts) {
  RoadMapBuilder builder(R"(
    N
    |
W---P---Q---E
    |   |
    T---R---X
        |
        S---Z
)");
  builder.Road("WP");
  const RoadSpec ring = RoadSpec().Kind(2).Type(1);
  builder.Road("PQ", ring);
  builder.Road("QR", ring);
  builder.Road("RT", ring);
  builder.Road("TP", ring);
  builder.Road("PN");
  builder.Road("QE");
  builder.Road("RX");
  builder.Road("RS");
  builder.Road("SZ");
  Build(builder);
  constexpr int16_t kFinish = 1, kKeepLeft = 5, kExit = 9;
  struct Case {
    const char* label;
    std::vector<std::string> roads;
    int32_t finishOffset;
    Words entry;          // said 20 m before the roundabout; none for a route that starts on it
    int16_t onRing;       // the manoeuvre 100 m before R
    int32_t onRingM;      // and the metres to it
  } cases[] = {
      {"out after two exits, on to a turn", {"WP", "PQ", "QR", "RS", "SZ"}, 2000,
       {u"Circle", u"2", u"Exit"}, kKeepLeft, 300},
      {"the finish just past the exit", {"WP", "PQ", "QR", "RX"}, 500,
       {u"Circle", u"2", u"Exit"}, kFinish, 150},
      {"the finish on the ring", {"WP", "PQ", "QR"}, 1500, {u"Circle"}, kFinish, 50},
      {"starting on the ring", {"QR", "RX"}, 500, {}, kExit, 100},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    Route(c.roads, c.finishOffset);
    if (!c.entry.empty()) {
      EXPECT_EQ(At(Before('W', 'P', 20)), c.entry);
    }
    At(Before('Q', 'R', 100));
    EXPECT_EQ(router.maneuverKind, c.onRing);
    EXPECT_EQ(distanceM, c.onRingM);
  }
}

// A road meeting the roundabout by two one-way flares (cells of 20 m): the exit flare R-J bends
// into the road J-Z where the entry flare J-K leaves back for the ring. The "Circle" took the
// driver onto that road: no turn follows at J, before the ring or on the flare. A longer road
// from the ring to the same junction is a road of its own, and its turn is said.
TEST_F(Guidance, AnExitFlareMeetingItsRoadIsNoSecondManoeuvre) {
  struct Case {
    const char* label;
    const char* drawing;
    int16_t onFlare;  // the manoeuvre 10 m after R
  } cases[] = {
      {"a flare of 28 m", R"(
W---P---Q
    |   |
    |   K
    |   |
    T---R
         J
         |
         |
         |
         Z
)",
       1},
      {"a road of 85 m", R"(
W---P---Q
    |   |
    |   K
    |   |
    T---R



              J
              |
              |
              |
              Z
)",
       4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    RoadMapBuilder builder(c.drawing, 200);
    builder.Road("WP");
    const RoadSpec ring = RoadSpec().Kind(2).Type(1);
    for (const char* road : {"PQ", "QK", "KR", "RT", "TP"}) builder.Road(road, ring);
    builder.Road("RJ", RoadSpec().Kind(2));
    builder.Road("JK", RoadSpec().Kind(2));
    builder.Road("JZ");
    Build(builder);
    Route({"WP", "PQ", "QK", "KR", "RJ", "JZ"}, 500);
    EXPECT_EQ(At(Before('W', 'P', 20)), (Words{u"Circle", u"1", u"Exit"}));
    At(Before('J', 'R', 10));
    EXPECT_EQ(router.maneuverKind, c.onFlare);
  }
}

TEST_F(Guidance, SideRoad) {
  RoadMapBuilder builder(R"(
A---B---D
    |
    C
)");
  builder.Road("AB");
  builder.Road("BC", RoadSpec().Type(2));
  builder.Road("BD");
  Build(builder);
  Route({"AB", "BC"}, 500);
  EXPECT_EQ(At(Before('A', 'B', 20)), (Words{u"Right", u"SidePass"}));
}

TEST_F(Guidance, CloseTurnsToOneSideMerge) {
  // Cells of 50 m: the second turn 50 m after the first (B-C drawn without its line).
  const RoadMapBuilder right(R"(
A---B---X
D---C---Y
)",
                             500);
  const RoadMapBuilder left(R"(
D---C---Y
A---B---X
)",
                            500);
  struct Case {
    const RoadMapBuilder* map;
    bool leftTraffic;
    std::u16string word;
  } cases[] = {
      {&right, false, u"Right"},
      {&right, true, u"Uturn"},  // two rights that turn round, where traffic keeps left
      {&left, false, u"Uturn"},
      {&left, true, u"Left"},
  };
  for (const Case& c : cases) {
    RoadMapBuilder builder = *c.map;
    for (const char* road : {"AB", "BX", "BC", "CD", "CY"}) builder.Road(road);
    Build(builder, c.leftTraffic);
    Route({"AB", "BC", "CD"}, 500);
    EXPECT_EQ(At(Before('A', 'B', 20)), (Words{c.word})) << c.leftTraffic;
  }
}

TEST_F(Guidance, FollowingTurnIsAnnouncedWithThen) {
  // Cells of 50 m: the second turn 150 m after the first, to the other side.
  RoadMapBuilder builder(R"(
A---B---X
    |
    |
    |
Y---C---D
)",
                         500);
  builder.Road("AB");
  builder.Road("BX");
  builder.Road("BC");
  builder.Road("CD");
  builder.Road("CY");
  Build(builder);
  Route({"AB", "BC", "CD"}, 500);
  EXPECT_EQ(At(Before('A', 'B', 20)), (Words{u"Right", u"then", u"Left"}));
  EXPECT_EQ(context.events[0].second, 1);
  EXPECT_EQ(context.events.back().second, 0);
}

TEST_F(Guidance, LongRouteHoldsSixtyFourStepsUntilTheEndComesNear) {
  // 70 roads of 100 m along a straight line.
  RoadMapBuilder builder;
  for (int i = 0; i < 70; ++i) builder.RoadThrough({{i * 1000, 0}, {(i + 1) * 1000, 0}});
  map = &builder;
  chart = std::make_unique<jUpdatableChart>();
  ASSERT_TRUE(testsupport::LoadChartBytes(*chart, builder.Chart()));
  ASSERT_EQ(router.BuildGraph(chart.get()), 1);
  std::vector<int32_t> entries;
  for (int32_t road = 70; road >= 1; --road) entries.push_back(-road);
  router.path = static_cast<int32_t*>(jAlloc(70 * sizeof(int32_t), __FILE__, __LINE__));
  for (size_t i = 0; i < entries.size(); ++i) router.path[i] = entries[i];
  router.pathCount = 70;
  router.finishOffset = 1000;
  router.speak = 1;

  router.ExtractSteps(context, 500, 0, 90.0, kTolerance);
  ASSERT_EQ(router.stepCount, kMaxRouteSteps);
  EXPECT_NE(router.steps[kMaxRouteSteps - 1].lengthM, 0);  // no end record
  EXPECT_EQ(router.remainingM, 6950);
  EXPECT_EQ(router.steps[0].distanceToFinishM, 6900);
  router.AnnounceNextTurn(context, distanceM, 10);
  EXPECT_EQ(router.maneuverKind, 0);

  // Ten roads on the steps advance: the end record comes in and the finish is chosen.
  router.ExtractSteps(context, 10500, 0, 90.0, kTolerance);
  EXPECT_EQ(router.currentStep, 59);
  ASSERT_EQ(router.stepCount, 60);
  EXPECT_EQ(router.steps[59].lengthM, 0);
  EXPECT_EQ(router.steps[0].pathIndex, 59);
  router.AnnounceNextTurn(context, distanceM, 10);
  EXPECT_EQ(router.maneuverKind, 1);
  EXPECT_EQ(distanceM, 5950);
}

TEST_F(Guidance, ProgressFollowsTheHeadingAndLeavesTheRoute) {
  RoadMapBuilder builder(R"(
A---B---D
    |
    C
)");
  builder.Road("AB", RoadSpec().Name(u"Main"));
  builder.Road("BC");
  builder.Road("BD");
  Build(builder);
  Route({"AB", "BC"}, 500);
  const jPoint a = map->At('A'), b = map->At('B');
  router.ExtractSteps(context, a.x + 1500, a.y, 90.0, kTolerance);
  EXPECT_EQ(router.currentStep, 1);
  EXPECT_EQ(std::u16string(context.currentStreet), u"Main");
  EXPECT_NEAR(router.nearestBearingDeg, 90.0, 0.5);
  EXPECT_EQ(router.remainingM, 300);
  // Near the junction heading south: the next road.
  router.ExtractSteps(context, b.x, b.y + 100, 180.0, kTolerance);
  EXPECT_EQ(router.currentStep, 0);
  EXPECT_EQ(router.remainingM, 40);
  // Far away: off the route, texts cleared.
  router.ExtractSteps(context, 9000, 9000, kNoHeading, kTolerance);
  EXPECT_EQ(router.currentStep, -1);
  EXPECT_EQ(context.currentStreet[0], 0);
  router.AnnounceNextTurn(context, distanceM, 8);
  EXPECT_EQ(distanceM, 0);
}

// A busy program takes fixes together: the fix after one at the end of a road may lie past a
// hairpin's short connector, on the road back. The car is matched there rather than held on the
// road before the connector, waiting for a turn it has made some way short of the finish it
// stands on. Past long roads, or with no road clearly nearer, it stays.
TEST_F(Guidance, ProgressPassesShortRoadsNoFixFellOn) {
  constexpr double kWideTolerance = 600.0;  // 60 m, as the guidance step's at 50 m off route
  struct Case {
    const char* label;
    jPoint c;  // the connector B - C; the road back runs from C to D
    jPoint d;
    jPoint fix;
    double headingDeg;
    int32_t step;  // the path index the fix is matched to: 2 A - B, 0 the road back
  } cases[] = {
      {"standing, past a 22 m connector", {1100, 200}, {0, 600}, {770, 320}, kNoHeading, 0},
      {"driving back, past it", {1100, 200}, {0, 600}, {770, 320}, 250.0, 0},
      {"heading as on the road before", {1100, 200}, {0, 600}, {770, 320}, 95.0, 2},
      {"past a 61 m connector", {1100, 600}, {0, 200}, {330, 320}, kNoHeading, 2},
      // 22 m from A - B, 15 m from the road back: nearer, but not half as far.
      {"not clearly nearer the road back", {1100, 200}, {0, 600}, {600, 220}, kNoHeading, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    RoadMapBuilder builder;
    builder.Node('A', 0, 0).Node('B', 1000, 0).Node('C', c.c.x, c.c.y).Node('D', c.d.x, c.d.y);
    builder.Road("AB");
    builder.Road("BC");
    builder.Road("CD");
    Build(builder);
    Route({"AB", "BC", "CD"});
    router.ExtractSteps(context, 990, 0, 90.0, kWideTolerance);
    ASSERT_EQ(router.currentStep, 2);
    router.ExtractSteps(context, c.fix.x, c.fix.y, c.headingDeg, kWideTolerance);
    EXPECT_EQ(router.currentStep, c.step);
    if (c.step == 0) {
      // What is left of the road back, to D.
      EXPECT_NEAR(router.remainingM, std::hypot(c.fix.x - c.d.x, c.fix.y - c.d.y) / 10.0, 2.0);
    }
  }
}

TEST(EdgeSpeed, ScalesByTheReferenceSpeeds) {
  jRouter router;
  jRouterEdge edges[2];
  router.edges = edges;
  router.roadCount = 1;
  struct Case {
    uint8_t speed;
    double mps;
  } cases[] = {{0, 1.0 / 3.6}, {95, 25.0}, {85, 80.0 / 3.6}, {72, 72 * 0.5 / 3.6}};
  for (const Case& c : cases) {
    edges[1].word = c.speed;
    EXPECT_NEAR(router.EdgeSpeed(-1, 5.0, 10.0), c.mps, 1e-9) << int(c.speed);
  }
  router.edges = nullptr;
  router.roadCount = 0;
}

}  // namespace
