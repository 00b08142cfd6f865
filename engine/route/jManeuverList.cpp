/*
 * Lists a route's manoeuvres by replaying guidance without speech. ListManeuvers puts a virtual
 * vehicle a short way into each path road in turn, from the road before the current step down to
 * path index 0, which is the finish road. At each position it reruns step extraction and keeps the
 * manoeuvre that AnnounceNextTurn picks, if it is new. IntoRoad supplies these positions and their
 * travel headings, and ManeuverWord turns kinds into prompt words. The router's progress is left
 * at the finish.
 */
#include "engine/route/jManeuverList.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "engine/core/geometry/jAngle.h"
#include "engine/core/jContextLock.h"
#include "engine/core/jRouterTypes.h"
#include "engine/draw/jDrawContext.h"
#include "engine/map/chart/jChart.h"
#include "engine/route/graph/jMetresPerUnit.h"

namespace {

// How far into a road the listing places the vehicle: past the junction, near enough to it that
// progress moves on from the road before.
constexpr double kIntoRoadM = 10.0;

// When found is false, the road had no usable segment, and point and heading keep their defaults.
struct Position {
  jPointD point;
  double headingDeg = kNoHeading;
  bool found = false;
};

// A point `into` chart units along path entry's road from the end it is entered at (at most
// half of the part travelled), with the travel bearing there.
Position IntoRoad(const jRouter& router, int32_t index, double into) {
  Position position;
  const int32_t entry = router.path[index];
  const auto road = static_cast<uint32_t>(std::abs(entry));
  const jObjectRecord* object = router.chart->Object(road);
  if (object == nullptr || object->PointCount() < 2) return position;
  // A negative entry is walked from the road's first point. On the finish road, only the part up
  // to the finish offset counts as travelled.
  const bool forward = entry < 0;
  const double length = router.RoadLength(road);
  double part = length;
  if (index == 0) part = forward ? router.finishOffset : length - router.finishOffset;
  // For example, into 10 units on a 12-unit part gives 6 units, so a short finish stretch is never
  // overshot.
  double left = std::min(into, std::max(0.0, part) / 2.0);
  const uint32_t count = object->PointCount();
  for (uint32_t i = 0; i + 1 < count; ++i) {
    const jPoint a = object->PointAt(forward ? i : count - 1 - i, *router.chart);
    const jPoint b = object->PointAt(forward ? i + 1 : count - 2 - i, *router.chart);
    const double dx = static_cast<double>(b.x) - a.x, dy = static_cast<double>(b.y) - a.y;
    const double segment = std::hypot(dx, dy);
    // A zero-length segment has no bearing, so it is skipped.
    if (segment <= 0.0) continue;
    // On the last segment, t is clamped at 1, so a walk longer than the road stops at the road's
    // end.
    if (left <= segment || i + 2 == count) {
      const double t = std::min(1.0, left / segment);
      position.point = {a.x + t * dx, a.y + t * dy};
      // Chart y grows southward, so -dy is the northward component.
      position.headingDeg = CompassBearingDeg(-dy, dx);
      position.found = true;
      return position;
    }
    left -= segment;
  }
  return position;
}

}  // namespace

const char16_t* ManeuverWord(int16_t kind) {
  switch (kind) {
    case 1: return u"Finish";
    case 3: return u"Left";
    case 4: return u"Right";
    case 5: return u"KeepLeft";
    case 6: return u"KeepRight";
    case 7: return u"Uturn";
    case 8: return u"Circle";
    case 9: return u"Exit";
    case 10: return u"StopOver";
    default: return nullptr;
  }
}

std::vector<jManeuver> ListManeuvers(jDrawContext& context, jRouter& router,
                                     double toleranceUnits) {
  std::vector<jManeuver> list;
  jContextLock lock(context, &jContext::LockRoute);
  if (!lock.Held() || router.chart == nullptr || router.pathCount < 2 ||
      router.currentStep < 0) {
    return list;
  }
  // Speech is muted while listing and restored before returning.
  const uint8_t speak = router.speak;
  router.speak = 0;
  const auto endKind = static_cast<int16_t>(context.Defaults().routeEndKind);
  const int32_t totalM = router.remainingM;
  const double into = kIntoRoadM / std::max(1e-9, MetresPerChartUnit(*router.chart));
  int32_t listedStep = -1;
  bool ended = false;
  // The manoeuvre guidance holds now, when it is a new one.
  auto take = [&]() {
    int32_t distance = 0;
    router.AnnounceNextTurn(context, distance, 0);
    if (router.maneuverKind == 0) return;
    jManeuver maneuver;
    maneuver.kind = router.maneuverKind;
    // Nothing follows the end kind. Its distance is the whole remaining route.
    if (maneuver.kind == endKind) {
      maneuver.fromStartM = totalM;
      list.push_back(maneuver);
      ended = true;
      return;
    }
    const int32_t index = router.currentStep - router.firstStep;
    // If firstStep is the same as the last one listed, the announcement repeats an earlier
    // manoeuvre.
    if (router.firstStep < 0 || router.firstStep == listedStep || index < 0 ||
        index >= router.stepCount) {
      return;
    }
    listedStep = router.firstStep;
    const jRouteStep& step = router.steps[index];
    maneuver.following = router.followingKind;
    maneuver.exits = router.exitCount;
    maneuver.angleDeg = step.turnAngleDeg;
    maneuver.street = context.nextStreet;
    // For example, totalM 5000 and a step 1200 m from the finish give 3800.
    maneuver.fromStartM = totalM - step.distanceToFinishM;
    list.push_back(maneuver);
  };
  take();
  for (int32_t index = router.currentStep - 1; index >= 0 && !ended; --index) {
    const Position position = IntoRoad(router, index, into);
    if (!position.found) continue;
    router.ExtractSteps(context, position.point.x, position.point.y, position.headingDeg,
                        toleranceUnits);
    // The manoeuvre is taken only when extraction moved progress onto this road. Otherwise the
    // position did not match the route.
    if (router.currentStep == index) take();
  }
  // The end kind is appended when no announcement produced it.
  if (!ended) {
    jManeuver end;
    end.kind = endKind;
    end.fromStartM = totalM;
    list.push_back(end);
  }
  router.speak = speak;
  return list;
}
