#include "engine/gps/jDeadReckoning.h"

#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/geometry/jTrig.h"

namespace {

jFollowedPosition Moving(double speedMps, double courseDeg) {
  jFollowedPosition followed;
  followed.speedMps = speedMps;
  followed.previousSpeedMps = speedMps;
  followed.courseDeg = courseDeg;
  return followed;
}

TEST(DeadReckoning, ExtrapolatesAlongTheCourse) {
  struct Case {
    const char* label;
    double courseDeg;
    double latitudeDeg;
    double dLatitudeM;  // expected movement north and east in metres of the sphere
    double dLongitudeM;
  };
  // 20 m/s for 1.5 s = 30 m.
  const Case cases[] = {
      {"north", 0.0, 0.0, 30.0, 0.0},
      {"east at the equator", 90.0, 0.0, 0.0, 30.0},
      {"south", 180.4, 10.0, -30.0, 0.0},  // the course counts in whole degrees
      {"west at 60 degrees", -90.0, 60.0, 0.0, -30.0 / CosDeg(60)},
      {"north east", 45.0, 0.0, 30.0 * CosDeg(45), 30.0 * SinDeg(45)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    const double latitude = c.latitudeDeg * kRadiansPerDegree;
    double outLat = 0.0;
    double outLon = 0.0;
    ASSERT_EQ(
        PredictPosition(Moving(20.0, c.courseDeg), 0, 0, latitude, 0.25, 1500, &outLat, &outLon),
        1);
    EXPECT_NEAR((outLat - latitude) / kEarthRadiansPerMetre, c.dLatitudeM, 1e-6);
    EXPECT_NEAR((outLon - 0.25) / kEarthRadiansPerMetre, c.dLongitudeM, 1e-6);
  }
}

TEST(DeadReckoning, OnlyCarSpeedsWithACourseAreExtrapolated) {
  struct Case {
    const char* label;
    double speedMps;
    double courseDeg;
    int result;
  };
  const Case cases[] = {
      {"0.5 m/s exactly", 0.5, 90.0, 0},    {"70 m/s exactly", 70.0, 90.0, 0},
      {"standing", 0.0, 90.0, 0},           {"reversing", -5.0, 90.0, 0},
      {"no course", 10.0, kGpsNoCourse, 0}, {"just above 0.5", 0.5000001, 90.0, 1},
      {"just below 70", 69.99999, 90.0, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    double outLat = 9.0;
    double outLon = 9.0;
    EXPECT_EQ(
        PredictPosition(Moving(c.speedMps, c.courseDeg), 0, 0, 0.5, 0.5, 1000, &outLat, &outLon),
        c.result);
    if (c.result == 0) {
      EXPECT_EQ(outLat, 0.5);
      EXPECT_EQ(outLon, 0.5);
    } else {
      EXPECT_GT(outLon, 0.5);
    }
  }
}

TEST(DeadReckoning, BrakesWhenTheSpeedFellBetweenCloseFixes) {
  jFollowedPosition followed = Moving(10.0, 0.0);
  followed.previousSpeedMps = 20.0;
  double lat = 0.0;
  double lon = 0.0;
  // Fixes 1000 ms apart, 10 m/s slower: distance 10 t - 0.5 * (4000 * 10 / 1000) t^2.
  ASSERT_EQ(PredictPosition(followed, 5000, 4000, 0.0, 0.0, 400, &lat, &lon), 1);
  EXPECT_NEAR(lat / kEarthRadiansPerMetre, 10 * 0.4 - 0.5 * 40.0 * 0.4 * 0.4, 1e-6);
  // The braking has stopped the car: no distance, the position stays, and the answer is 1.
  ASSERT_EQ(PredictPosition(followed, 5000, 4000, 0.1, 0.2, 1000, &lat, &lon), 1);
  EXPECT_EQ(lat, 0.1);
  EXPECT_EQ(lon, 0.2);
  // Fixes 3000 ms or more apart, or at the same tick: no braking.
  for (const uint32_t previous : {2000u, 0u, 5000u}) {
    SCOPED_TRACE(previous);
    ASSERT_EQ(PredictPosition(followed, 5000, previous, 0.0, 0.0, 400, &lat, &lon), 1);
    EXPECT_NEAR(lat / kEarthRadiansPerMetre, 4.0, 1e-6);
  }
  // Tick counts that wrapped between the two fixes still measure 1000 ms.
  ASSERT_EQ(PredictPosition(followed, 500, 0xFFFFFFFFu - 499u, 0.0, 0.0, 400, &lat, &lon), 1);
  EXPECT_NEAR(lat / kEarthRadiansPerMetre, 0.8, 1e-6);
}

TEST(DeadReckoning, StaysOffThePoles) {
  const double nearPole = 89.9 * kRadiansPerDegree;
  double lat = 0.0;
  double lon = 0.0;
  ASSERT_EQ(PredictPosition(Moving(60.0, 45.0), 0, 0, nearPole, 1.0, 5000, &lat, &lon), 1);
  EXPECT_LE(lat, kMaxMovedLatitudeDeg * kRadiansPerDegree);
  EXPECT_TRUE(std::isfinite(lon));

  // Straight over the pole with a large step: the latitude stops at the limit, on both sides.
  for (const double course : {0.0, 180.0}) {
    double latitude = course == 0.0 ? 89.5 * kRadiansPerDegree : -89.5 * kRadiansPerDegree;
    double longitude = 0.0;
    MoveAlongCourse(latitude, longitude, course + 10.0, 0.1);
    EXPECT_NEAR(std::fabs(latitude), kMaxMovedLatitudeDeg * kRadiansPerDegree, 1e-15);
    EXPECT_TRUE(std::isfinite(longitude));
  }
}

}  // namespace
