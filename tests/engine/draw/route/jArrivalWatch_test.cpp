// The arrival watch: when a fix counts as at the finish, and the watch told once per finish.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/geometry/jTrig.h"
#include "engine/draw/route/jArrivalWatch.h"

namespace {

constexpr double kNoCourse = -7200.0;
const jGeoPoint kEnd{43.73 * kRadiansPerDegree, 7.42 * kRadiansPerDegree};

// The point north and east metres from the route's end.
jGeoPoint Near(double north, double east) {
  return {kEnd.latitude + north * kEarthRadiansPerMetre,
          kEnd.longitude + east * kEarthRadiansPerMetre / std::cos(kEnd.latitude)};
}

// The route arrives heading north.
TEST(ArrivalWatch, AFixReachesTheEndNearItOrPastItOnTheWayTheRouteArrives) {
  struct Case {
    const char* label;
    double north, east, courseDeg;
    bool reached;
  } cases[] = {
      {"on the end", 0, 0, 0, true},
      {"29 m before it", -29, 0, 0, true},
      {"31 m before it", -31, 0, 0, false},
      {"75 m before it (the final prompt)", -75, 0, 0, false},
      {"standing 29 m to the side", 0, 29, kNoCourse, true},
      {"40 m past it, driving on", 40, 0, 10, true},
      {"40 m past it, 25 m aside", 40, 25, 350, true},
      {"40 m past it, 35 m aside", 40, 35, 0, false},
      {"40 m past it, standing", 40, 0, kNoCourse, false},
      // A road that bends back before the finish passes beyond it the other way.
      {"40 m beyond it, heading back", 40, 20, 180, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ArrivalReached(kEnd, 1.0, 0.0, Near(c.north, c.east), c.courseDeg), c.reached)
        << c.label;
  }
}

TEST(ArrivalWatch, ToldOncePerFinishAndOnlyWhileArmed) {
  const jGeoPoint finish = Near(0, 40);  // off the road; the route ends on it at kEnd
  const jGeoPoint other = Near(500, 0);
  jArrivalWatch watch;
  EXPECT_FALSE(watch.Check(kEnd, 0.0, true, finish)) << "not armed";
  watch.Arm(finish, kEnd, 0.0, 80.0);
  EXPECT_TRUE(watch.Armed());
  EXPECT_FALSE(watch.Check(Near(-60, 0), 0.0, true, finish));
  EXPECT_TRUE(watch.Check(Near(-20, 0), 0.0, true, finish));
  EXPECT_FALSE(watch.Check(Near(0, 0), 0.0, true, finish)) << "told already";
  // The final prompt of a route planned again to the same finish: told already.
  watch.Arm(finish, kEnd, 0.0, 60.0);
  EXPECT_FALSE(watch.Armed());
  EXPECT_FALSE(watch.Check(Near(0, 0), kNoCourse, true, finish));

  // The finish taken away by the arrival itself (the mark left) keeps the watch.
  watch.Arm(other, kEnd, 0.0, 80.0);
  EXPECT_FALSE(watch.Check(Near(-50, 0), 0.0, false, finish));
  EXPECT_TRUE(watch.Check(Near(-10, 0), 0.0, false, finish));

  // A new finish set before the car got there: nothing is told.
  watch.Arm(finish, kEnd, 0.0, 80.0);
  EXPECT_FALSE(watch.Check(Near(-10, 0), 0.0, true, other));
  EXPECT_FALSE(watch.Armed());

  // A car that drove away from the end; once away, the same finish is told again on a later
  // approach.
  watch.Arm(finish, kEnd, 0.0, 80.0);
  EXPECT_FALSE(watch.Check(Near(-300, 0), 180.0, true, finish));
  EXPECT_FALSE(watch.Armed());
  EXPECT_FALSE(watch.Check(Near(0, 0), 0.0, true, finish));
  watch.Arm(finish, kEnd, 0.0, 80.0);
  EXPECT_TRUE(watch.Check(Near(0, 0), 0.0, true, finish));
  EXPECT_FALSE(watch.Check(Near(-500, 0), 180.0, true, finish));
  watch.Arm(finish, kEnd, 0.0, 80.0);
  EXPECT_TRUE(watch.Armed());
}

}  // namespace
