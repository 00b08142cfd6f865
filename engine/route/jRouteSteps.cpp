// The router's steps: locating the vehicle on the found path and the junctions ahead of it.
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "engine/core/geometry/jAngle.h"
#include "engine/core/geometry/jTrig.h"
#include "engine/core/jContextLock.h"
#include "engine/core/geometry/jGeometry.h"
#include "engine/core/jRouterTypes.h"
#include "engine/draw/jDrawContext.h"
#include "engine/map/chart/jChart.h"
#include "engine/route/graph/jMetresPerUnit.h"
#include "engine/route/jRouteRoads.h"
#include "engine/route/jRouteSearch.h"

namespace {

// A segment this far off the heading is travelled the other way.
constexpr double kHeadingFilterDeg = 160.0;
// Two roads whose nearest segments differ less than this are told apart by distance alone.
constexpr double kSameBearingDeg = 30.0;
// A busy program takes several fixes together, so a fix may come from beyond the road after the
// one it was last matched to: past a hairpin's connector, say. A road further on is taken only
// past this many metres of roads no fix fell on (the rest of the matched one included), and
// only when the fix lies clearly nearer to it: by more than a receiver's wander, and at most
// half as far.
constexpr double kPassedRoadsM = 40.0;
constexpr double kClearlyNearerM = 10.0;

double SegmentLength(jPoint a, jPoint b) {
  return std::hypot(static_cast<double>(b.x) - a.x, static_cast<double>(b.y) - a.y);
}

// A one-road route names the same road at both ends: it has no junction.
bool OneRoadRoute(const jRouter& router) {
  return router.pathCount == 2 && PathEntryRoad(router.path[0]) == PathEntryRoad(router.path[1]);
}

// The signed object reference of a graph direction: +road along its points, -road against.
int32_t SignedObject(uint32_t direction, uint32_t roadCount) {
  return direction < roadCount ? static_cast<int32_t>(direction)
                               : -static_cast<int32_t>(direction - roadCount);
}

// The length in metres of the road a path index names as travelled: the finish road only up to
// the finish, measured from the end it is entered at.
double RoadMetres(const jRouter& router, int32_t index, double metresPerUnit) {
  const int32_t entry = router.path[index];
  double units = router.RoadLength(PathEntryRoad(entry));
  if (index == 0) {
    units = PathEntryForward(entry) ? router.finishOffset : units - router.finishOffset;
  }
  return std::max(0.0, units) * metresPerUnit;
}

// After TrackProgress matched the fix (x, y) to the road at router.currentStep, the nearest of
// the roads a few metres further on that the fix lies clearly nearer to, if any, becomes the
// match. The roads passed are counted from the car's last place on the matched road (from).
// Without a heading distance alone decides; with one, the later road must also run closer to it
// than the matched one.
void LookPastShortRoads(jRouter& router, double x, double y, double headingDeg, jPointD from) {
  const int32_t matched = router.currentStep;
  if (matched < 2 || matched >= router.pathCount) return;
  const double metresPerUnit = MetresPerChartUnit(*router.chart);
  if (!(metresPerUnit > 0.0)) return;
  const double matchedM =
      std::hypot(router.nearestPoint.x - x, router.nearestPoint.y - y) * metresPerUnit;
  if (matchedM <= kClearlyNearerM) return;
  const double withinM = std::min(matchedM - kClearlyNearerM, matchedM / 2.0);
  // What is left of the matched road past the car's last place on it.
  jPointD point;
  double bearing = kNoHeading, along = 0.0, best = 1.0;
  int32_t segment = 0;
  const int32_t entry = router.path[matched];
  if (!router.NearestOnPolyline(entry, from.x, from.y, kNoHeading, best, point, bearing, segment,
                                along)) {
    return;
  }
  double passedM =
      (PathEntryForward(entry) ? router.RoadLength(PathEntryRoad(entry)) - along : along) *
      metresPerUnit;
  const double matchedOffDeg =
      headingDeg != kNoHeading
          ? std::fabs(NormalizeAngle(headingDeg - router.nearestBearingDeg, 180.0))
          : 0.0;
  double nearest = withinM / metresPerUnit;
  nearest *= nearest;
  for (int32_t index = matched - 1; index >= 1; --index) {
    passedM += RoadMetres(router, index, metresPerUnit);
    if (passedM > kPassedRoadsM) break;
    const int32_t later = index - 1;
    jPointD laterPoint;
    double laterBearing = kNoHeading, laterAlong = 0.0;
    int32_t laterSegment = 0;
    double found = nearest;
    if (!router.NearestOnPolyline(router.path[later], x, y, headingDeg, found, laterPoint,
                                  laterBearing, laterSegment, laterAlong)) {
      continue;
    }
    if (headingDeg != kNoHeading &&
        std::fabs(NormalizeAngle(headingDeg - laterBearing, 180.0)) >= matchedOffDeg) {
      continue;
    }
    nearest = found;
    router.currentStep = later;
    router.nearestPoint = laterPoint;
    router.nearestBearingDeg = laterBearing;
    router.nearestSegment = laterSegment;
  }
}

}  // namespace

