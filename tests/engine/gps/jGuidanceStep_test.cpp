// The guidance step on a small drawn road map, driven fix by fix on a fake clock: tracking the
// route, standing still, re-routing and its throttle, the warnings; and the route computation
// it calls (legs through intermediate points, the router snapshot, the pending reloads).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "engine/graphics/graphics.h"
#include "engine/core/jAlloc.h"
#include "engine/core/jMapTable.h"
#include "engine/core/jRouterTypes.h"
#include "engine/draw/painter/jCellPainter.h"
#include "engine/gps/jGuidanceStep.h"
#include "engine/map/chart/jUpdatableChart.h"
#include "engine/route/jRouteComputation.h"
#include "tests/support/contexts/DrawContextMaps.h"
#include "tests/support/contexts/GpsTestContext.h"
#include "tests/support/fakes/HeapFailures.h"
#include "tests/support/images/CanvasProbe.h"
#include "tests/support/builders/RoadMapBuilder.h"
#include "tests/support/program/TempFolder.h"
#include "tools/mapwriter/JamFileWriter.h"
#include "platform/files/File.h"
#include "engine/draw/jams/jJamLoader.h"

namespace {

using testsupport::RoadMapBuilder;
using testsupport::RoadSpec;
using testsupport::SharedFakeClock;

TEST(GuidanceRules, CandidateRoadsByTheirDirection) {
  struct Case {
    const char* label;
    double courseDeg, bearingDeg;
    uint8_t state;
    double expected;
  } cases[] = {
      {"29 degrees off a two-way road", 29.0, 0.0, kRoadBothWays, 29.0},
      {"30 degrees off", 30.0, 0.0, kRoadBothWays, 30.0},
      {"a two-way road seen at 170 degrees", 170.0, 0.0, kRoadBothWays, 10.0},
      {"a road open against its points seen at 170", 170.0, 0.0, kRoadBackwardOnly, 10.0},
      {"the same road seen at 10", 10.0, 0.0, kRoadBackwardOnly, 170.0},
      {"a one-way road seen at 170", 170.0, 0.0, kRoadForwardOnly, 170.0},
      {"across north", 350.0, 15.0, kRoadBothWays, 25.0},
  };
  for (const Case& c : cases) {
    const double difference = CandidateDifferenceDeg(c.courseDeg, c.bearingDeg, c.state);
    EXPECT_NEAR(difference, c.expected, 1e-9) << c.label;
  }
  // A candidate is tried below 30 degrees only.
  EXPECT_LT(CandidateDifferenceDeg(29.0, 0.0, kRoadBothWays), kRoadDirectionToleranceDeg);
  EXPECT_FALSE(CandidateDifferenceDeg(30.0, 0.0, kRoadBothWays) < kRoadDirectionToleranceDeg);
}

TEST(GuidanceRules, TheStreetRoadMustBeOpenTheWayTheCarDrives) {
  struct Case {
    const char* label;
    double courseDeg;
    uint8_t state;
    bool fits;
  } cases[] = {
      {"along a two-way road", 20.0, kRoadBothWays, true},
      {"30 degrees off", 30.0, kRoadBothWays, false},
      {"along a one-way road", 0.0, kRoadForwardOnly, true},
      {"against a one-way road", 180.0, kRoadForwardOnly, false},
      {"against a road open backwards", 160.0, kRoadBackwardOnly, true},
      {"along a road open backwards", 0.0, kRoadBackwardOnly, false},
      {"across", 90.0, kRoadBothWays, false},
  };
  for (const Case& c : cases) EXPECT_EQ(CourseFitsRoad(c.courseDeg, 0.0, c.state), c.fits) << c.label;
}

TEST(GuidanceRules, AHeldRouteGivesWayOnlyToAClearlyFasterOne) {
  struct Case {
    int32_t oldS, newS;
    bool stays;
  } cases[] = {
      {560, 500, false}, {559, 500, true}, {880, 700, false}, {879, 700, true},
      {660, 600, false}, {780, 601, true},  // 601 s is a long route: 180 s margin
  };
  for (const Case& c : cases) {
    EXPECT_EQ(HeldRouteStays(c.oldS, c.newS), c.stays) << c.oldS << " against " << c.newS;
  }
}

TEST(GuidanceRules, ArrivalMarksAndHiddenPointsNeverWarn) {
  EXPECT_TRUE(SilentPointName(u"Finish\n2026-03-14 09:26"));
  EXPECT_TRUE(SilentPointName(u"Финиш\n2026-03-14 09:26"));
  EXPECT_TRUE(SilentPointName(u"\n\n\nhidden"));
  EXPECT_FALSE(SilentPointName(u"Finish line"));
  EXPECT_FALSE(SilentPointName(nullptr));
  EXPECT_EQ(std::u16string(ApproachEventName(1001)), u"appr2radar");
  EXPECT_EQ(std::u16string(ApproachEventName(1002)), u"appr2fuel");
  EXPECT_EQ(std::u16string(ApproachEventName(1003)), u"appr2police");
  EXPECT_EQ(std::u16string(ApproachEventName(7)), u"approach");
}

// A GPS context that counts the route computations it is asked for.
class CountingContext : public testsupport::GpsTestContext {
 public:
  using GpsTestContext::GpsTestContext;
  int CalcRoute(int useHeading) override {
    ++calcs;
    return GpsTestContext::CalcRoute(useHeading);
  }
  int ReloadRoute(int replan) override {
    ++reloads;
    return GpsTestContext::ReloadRoute(replan);
  }
  int LoadJams(int /*flag*/) override {
    ++jamLoads;
    return 1;
  }
  void OnArrival() override { ++arrivals; }
  int calcs = 0;
  int arrivals = 0;
  int reloads = 0;
  int jamLoads = 0;
};

// A --- B --- C, with B - D - E - C below: the route from A to D turns right at B; C - E - D
// takes a car that missed the turn back to D.
RoadMapBuilder LoopMap() {
  RoadMapBuilder map(R"(
A-------B-------C
        |       |
        |       |
        D-------E

                        F---G
)");
  map.Road("AB", RoadSpec().Name(u"West Street"));
  map.Road("BC", RoadSpec().Name(u"East Street"));
  map.Road("BD", RoadSpec().Name(u"Cross Street (old)"));
  map.Road("DE");
  map.Road("CE");
  map.Road("FG");  // not joined to the rest
  return map;
}

class GuidanceStep : public ::testing::Test {
 protected:
  void SetUp() override {
    context.SetViewSize(240, 320);
    chart = testsupport::OpenRoutableMap(context, folder.File(u"roads.dcm"), map.Chart());
    ASSERT_NE(chart, nullptr);
    ASSERT_TRUE(Router().HasGraph());
  }

