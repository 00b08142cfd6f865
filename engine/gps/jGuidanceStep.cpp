/*
 * Small stateless computations that the guidance step's stages share: flat-earth distances, a
 * tolerance turned into chart units, tests of a course against a road's direction, the re-route
 * time margin, and the names that pick or silence point warnings. Each result comes from the
 * arguments alone.
 */
#include "engine/gps/jGuidanceStep.h"

#include <cmath>

#include "engine/core/geometry/jAngle.h"
#include "engine/core/geometry/jProjection.h"
#include "engine/core/geometry/jTrig.h"
#include "engine/gps/jDeadReckoning.h"
#include "engine/map/chart/jChart.h"

namespace {

// A name that begins with prefix (UTF-16, zero-terminated).
bool StartsWith(const char16_t* name, const char16_t* prefix) {
  // The loop stops at the prefix's zero. A shorter name fails on its own zero, so it is never read
  // past its end.
  for (; *prefix != 0; ++name, ++prefix) {
    if (*name != *prefix) return false;
  }
  return true;
}

}  // namespace

double FlatDistanceM(const jGeoPoint& a, const jGeoPoint& b) {
  const double dLat = (b.latitude - a.latitude) * kDegreesPerRadian;
  const double dLon = (b.longitude - a.longitude) * kDegreesPerRadian * CosRad(a.latitude);
  return std::sqrt(dLat * dLat + dLon * dLon) * kEarthMetresPerDegree;
}

double ToleranceUnits(const jChart& chart, const jGeoPoint& position, double angleRad) {
  const jProjection* projection = chart.Projection();
  jPointD at, north;
  if (projection == nullptr || !projection->Forward(position.latitude, position.longitude, at) ||
      !projection->Forward(position.latitude + angleRad, position.longitude, north)) {
    return 0.0;
  }
  // The absolute value keeps the result independent of which way the projection's y grows.
  return std::fabs(north.y - at.y);
}

bool CourseFitsRoad(double courseDeg, double bearingDeg, uint8_t directionState) {
  const double difference = std::fabs(NormalizeAngle(courseDeg - bearingDeg, 180.0));
  return (difference < kRoadDirectionToleranceDeg && (directionState & kRoadForwardOnly) != 0) ||
         (difference > kRoadOppositeDeg && (directionState & kRoadBackwardOnly) != 0);
}

double CandidateDifferenceDeg(double courseDeg, double bearingDeg, uint8_t directionState) {
  double difference = std::fabs(NormalizeAngle(courseDeg - bearingDeg, 180.0));
  // For example, a course 160 degrees off a two-way road gives 20. A backward-only road is turned
  // round at any difference.
  if (directionState == kRoadBackwardOnly || (difference > 90.0 && directionState == kRoadBothWays)) {
    difference = 180.0 - difference;
  }
  return difference;
}

int32_t RerouteMarginS(int32_t newRemainingS) {
  return newRemainingS < kShortRouteS ? kShortRouteMarginS : kLongRouteMarginS;
}

bool HeldRouteStays(int32_t oldRemainingS, int32_t newRemainingS) {
  // For example, a new route of 500 s takes the 60 s margin, so an old 550 s route stays (550 <
  // 560). A new route of 900 s takes the 180 s margin, so an old 1100 s route gives way.
  return oldRemainingS < newRemainingS + RerouteMarginS(newRemainingS);
}

const char16_t* ApproachEventName(uint16_t pointClass) {
  switch (pointClass) {
    case 1001: return u"appr2radar";
    case 1002: return u"appr2fuel";
    case 1003: return u"appr2police";
    default: return u"approach";
  }
}

bool SilentPointName(const char16_t* name) {
  if (name == nullptr) return false;
  return StartsWith(name, u"Finish\n") || StartsWith(name, u"Финиш\n") ||
         StartsWith(name, u"\n\n\n");
}

double RerouteToleranceRad(const jGuidanceStepState& step, int32_t rerouteDistanceM) {
  return (FlatDistanceM(step.working, step.predicted) / 2.0 + rerouteDistanceM) *
         kEarthRadiansPerMetre;
}