double jRouter::EdgeSpeed(int32_t entry, double firstReferenceMps,
                          double secondReferenceMps) const {
  const uint32_t direction = PathEntryDirection(entry, roadCount);
  const uint8_t speed = edges != nullptr && direction < 2 * roadCount ? edges[direction].Speed() : 0;
  if (speed == 0) return 1.0 / 3.6;
  if (speed > 90) return 25.0;
  if (speed > 80) return 80.0 / 3.6;
  const double ratio = secondReferenceMps > 0.0 ? firstReferenceMps / secondReferenceMps : 1.0;
  return speed * ratio / 3.6;
}

bool jRouter::NearestOnPolyline(int32_t entry, double x, double y, double headingDeg,
                                double& best, jPointD& point, double& bearingDeg,
                                int32_t& segment, double& alongUnits) const {
  const jObjectRecord* object = chart != nullptr ? chart->Object(PathEntryRoad(entry)) : nullptr;
  if (object == nullptr || object->PointCount() < 2) return false;
  bool found = false;
  double walked = 0.0;
  const uint32_t count = object->PointCount();
  jPoint a = object->PointAt(0, *chart);
  for (uint32_t i = 0; i + 1 < count; ++i) {
    const jPoint b = object->PointAt(i + 1, *chart);
    double t = 0.0;
    PointSegmentDistance(a.x, a.y, b.x, b.y, x, y, t);
    t = std::clamp(t, 0.0, 1.0);
    const double px = a.x + t * (static_cast<double>(b.x) - a.x);
    const double py = a.y + t * (static_cast<double>(b.y) - a.y);
    const double distance = DistanceSquared(px, py, x, y);
    const double length = SegmentLength(a, b);
    if (distance < best) {
      const double sign = PathEntryForward(entry) ? 1.0 : -1.0;
      const double bearing = CompassBearingDeg(-sign * (static_cast<double>(b.y) - a.y),
                                               sign * (static_cast<double>(b.x) - a.x));
      if (headingDeg == kNoHeading ||
          std::fabs(NormalizeAngle(headingDeg - bearing, 180.0)) <= kHeadingFilterDeg) {
        best = distance;
        point = {px, py};
        bearingDeg = bearing;
        segment = static_cast<int32_t>(i);
        alongUnits = walked + t * length;
        found = true;
      }
    }
    walked += length;
    a = b;
  }
  return found;
}