  jRouter& Router() { return context.CurrentChartSet()->router; }
  // Geographic position of a chart point given from node A (x east, y south, 0.1 m units).
  jGeoPoint Geo(double x, double y) const {
    const jPoint a = map.At('A');
    jGeoPoint g;
    chart->Projection()->Inverse(jPointD{a.x + x, a.y + y}, g.latitude, g.longitude);
    return g;
  }
  jPointD Chart(const jGeoPoint& g) const {
    jPointD p;
    chart->Projection()->Forward(g.latitude, g.longitude, p);
    return FromA(p);
  }
  jPointD FromA(jPointD p) const {
    const jPoint a = map.At('A');
    return {p.x - a.x, p.y - a.y};
  }
  // A receiver fix at chart point (x, y), then one second passes.
  int Fix(double x, double y, double speedMps, double courseDeg) {
    const jGeoPoint g = Geo(x, y);
    context.FixRecord().Update([&](jGpsFix& fix) {
      fix.SetFix(g.latitude, g.longitude, speedMps, courseDeg, clock.TickCountMs());
      fix.SetFixState(1.0);
    });
    const int result = context.GuidanceStep();
    clock.Advance(1000);
    return result;
  }
  void Plan(jPoint start, jPoint finish) {
    context.SetStart(Geo(start.x, start.y), kNoHeadingDeg);
    context.SetFinish(Geo(finish.x, finish.y));
    ASSERT_EQ(context.CalcRoute(0), 1);
  }
  std::vector<std::u16string> Words() const {
    std::vector<std::u16string> words;
    for (const std::u16string& e : context.Events()) {
      if (e != u"NewRoute") words.push_back(e);
    }
    return words;
  }
  int Count(const std::u16string& word) const {
    const std::vector<std::u16string> events = context.Events();
    return static_cast<int>(std::count(events.begin(), events.end(), word));
  }