void jRouter::TrackProgress(double x, double y, double headingDeg, double tolerance) {
  if (pathCount < 2 || path == nullptr || chart == nullptr) {
    currentStep = -1;
    return;
  }
  double best = tolerance * tolerance;
  jPointD point;
  double bearing = kNoHeading;
  int32_t segment = 0;
  double along = 0.0;
  const int32_t previous = currentStep;
  const jPointD before = nearestPoint;
  if (OneRoadRoute(*this) || previous == 0) {
    const int32_t index = OneRoadRoute(*this) ? 0 : previous;
    currentStep = -1;
    if (NearestOnPolyline(path[index], x, y, headingDeg, best, point, bearing, segment, along)) {
      currentStep = index;
      nearestPoint = point;
      nearestBearingDeg = bearing;
      nearestSegment = segment;
    }
    return;
  }
  if (previous > 0 && previous < pathCount &&
      NearestOnPolyline(path[previous], x, y, headingDeg, best, point, bearing, segment, along)) {
    nearestPoint = point;
    nearestBearingDeg = bearing;
    nearestSegment = segment;
    jPointD nextPoint;
    double nextBearing = kNoHeading;
    int32_t nextSegment = 0;
    if (NearestOnPolyline(path[previous - 1], x, y, headingDeg, best, nextPoint, nextBearing,
                          nextSegment, along)) {
      const bool takeNext =
          headingDeg == kNoHeading ||
          std::fabs(NormalizeAngle(nextBearing - bearing, 180.0)) < kSameBearingDeg ||
          std::fabs(NormalizeAngle(headingDeg - nextBearing, 180.0)) <
              std::fabs(NormalizeAngle(headingDeg - bearing, 180.0));
      if (takeNext) {
        currentStep = previous - 1;
        nearestPoint = nextPoint;
        nearestBearingDeg = nextBearing;
        nearestSegment = nextSegment;
      }
    }
    LookPastShortRoads(*this, x, y, headingDeg, currentStep == previous ? before : nearestPoint);
    return;
  }
  currentStep = -1;
  best = tolerance * tolerance;
  const int32_t last = previous > 0 && previous < pathCount ? previous : pathCount - 1;
  for (int32_t index = 0; index <= last; ++index) {
    if (NearestOnPolyline(path[index], x, y, headingDeg, best, point, bearing, segment, along)) {
      currentStep = index;
      nearestPoint = point;
      nearestBearingDeg = bearing;
      nearestSegment = segment;
    }
  }
}

namespace {

// The junction at the end of path road index, into path road index - 1.
jRouteStep MakeStep(const jRouter& router, int32_t index, double metresPerUnit,
                    const jRouteSearchOptions& options) {
  jRouteStep step;
  step.pathIndex = static_cast<uint16_t>(index);
  step.lengthM = std::max<int32_t>(
      1, static_cast<int32_t>(std::lround(RoadMetres(router, index - 1, metresPerUnit))));
  step.kind = static_cast<uint8_t>(
      RoadTypeOf(*router.chart, router, PathEntryRoad(router.path[index])) & 0xF);
  const uint32_t n = router.roadCount;
  const uint32_t from = PathEntryDirection(router.path[index], n);
  const uint32_t next = PathEntryDirection(router.path[index - 1], n);
  const uint32_t first = router.FirstLinkOf(from);
  const uint8_t links = router.LinkCountOf(from);
  int allowed = 0, forbidden = 0;
  for (uint32_t i = 1; i < links; ++i) {
    const jRouterLink link = router.links[first + i];
    const uint32_t target = link.Target();
    if (target == 0 || target == n || target >= 2 * n) continue;
    jPoint ends[3];
    int16_t angle = 0;
    if (router.chart->SegmentEnds(SignedObject(from, n), SignedObject(target, n), ends) != 0) {
      angle = static_cast<int16_t>(
          std::lround(TurnAngle(ends[0], ends[1], ends[2]) * kDegreesPerRadian));
    }
    if (target == next) {
      step.turnAngleDeg = angle;
    } else if ((link.IsBanned() && !options.ignoreTurnBans) ||
               (router.edges[target].IsClosed() && !options.ignoreOneWay)) {
      if (forbidden < 15) step.forbiddenAnglesDeg[forbidden++] = angle;
    } else if (allowed < 15) {
      step.allowedAnglesDeg[allowed++] = angle;
    }
  }
  step.flags = static_cast<uint8_t>(allowed | (forbidden << 4));
  return step;
}

bool IsEndRecord(const jRouteStep& step) {
  return step.flags == 0 && step.lengthM == 0 && step.pathIndex == 0;
}

}  // namespace