  testsupport::QuietDebugOutput quiet;
  testsupport::TempFolder folder;
  SharedFakeClock clock{100000};
  RoadMapBuilder map = LoopMap();
  CountingContext context{nullptr, &clock};
  jUpdatableChart* chart = nullptr;
};

TEST_F(GuidanceStep, FollowsTheRouteAnnouncesTheTurnAndArrives) {
  Plan({500, 0}, {8000, 2500});
  context.calcs = 0;
  std::vector<int32_t> distances;
  for (int x = 600; x <= 7900; x += 100) {
    Fix(x, 0, 10.0, 90.0);
    distances.push_back(context.maneuverDistanceM.load());
    // The cursor sits on the route.
    EXPECT_NEAR(Chart(context.guidancePosition).y, 0.0, 1.0) << x;
    if (x == 5000) {
      EXPECT_EQ(std::u16string(context.currentStreet), u"West Street");
    }
  }
  // Down Cross Street to the finish at D (y 2500), 10 m a fix, then standing there.
  int finishPromptAt = -1, arrivedAt = -1;
  for (int y = 100; y <= 2600; y += 100) {
    Fix(8000, std::min(y, 2500), y <= 2500 ? 10.0 : 0.0, 180.0);
    if (finishPromptAt < 0 && Count(u"Finish") > 0) finishPromptAt = y;
    if (arrivedAt < 0 && context.arrivals > 0) arrivedAt = y;
    EXPECT_EQ(context.offRoute.load(), 0) << y;
  }
  const std::vector<std::u16string> words = Words();
  ASSERT_FALSE(words.empty());
  EXPECT_NE(std::find(words.begin(), words.end(), u"Right"), words.end());
  EXPECT_EQ(words.back(), u"Finish");
  // The final prompt comes ahead of the finish; the driver is told on reaching it (within
  // 30 m), not with the prompt.
  EXPECT_GT(finishPromptAt, 0);
  EXPECT_LT(finishPromptAt, 2500 - 300);
  EXPECT_GE(arrivedAt, 2500 - 300);
  EXPECT_EQ(context.arrivals, 1);  // told once, though the car stands at the finish on
  EXPECT_EQ(context.calcs, 0);  // never off the route
  // The distance to the turn shrinks with each fix (the cursor is 1.5 s ahead).
  EXPECT_GT(distances.front(), distances[distances.size() / 2]);
  EXPECT_EQ(std::u16string(context.currentStreet), u"Cross Street");
}

// The cursor is drawn 1.5 s ahead of the fix: before a turn that would be past the junction on
// the road straight on, off the route. It waits at the junction until the car turns, then goes
// on down the road turned into.
TEST_F(GuidanceStep, BeforeATurnTheCursorWaitsAtTheJunctionOnTheRoute) {
  Plan({500, 0}, {8000, 2500});
  struct Case {
    double x, y;  // the fix, chart units from A
    double courseDeg;
    double cursorX, cursorY;  // where the cursor must be, within a metre
  } cases[] = {
      // 15 m ahead, still on West Street.
      {7000, 0, 90.0, 7150, 0},
      {7800, 0, 90.0, 7950, 0},
      // The junction B (8000, 0) lies within the 15 m ahead: the cursor waits there.
      {7900, 0, 90.0, 8000, 0},
      {7960, 0, 90.0, 8000, 0},
      // Turned right into Cross Street: 15 m ahead down it.
      {8000, 100, 180.0, 8000, 250},
  };
  for (const Case& c : cases) {
    Fix(c.x, c.y, 10.0, c.courseDeg);
    const jPointD cursor = Chart(context.guidancePosition);
    EXPECT_NEAR(cursor.x, c.cursorX, 10.0) << c.x << ", " << c.y;
    EXPECT_NEAR(cursor.y, c.cursorY, 10.0) << c.x << ", " << c.y;
    EXPECT_EQ(context.offRoute.load(), 0) << c.x << ", " << c.y;
  }
}

// Arrival is told when a fix reaches the finish: near it, or beyond it on the way the route
// arrives (a fast car whose fixes straddle it); never with the final prompt, and once.
TEST_F(GuidanceStep, ArrivalIsToldWhenTheCarReachesTheFinish) {
  struct Fixed {
    int y;  // down Cross Street, D (the finish) at 2500, heading south
    double speedMps;
  };
  struct Case {
    const char* label;
    bool finishMark;  // the mark is left and the route cleared at the final prompt
    std::vector<Fixed> fixes;
    int expectedArrivedAt;  // index of the fix that tells it; -1 none
  } cases[] = {
      {"near the finish",
       false,
       {{500, 10}, {1000, 10}, {1500, 10}, {1800, 10}, {2000, 10}, {2150, 10}, {2250, 10}},
       6},
      {"past it between two fixes",
       false,
       {{500, 10}, {1000, 10}, {1500, 10}, {1900, 10}, {2100, 10}, {2900, 10}},
       5},
      {"stopping short", false, {{500, 10}, {1000, 10}, {1500, 10}, {1900, 10}, {2150, 0}}, -1},
      {"with the mark, near the finish",
       true,
       {{500, 10}, {1000, 10}, {1500, 10}, {1800, 10}, {2000, 10}, {2150, 10}, {2250, 10}},
       6},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    context.addFinishMark = c.finishMark ? 1 : 0;
    Plan({500, 0}, {8000, 2500});
    for (int x = 600; x <= 7900; x += 500) Fix(x, 0, 10.0, 90.0);
    context.arrivals = 0;
    int arrivedAt = -1;
    for (size_t i = 0; i < c.fixes.size(); ++i) {
      Fix(8000, c.fixes[i].y, c.fixes[i].speedMps, 180.0);
      if (arrivedAt < 0 && context.arrivals > 0) arrivedAt = static_cast<int>(i);
    }
    EXPECT_EQ(arrivedAt, c.expectedArrivedAt);
    if (c.finishMark) {
      // The final prompt left the mark and took the finish away before the car got there.
      EXPECT_EQ(context.GetFinish(nullptr), 0);
      EXPECT_NE(context.Marks().Head(), nullptr);
    }
    // Standing at the finish: told there if not before, and only once.
    Fix(8000, 2500, 0.0, 180.0);
    Fix(8000, 2500, 0.0, 180.0);
    EXPECT_EQ(context.arrivals, 1);
    // Far from the finish again, for the next case.
    for (int x = 7000; x >= 500; x -= 1000) Fix(x, 0, 10.0, 270.0);
    context.ClearRouteLine(1);
  }
}

// A step that re-plans says no prompt: when it falls where the final prompt is due, the next
// step on the new route says it, so arrival is still told when the car reaches the finish, once.
TEST_F(GuidanceStep, ARePlanAtTheFinalPromptStillTellsArrival) {
  // Down Cross Street to D (the finish at 2500), 10 m a fix, then standing there.
  const int ys[] = {500, 1000, 1500, 1800, 1950, 2100, 2250, 2400, 2500, 2500};
  for (size_t replanAt = 2; replanAt < std::size(ys) - 1; ++replanAt) {
    SCOPED_TRACE(ys[replanAt]);
    Plan({500, 0}, {8000, 2500});
    // Long enough along West Street that the last re-plan is past its interval.
    for (int x = 600; x <= 7900; x += 250) Fix(x, 0, 10.0, 90.0);
    context.arrivals = 0;
    for (size_t i = 0; i < std::size(ys); ++i) {
      const int plans = context.calcs + context.reloads;
      if (i == replanAt) context.rerouteRequest = jRerouteRequest::kReplan;
      Fix(8000, ys[i], ys[i] < 2500 ? 10.0 : 0.0, 180.0);
      if (i == replanAt) {
        EXPECT_GT(context.calcs + context.reloads, plans);
      }
    }
    EXPECT_EQ(context.arrivals, 1);
    for (int x = 7000; x >= 500; x -= 1000) Fix(x, 0, 10.0, 270.0);
    context.ClearRouteLine(1);
  }
}

TEST_F(GuidanceStep, StandingStillTracksFromWhereTheCarStopped) {
  Plan({500, 0}, {8000, 2500});
  Fix(2000, 0, 10.0, 90.0);
  Fix(3000, 0, 0.3, 90.0);  // stops here
  EXPECT_NEAR(Chart(context.StopPosition()).x, 3000.0, 1.0);
  // 25 m of receiver wander: the car stays where it stopped.
  Fix(3250, 0, 0.3, 90.0);
  EXPECT_NEAR(FromA(Router().nearestPoint).x, 3000.0, 1.0);
  EXPECT_NEAR(Chart(context.StopPosition()).x, 3000.0, 1.0);
  // 35 m: it moved, and the stop position with it.
  Fix(3350, 0, 0.3, 90.0);
  EXPECT_NEAR(FromA(Router().nearestPoint).x, 3350.0, 1.0);
  EXPECT_NEAR(Chart(context.StopPosition()).x, 3350.0, 1.0);
}

TEST_F(GuidanceStep, LeavingTheRouteReplansFromTheRoadAhead) {
  Plan({500, 0}, {8000, 2500});
  for (int x = 600; x <= 7500; x += 500) Fix(x, 0, 10.0, 90.0);
  context.calcs = 0;
  // Straight on past the turn, onto East Street: the panel shows the car off the route from
  // the fix that finds it so (which plans the new route at once) until one finds it on the new
  // route.
  std::vector<int> offAt;
  for (int x = 8000; x <= 11000; x += 100) {
    const int calcsBefore = context.calcs;
    Fix(x, 0, 10.0, 90.0);
    if (context.offRoute.load() != 0) offAt.push_back(x);
    if (context.calcs > calcsBefore) {
      EXPECT_EQ(context.offRoute.load(), 1) << x;
    }
  }
  ASSERT_EQ(offAt.size(), 1u);
  EXPECT_GT(offAt[0], 8000);
  EXPECT_EQ(context.calcs, 1);
  const jRouter& router = Router();
  ASSERT_GE(router.pathCount, 3);
  // The new route starts on East Street and ends on Cross Street.
  EXPECT_EQ(std::abs(router.path[router.pathCount - 1]), static_cast<int32_t>(map.RoadIndex("BC")));
  EXPECT_EQ(std::abs(router.path[0]), static_cast<int32_t>(map.RoadIndex("BD")));
  EXPECT_EQ(context.rerouteRequest.load(), jRerouteRequest::kNone);
  EXPECT_EQ(context.lastRerouteMs.load(), 0u);
}

TEST_F(GuidanceStep, AFailedReRouteIsNotTriedAgainForFifteenSeconds) {
  // The finish lies on a road no other road reaches.
  context.SetStart(Geo(500, 0), kNoHeadingDeg);
  context.SetFinish(Geo(25000, 5000));
  EXPECT_EQ(context.CalcRoute(0), 0);
  EXPECT_NE(context.lastRerouteMs.load(), 0u);
  context.lastRerouteMs = 0;
  context.rerouteRequest = jRerouteRequest::kReplan;
  context.calcs = 0;
  Fix(1000, 0, 10.0, 90.0);
  EXPECT_EQ(context.calcs, 1);
  const uint32_t failedAt = context.lastRerouteMs.load();
  EXPECT_NE(failedAt, 0u);
  for (int second = 1; second <= 14; ++second) Fix(1000 + 100 * second, 0, 10.0, 90.0);
  EXPECT_EQ(context.calcs, 1);
  Fix(2500, 0, 10.0, 90.0);  // 15 s after the failure: still within
  Fix(2600, 0, 10.0, 90.0);
  EXPECT_EQ(context.calcs, 2);
}

TEST_F(GuidanceStep, OverspeedIsReportedOnceAndRestartsAfterAFixAtTheLimit) {
  context.speedLimit = 50;
  context.gpsValid = 2;  // the view was drawn with a fix
  auto drive = [&](int seconds, double speedMps) {
    for (int i = 0; i < seconds; ++i) Fix(500, 0, speedMps, 90.0);
  };
  drive(6, 15.0);  // 54 km/h: the timer starts at the first, 5000 ms pass by the sixth
  EXPECT_EQ(Count(u"overspeed"), 0);
  drive(1, 15.0);
  EXPECT_EQ(Count(u"overspeed"), 1);
  drive(10, 15.0);
  EXPECT_EQ(Count(u"overspeed"), 1);
  drive(1, 50.0 / 3.6);  // at the limit: the timer stops
  drive(6, 15.0);
  EXPECT_EQ(Count(u"overspeed"), 1);
  drive(1, 15.0);
  EXPECT_EQ(Count(u"overspeed"), 2);
}

TEST_F(GuidanceStep, ApproachWarnsOnceAndNeverForArrivalMarks) {
  context.approachDistM = 100;
  context.gpsValid = 2;
  const jGeoPoint near = Geo(1500, 0);
  context.AddMark(near.latitude, near.longitude, u"Finish\n2026-03-14 09:26");
  context.AddMark(near.latitude, near.longitude, u"Финиш\n2026-03-14 09:26");
  jPointNode* hidden = context.Bookmarks().Push(near.latitude, near.longitude);
  ASSERT_NE(hidden, nullptr);
  hidden->pointClass = 1001;  // not flagged for warning
  Fix(1000, 0, 10.0, 90.0);
  EXPECT_TRUE(Words().empty());

  jPointNode* fuel = context.FoundPoints().Push(near.latitude, near.longitude);
  ASSERT_NE(fuel, nullptr);
  fuel->pointClass = 1002;
  Fix(1000, 0, 10.0, 90.0);
  Fix(1200, 0, 10.0, 90.0);
  EXPECT_EQ(Count(u"appr2fuel"), 1);
  Fix(4000, 0, 10.0, 90.0);  // nothing near: the warning may come again
  Fix(1400, 0, 10.0, 90.0);
  EXPECT_EQ(Count(u"appr2fuel"), 2);
  EXPECT_EQ(Count(u"appr2radar"), 0);
}

TEST_F(GuidanceStep, ARouteLineCountsTheRemainingTimeAtWalkingPaceAtLeast) {
  const jGeoPoint a = Geo(0, 0), b = Geo(16000, 0);
  auto* points = static_cast<jGeoPoint*>(jAlloc(2 * sizeof(jGeoPoint), __FILE__, __LINE__));
  ASSERT_NE(points, nullptr);
  points[0] = a;
  points[1] = b;
  context.routeLine.points = points;
  context.routeLine.pointCount = 2;
  context.routeLineActive = 1;
  Fix(4000, 0, 0.5, 90.0);
  const int32_t remaining = context.remainingDistanceM.load();
  ASSERT_GT(remaining, 1000);
  EXPECT_EQ(context.remainingTimeS.load(), static_cast<int32_t>(std::lround(remaining / 1.5)));
  Fix(4100, 0, 10.0, 90.0);
  EXPECT_EQ(context.remainingTimeS.load(),
            static_cast<int32_t>(std::lround(context.remainingDistanceM.load() / 10.0)));
}

TEST_F(GuidanceStep, WithinAMinuteOfPlanningOnlyTheFirstLegIsPlannedAgain) {
  context.SetStart(Geo(500, 0), kNoHeadingDeg);
  const jGeoPoint via = Geo(16000, 1500);  // on C-E
  ASSERT_EQ(context.AddRoutePoint(via), 1);
  context.SetFinish(Geo(8000, 2500));
  ASSERT_EQ(context.CalcRoute(0), 1);
  jRouter& router = Router();
  ASSERT_EQ(router.legPointCount, 2);
  EXPECT_GT(router.multiMapPointCount, 1);
  EXPECT_NEAR(router.multiMapRemainingM, 1000, 2);  // by E and D to the finish
  EXPECT_EQ(context.routeTargetKind.load(), kRouteTargetViaPoint);
  // Leg data a re-plan of the first leg keeps, and a whole plan replaces.
  router.multiMapRemainingM = 12345;
  clock.Advance(59000);
  ASSERT_EQ(context.CalcRoute(0), 1);
  EXPECT_EQ(router.multiMapRemainingM, 12345);
  clock.Advance(61000);
  ASSERT_EQ(context.CalcRoute(0), 1);
  EXPECT_NEAR(router.multiMapRemainingM, 1000, 2);
}

TEST_F(GuidanceStep, PendingReloadsWaitWhileAMapIsBusy) {
  jChartSetBase* mapSet = context.CurrentChartSet();
  context.pendingActions = kPendingReloadRoute;
  mapSet->busy = 1;
  context.RunPendingActions();
  EXPECT_EQ(context.reloads, 0);
  EXPECT_EQ(context.pendingActions.load(), kPendingReloadRoute);
  mapSet->busy = 0;
  context.RunPendingActions();
  EXPECT_EQ(context.reloads, 1);
  EXPECT_EQ(context.jamLoads, 0);
  EXPECT_EQ(context.pendingActions.load(), 0);
  // The jams bit reloads the jams alone.
  context.pendingActions = kPendingReloadRoute | kPendingReloadJams;
  context.RunPendingActions();
  EXPECT_EQ(context.reloads, 1);
  EXPECT_EQ(context.jamLoads, 1);
  // With jams applied, a route reload loads them again after it.
  context.jamsApplied = 1;
  context.pendingActions = kPendingReloadRoute;
  context.RunPendingActions();
  EXPECT_EQ(context.reloads, 2);
  EXPECT_EQ(context.jamLoads, 2);
}

TEST_F(GuidanceStep, AReloadOfTheRouteClearsTheBusyFlagAndAsksTheGuidanceOrPlans) {
  Plan({500, 0}, {8000, 2500});
  jChartSetBase* mapSet = context.CurrentChartSet();
  mapSet->busy = 1;
  context.calcs = 0;
  EXPECT_EQ(context.ReloadRoute(0), 0);
  EXPECT_EQ(mapSet->busy.load(), 0);
  EXPECT_EQ(context.calcs, 0);
  // No GPS port: it plans at once.
  EXPECT_EQ(context.ReloadRoute(1), 1);
  EXPECT_EQ(context.calcs, 1);
}

// Jams downloaded, ignored and avoided again while a route is followed: after each, the map's
// speed of the jammed way and the route agree (the route keeps off the way the map shows
// jammed, and takes it again once the jams are ignored). The finish lies on the cross street,
// so only its way down from B is jammed: the way round comes up it from D.
class JamReplan : public GuidanceStep {
 protected:
  void WriteJams(int32_t speedKmh) {
    mapwriter::JamFileWriter jams;
    jams.Kind('M').Version(3).Name("Road test").MapVersion(3);
    // No expiry: the record stays whatever the clock says.
    jams.Record({static_cast<int32_t>(map.RoadIndex("BD")), speedKmh, -1, 0.0, 0});
    ASSERT_TRUE(platform::WriteFileAtomically(program.File(u"roads.jam"), jams.Bytes()));
  }
  // Whether the route travels road from its first point to its last (B to D for "BD").
  bool RouteTakesDown(const char* road) {
    const jRouter& router = Router();
    const auto index = static_cast<int32_t>(map.RoadIndex(road));
    for (int32_t i = 0; i < router.pathCount; ++i) {
      if (router.path[i] == -index) return true;
    }
    return false;
  }
  bool RouteTakes(const char* road) {
    const jRouter& router = Router();
    const auto index = static_cast<int32_t>(map.RoadIndex(road));
    for (int32_t i = 0; i < router.pathCount; ++i) {
      if (std::abs(router.path[i]) == index) return true;
    }
    return false;
  }
  uint8_t MapSpeedOf(const char* road) {
    return Router().edges[map.RoadIndex(road)].Speed();
  }