void jRouter::ExtractSteps(jDrawContext& context, double x, double y, double headingDeg,
                           double tolerance) {
  jContextLock lock(context, &jContext::LockRoute);
  if (!lock.Held()) return;
  const int32_t previous = currentStep;
  TrackProgress(x, y, headingDeg, tolerance);
  if (currentStep < 0) {
    context.currentStreet[0] = 0;
    context.nextStreet[0] = 0;
    ResetSearch();
    return;
  }
  if (currentStep != previous) {
    const std::u16string name = RoadStreetName(*chart, *this, PathEntryRoad(path[currentStep]));
    const size_t length = std::min<size_t>(name.size(), 127);
    std::copy_n(name.data(), length, context.currentStreet);
    context.currentStreet[length] = 0;
  }
  const double metresPerUnit = MetresPerChartUnit(*chart);
  const jContextDefaults& defaults = context.Defaults();
  const jRouteSearchOptions options = RouteSearchOptionsOf(defaults);

  const bool upToDate = stepCount > 0 && steps[0].pathIndex == currentStep;
  if (!upToDate && !OneRoadRoute(*this)) {
    if (stepCount > 0 && IsEndRecord(steps[stepCount - 1])) --stepCount;
    int32_t drop = 0;
    while (drop < stepCount && steps[drop].pathIndex > currentStep) ++drop;
    std::move(steps + drop, steps + stepCount, steps);
    stepCount -= drop;
    int32_t index = stepCount > 0 ? steps[stepCount - 1].pathIndex - 1 : currentStep;
    for (; index >= 1 && stepCount < kMaxRouteSteps; --index) {
      steps[stepCount++] = MakeStep(*this, index, metresPerUnit, options);
    }
    if (stepCount > 0 && stepCount < kMaxRouteSteps) steps[stepCount++] = jRouteStep{};
    for (int32_t i = stepCount; i < kMaxRouteSteps; ++i) steps[i] = jRouteStep{};
    // Distances and times to the finish over every road after each junction, so that a list
    // cut short at its limit still counts the whole way.
    double metres = 0.0, seconds = 0.0;
    int32_t s = stepCount - 1;
    for (int32_t index = 0; index < pathCount && s >= 0; ++index) {
      const double roadMetres = RoadMetres(*this, index, metresPerUnit);
      metres += roadMetres;
      seconds += roadMetres / EdgeSpeed(path[index], defaults.slowSpeedMps, defaults.fastSpeedMps);
      while (s >= 0 && (IsEndRecord(steps[s]) || steps[s].pathIndex <= index + 1)) {
        if (!IsEndRecord(steps[s]) && steps[s].pathIndex == index + 1) {
          steps[s].distanceToFinishM = static_cast<int32_t>(std::lround(metres));
          steps[s].timeToFinishS = static_cast<int32_t>(std::lround(seconds));
        }
        --s;
      }
    }
  }

  // What remains of the current road, then the steps.
  jPointD point;
  double bearing = kNoHeading, along = 0.0, best = tolerance * tolerance * 4.0 + 1.0;
  int32_t segment = 0;
  if (!NearestOnPolyline(path[currentStep], nearestPoint.x, nearestPoint.y, kNoHeading, best,
                         point, bearing, segment, along)) {
    along = 0.0;
  }
  const int32_t entry = path[currentStep];
  double partUnits;
  if (currentStep == 0 || OneRoadRoute(*this)) {
    partUnits = std::fabs(along - finishOffset);
  } else {
    partUnits = PathEntryForward(entry) ? RoadLength(PathEntryRoad(entry)) - along : along;
  }
  const double partMetres = std::max(0.0, partUnits) * metresPerUnit;
  const double partSeconds =
      partMetres / EdgeSpeed(entry, defaults.slowSpeedMps, defaults.fastSpeedMps);
  const bool haveSteps = stepCount > 0 && !IsEndRecord(steps[0]);
  remainingM = static_cast<int32_t>(std::lround(partMetres)) +
               (haveSteps ? steps[0].distanceToFinishM : 0);
  remainingS = static_cast<int32_t>(std::lround(partSeconds)) +
               (haveSteps ? steps[0].timeToFinishS : 0);
}