  testsupport::ScopedProgramFolder program;
};

TEST_F(JamReplan, TheHeldRouteLeavesAJammedRoadAndTakesItBackWhenJamsAreIgnored) {
  constexpr uint8_t kJamKmh = 1;
  Plan({500, 0}, {8000, 2500});
  ASSERT_TRUE(RouteTakesDown("BD"));
  const uint8_t freeKmh = MapSpeedOf("BD");
  ASSERT_GT(freeKmh, kJamKmh);
  context.gpsRunning.store(1);
  Fix(1000, 0, 10.0, 90.0);
  Fix(1500, 0, 10.0, 90.0);

  // The download: the cross street crawls; the next fix plans around it.
  WriteJams(kJamKmh);
  ASSERT_EQ(context.jDrawContext::LoadJams(0), kJamsApplied);
  EXPECT_EQ(MapSpeedOf("BD"), kJamKmh);
  Fix(2000, 0, 10.0, 90.0);
  EXPECT_FALSE(RouteTakesDown("BD"));
  EXPECT_TRUE(RouteTakes("CE"));

  // "Ignore jams": the map's speed is back and so is the route through the cross street.
  context.jamsApplied = 0;
  context.ReloadRoute(1);
  Fix(2500, 0, 10.0, 90.0);
  EXPECT_EQ(MapSpeedOf("BD"), freeKmh);
  EXPECT_TRUE(RouteTakesDown("BD"));

  // "Avoid jams" again.
  ASSERT_EQ(context.jDrawContext::LoadJams(0), kJamsApplied);
  Fix(3000, 0, 10.0, 90.0);
  EXPECT_EQ(MapSpeedOf("BD"), kJamKmh);
  EXPECT_FALSE(RouteTakesDown("BD"));
}

TEST_F(GuidanceStep, ARecalculationRequestPlansAtOnceWithoutAGpsToFollow) {
  context.RequestRouteRecalc();  // no route ends: nothing
  EXPECT_EQ(context.calcs, 0);
  context.SetStart(Geo(500, 0), kNoHeadingDeg);
  context.SetFinish(Geo(8000, 2500));
  context.rerouteRequest = jRerouteRequest::kNone;
  context.RequestRouteRecalc();
  EXPECT_EQ(context.calcs, 1);
  EXPECT_TRUE(Router().HasRoute());
  EXPECT_EQ(context.rerouteRequest.load(), jRerouteRequest::kNone);
}

TEST_F(GuidanceStep, TheSnapshotPutsTheRouteBackOrLeavesTheRouterCleared) {
  testsupport::HeapFailures heapFailures;
  Plan({500, 0}, {8000, 2500});
  Fix(2000, 0, 10.0, 90.0);
  jRouter& router = Router();
  const std::vector<int32_t> path(router.path, router.path + router.pathCount);
  const int32_t current = router.currentStep;
  ASSERT_GT(current, 0);
  int32_t last[2] = {7, 7};
  jRouterSnapshotPtr snapshot = SaveRouterState(context, last);
  ASSERT_NE(snapshot, nullptr);
  EXPECT_EQ(last[0], router.path[current - 1]);
  EXPECT_EQ(last[1], router.path[current]);
  router.Clear();
  RestoreRouterState(context, std::move(snapshot));
  ASSERT_EQ(router.pathCount, static_cast<int32_t>(path.size()));
  EXPECT_TRUE(std::equal(path.begin(), path.end(), router.path));
  EXPECT_EQ(router.currentStep, current);

  snapshot = SaveRouterState(context, nullptr);
  ASSERT_NE(snapshot, nullptr);
  heapFailures.FailAll();
  RestoreRouterState(context, std::move(snapshot));
  heapFailures.Stop();
  EXPECT_EQ(router.pathCount, 0);
  EXPECT_EQ(router.path, nullptr);
  EXPECT_EQ(router.currentStep, -1);
}

// The route, its ribbon and both flags are drawn for as long as the router holds the route:
// before the first fix, on the route's last road (no steps ahead) and while the car is off it.
TEST_F(GuidanceStep, TheRouteStaysDrawnFromPlanningToTheLastRoadAndOffIt) {
  auto* painter = dynamic_cast<jCellPainter*>(chart->DrawList());
  ASSERT_NE(painter, nullptr);
  const std::unique_ptr<GraphicsCanvas, void (*)(GraphicsCanvas*)> owned(
      CreateDibCanvas(nullptr, 240, 320), DestroyCanvas);
  GraphicsCanvas* canvas = owned.get();
  ASSERT_NE(canvas, nullptr);
  // The pixels the route layers draw over a white canvas, -1 when nothing is drawn.
  auto drawn = [&] {
    const jGeoPoint middle = Geo(7000, 1000);
    context.SetScale(10000.0);
    context.CenterOnMapPoint(middle.latitude, middle.longitude);
    CanvasClear(canvas, 0xFFFFFF);
    const jBox view = context.jContext::GetViewRect();
    if (painter->DrawRouteOverlay(CanvasGetDC(canvas), view.left, view.top, view.right,
                                  view.bottom) == 0) {
      return int64_t{-1};
    }
    const uint16_t white = ColorToPixel(canvas, 0xFFFFFF);
    return int64_t{canvas->width} * canvas->height - testsupport::CountPixels(canvas, white);
  };
  Plan({500, 0}, {8000, 2500});
  const jRouter& router = Router();
  ASSERT_EQ(router.pathCount, 2);
  const int64_t planned = drawn();
  EXPECT_GT(planned, 100) << "before the first fix, steps " << router.stepCount;
  Fix(6000, 0, 10.0, 90.0);
  EXPECT_GT(drawn(), 100) << "on the first road";
  // On the last road no junction lies ahead.
  Fix(8000, 600, 10.0, 180.0);
  Fix(8000, 1000, 10.0, 180.0);
  EXPECT_LE(router.stepCount, 1);
  EXPECT_GE(router.currentStep, 0);
  EXPECT_GT(drawn(), 100) << "on the last road";
  // Off the route on a road that leads nowhere: the re-route fails and the route stays.
  Fix(9500, 4000, 10.0, 90.0);
  EXPECT_LT(router.currentStep, 0);
  EXPECT_TRUE(router.HasRoute());
  EXPECT_GT(drawn(), 100) << "off the route";
}

}  // namespace
