// The guidance step: what the engine does with every GPS position. It takes the fix (the
// followed position, the accepted-fix times, the cursor 1.5 s ahead), notices a more detailed
// map, follows the route line or the road route, re-routes when the driver left the route,
// keeps the current street and, once the view has been drawn with a fix, moves the view and
// raises the overspeed and approach events (jGPSContextView.cpp).
//
// Locks: LockView for the whole step; LockTrail while the fix is taken; the map table for the
// road route (its router and chart stay put while it is held), with LockRoute inside it where
// the router is read; LockTrail again for a road transition. The trail's jam-report question
// runs after every lock is released.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

#include "engine/core/geometry/jAngle.h"
#include "engine/core/jContextLock.h"
#include "engine/core/jHelpers.h"
#include "engine/core/jRouterTypes.h"
#include "engine/core/geometry/jTrig.h"
#include "engine/gps/jDeadReckoning.h"
#include "engine/gps/context/jGPSContext.h"
#include "engine/gps/jGuidanceStep.h"
#include "engine/map/chart/jChart.h"
#include "engine/map/chart/jChartSet.h"
#include "engine/map/chart/jUpdatableChart.h"
#include "engine/route/graph/jRoadSnapping.h"
#include "engine/route/jRouteComputation.h"
#include "engine/route/jRouteRoads.h"

namespace {

// The direction (degrees) of the route's road nearest the car, for a route planned from the
// car's position before the tracking found it on it; kNoHeading when the car is not on it. The
// path runs from the finish's road (entry 0) back to the start's, so every road is looked at.
double RouteDirectionAt(const jRouter* router, jChart* chart, const jGeoPoint& at,
                        double toleranceUnits, jContext& context) {
  if (router == nullptr || chart == nullptr || chart->Projection() == nullptr) return kNoHeading;
  jContextLock route(context, &jContext::LockRoute);
  if (!route.Held() || router->path == nullptr || router->pathCount < 1) return kNoHeading;
  jPointD point;
  if (!chart->Projection()->Forward(at.latitude, at.longitude, point)) return kNoHeading;
  double best = toleranceUnits * toleranceUnits;
  double bearing = kNoHeading;
  for (int32_t i = router->pathCount - 1; i >= 0; --i) {
    double along = 0.0;
    int32_t segment = 0;
    jPointD foot;
    double roadBearing = kNoHeading;
    // best shrinks with each nearer road, so the nearest road's bearing is the one kept.
    if (router->NearestOnPolyline(router->path[i], point.x, point.y, kNoHeading, best, foot,
                                  roadBearing, segment, along)) {
      bearing = roadBearing;
    }
  }
  return bearing;
}

}  // namespace

int jGPSContext::GuidanceStep() {
  jGpsFix fix;
  const uint8_t kind = m_reader.Record().Take(&fix);  // clears the new-data byte
  if (kind == kNoNewData) return 0;
  if (busy.load() != 0) return 0;  // the map is changing: the fix is dropped

  StepState step;
  int result = 0;
  {
    jContextLock view(*this, &jContext::LockView, LockViewUnlessStopping());
    if (!view.Held()) return 0;
    result = GuidanceUnderView(fix, kind, step);
  }
  // Outside the locks: the jam-report question may take locks that come before them.
  if (step.trailDue) m_trail.TrailDistance(step.trailChart, step.followed, step.acceptedMs);
  return result;
}

int jGPSContext::GuidanceUnderView(const jGpsFix& fix, uint8_t kind, StepState& step) {
  step.nowMs = GetTicks();
  {
    jContextLock trail(*this, &jContext::LockTrail);
    if (!trail.Held()) return 0;
    fixState = fix.fixState;
    guidanceFixState = fix.fixState;
    m_reader.Record().SetShownState(fix.fixState);
    if (fix.fixState < 0.0 || (fix.latitude == 0.0 && fix.longitude == 0.0)) {
      // No usable fix: the receiver talks (its time counts against the silence rule).
      const bool differs = fix.fixState != m_previousFixState;
      m_previousFixState = fix.fixState;
      m_reader.Record().Update([&](jGpsFix& record) { record.acceptedFixMs = step.nowMs; });
      return differs ? 1 : 0;
    }
    m_previousFixState = fix.fixState;

    step.real = kind == kNewReceiverData;
    step.followed = m_followed;
    if (step.real) {
      step.courseDeg = fix.courseDeg;
      step.followed.latitude = fix.latitude;
      step.followed.longitude = fix.longitude;
      step.followed.courseDeg = fix.courseDeg;
      step.followed.previousSpeedMps = step.followed.speedMps;
      step.followed.speedMps = fix.speedMps;
      m_followed = step.followed;
      step.previousFixMs = fixTickMs;
      m_reader.Record().Accept(fix.fixTickMs);
      step.acceptedMs = fix.fixTickMs;
      step.trailDue = true;
      lastPosition = jGeoPoint{fix.latitude, fix.longitude};
      courseDeg = fix.courseDeg;
      speedMps = fix.speedMps;
      if (fix.speedMps > kCursorTurnSpeedMps && fix.courseDeg != kGpsNoCourse) {
        cursorHeadingDeg = fix.courseDeg;
      }
      fixTickMs = fix.fixTickMs;
      if (step.followed.previousSpeedMps > kStandingSpeedMps &&
          step.followed.speedMps <= kStandingSpeedMps) {
        m_stopPosition = jGeoPoint{fix.latitude, fix.longitude};
      }
    }
    step.working = jGeoPoint{step.followed.latitude, step.followed.longitude};
    step.speedMps = step.followed.speedMps;
    step.previousSpeedMps = step.followed.previousSpeedMps;
    const jGpsFix accepted = m_reader.Record().Snapshot();
    step.predicted = jGeoPoint{fix.latitude, fix.longitude};
    PredictPosition(step.followed, accepted.acceptedFixMs, accepted.previousAcceptedFixMs,
                    fix.latitude, fix.longitude, kCursorLookAheadMs, &step.predicted.latitude,
                    &step.predicted.longitude);
    step.display = step.predicted;
    predictedPosition = step.predicted;
    guidanceCourseDeg = step.followed.courseDeg;
  }
  step.directionDeg = step.courseDeg;
  {
    jContextLock maps(*this, &jContext::LockMapData);
    if (maps.Held()) step.trailChart = MapTable().current;
  }

  // A more detailed map for the position: the painter switches to it. The map table comes
  // before the trail in the lock order, so this runs after the fix was taken.
  if (step.real && paused.load() == 0 && routeLineActive == 0) {
    const bool due = m_mapCheckCounter >= kMapCheckEveryFixes;
    ++m_mapCheckCounter;
    if (due || rerouteRequest.load() != jRerouteRequest::kNone) {
      m_mapCheckCounter = 0;
      int found = 0;
      {
        jContextLock maps(*this, &jContext::LockMapData);
        if (maps.Held()) found = FindMapForPosition(step.working.latitude, step.working.longitude);
      }
      if (found != 0) {
        if (gpsValid.load() == 0) gpsValid.store(1);
        // This fix skips the route tracking: a car standing on its route still points along it
        // from the first frame.
        if (cursorHeadingDeg == kUnsetCourse) {
          jContextLock maps(*this, &jContext::LockMapData);
          jRouter* router = maps.Held() ? RouterOf(CurrentChartSet()) : nullptr;
          if (router != nullptr && router->HasGraph() && router->chart != nullptr &&
              router->chart->Projection() != nullptr) {
            const double tolerance = ToleranceUnits(*router->chart, step.predicted,
                                                    RerouteToleranceRad(step, rerouteDistanceM));
            const double routeDeg =
                RouteDirectionAt(router, router->chart, step.predicted, tolerance, *this);
            if (routeDeg != kNoHeading) cursorHeadingDeg = routeDeg;
          }
        }
        SetGuidancePosition(step.display);
        return 1;
      }
    }
  }

  if (paused.load() == 0) {
    if (routeLineActive != 0) {
      FollowRouteLine(step);
    } else {
      jContextLock maps(*this, &jContext::LockMapData);
      if (!maps.Held()) return 0;
      step.mapSet = CurrentChartSet();
      jRouter* router = RouterOf(step.mapSet);
      if (router != nullptr && router->HasGraph() && router->chart != nullptr &&
          router->chart->Projection() != nullptr) {
        step.router = router;
        step.chart = router->chart;
      }
      if (!step.real) return PredictedStep(step);
      TrackRoadRoute(step);
      // A car that has not moved yet points along the route it stands on, from the frame that
      // first shows the route.
      if (cursorHeadingDeg == kUnsetCourse) {
        const double routeDeg = step.routeDirectionDeg != kNoHeading
                                    ? step.routeDirectionDeg
                                    : RouteDirectionAt(step.router, step.chart, step.predicted,
                                                       step.toleranceUnits, *this);
        if (routeDeg != kNoHeading) cursorHeadingDeg = routeDeg;
      }
      UpdateStreet(step);
      jGeoPoint finish;
      const bool finishSet = GetFinish(&finish) != 0;
      const double arrivingCourseDeg =
          step.speedMps > kHeadingSpeedMps ? step.courseDeg : kNoHeading;
      if (arrivalWatch.Check(step.working, arrivingCourseDeg, finishSet, finish)) OnArrival();
    }
  }
  SetGuidancePosition(step.display);
  return ViewStage(step);
}

void jGPSContext::SetGuidancePosition(const jGeoPoint& display) {
  jContextLock route(*this, &jContext::LockRoute);
  guidancePosition = display;
}

int jGPSContext::FollowRouteLine(StepState& step) {
  jContextLock route(*this, &jContext::LockRoute);
  if (!route.Held()) return 0;
  // A line started with one point runs from the vehicle to it.
  if (routeLine.pointCount == 2 && routeLine.points != nullptr &&
      routeLine.points[0].latitude == routeLine.points[1].latitude &&
      routeLine.points[0].longitude == routeLine.points[1].longitude) {
    routeLine.points[0] = step.working;
  }
  const double toleranceRad = RerouteToleranceRad(step, rerouteDistanceM);
  jGeoPoint on;
  if (routeLine.UpdatePrompt(step.predicted, kNoHeadingDeg, toleranceRad, &on, this) != 0) {
    remainingDistanceM = routeLine.remainingM;
    remainingTimeS = RoundToInt(routeLine.remainingM / std::max(step.speedMps, kMinEtaSpeedMps));
    step.display = on;
  }
  return 1;
}

int jGPSContext::PredictedStep(StepState& step) {
  if (step.chart != nullptr) {
    if (step.chart->Signature() != m_roadChartIdentity) {
      m_currentRoad = 0;
    } else {
      jContextLock route(*this, &jContext::LockRoute);
      const jRouter& router = *step.router;
      // On its route the car moves on along the route's road (the road last named may be
      // another one near a bend, see UpdateStreet); off it, along the road last named.
      const bool routeRoad = router.path != nullptr && router.currentStep >= 0 &&
                             router.currentStep < router.pathCount;
      int32_t entry = 0;
      if (routeRoad && offRoute.load() == 0) entry = router.path[router.currentStep];
      if (entry == 0 && m_currentRoad != 0) entry = -std::abs(m_currentRoad);
      if (entry == 0 && routeRoad) entry = router.path[router.currentStep];
      jPointD at;
      const double tolerance = ToleranceUnits(*step.chart, step.predicted,
                                              RerouteToleranceRad(step, rerouteDistanceM));
      if (entry != 0 && route.Held() &&
          step.chart->Projection()->Forward(step.predicted.latitude, step.predicted.longitude,
                                            at)) {
        double best = tolerance * tolerance, bearing = 0.0, along = 0.0;
        int32_t segment = 0;
        jPointD foot;
        if (router.NearestOnPolyline(entry, at.x, at.y, kNoHeading, best, foot, bearing, segment,
                                     along)) {
          jGeoPoint geo;
          if (step.chart->Projection()->Inverse(foot, geo.latitude, geo.longitude)) {
            step.display = geo;
          }
        }
      }
    }
  }
  maneuverDistanceM = previousManeuverDistanceM.load();
  bool recentred = false;
  if (follow.load() != 0 && step.nowMs - fixTickMs > LastRedrawMs()) {
    recentred = FollowPosition(step.display.latitude, step.display.longitude);
  }
  SetGuidancePosition(step.display);
  jPoint cursor{INT32_MIN, INT32_MIN};
  GeoToScreen(step.predicted.latitude, step.predicted.longitude, cursor);
  const bool same = cursor.x == m_lastCursorPoint.x && cursor.y == m_lastCursorPoint.y;
  m_lastCursorPoint = cursor;
  return same && !recentred ? 0 : 1;
}

void jGPSContext::TrackRoadRoute(StepState& step) {
  jGeoPoint finish;
  previousManeuverDistanceM = 0;
  if (GetFinish(&finish) == 0) return;
  step.hasFinish = true;
  if (step.router != nullptr) {
    step.toleranceUnits = ToleranceUnits(*step.chart, step.predicted, RerouteToleranceRad(step, rerouteDistanceM));
  }
  if (GetStart(nullptr) != 0 && step.router != nullptr) {
    jRouter& router = *step.router;
    if (rerouteRequest.load() == jRerouteRequest::kLookForBetter) {
      jContextLock route(*this, &jContext::LockRoute);
      router.currentStep = -1;
    }
    bool held = false;
    {
      jContextLock route(*this, &jContext::LockRoute);
      held = router.HasRoute();
    }
    const double headingDeg = step.speedMps > kHeadingSpeedMps ? step.courseDeg : kNoHeading;
    jGeoPoint from = step.predicted;
    if (step.previousSpeedMps <= kStandingSpeedMps && step.speedMps <= kStandingSpeedMps &&
        m_stopPosition.latitude != 0.0) {
      // Standing: the receiver's wander must not move the car along the route.
      if (FlatDistanceM(m_stopPosition, step.working) < kStandingRadiusM) {
        from = m_stopPosition;
      } else {
        m_stopPosition = step.working;
      }
    }
    jPointD at;
    if (step.chart->Projection()->Forward(from.latitude, from.longitude, at)) {
      {
        jContextLock route(*this, &jContext::LockRoute);
        router.speak = 1;  // a real fix on the road route speaks its prompts
      }
      router.ExtractSteps(*this, at.x, at.y, headingDeg, step.toleranceUnits);
    }
    jContextLock route(*this, &jContext::LockRoute);
    step.onRoute = router.currentStep >= 0;
    // Shown until a fix finds the car on a route again, whatever this step re-plans.
    if (step.onRoute) {
      offRoute = 0;
    } else if (held) {
      offRoute = 1;
    }
    if (step.onRoute) {
      jGeoPoint on;
      if (step.chart->Projection()->Inverse(router.nearestPoint, on.latitude, on.longitude)) {
        step.display = on;
      }
      step.directionDeg = router.nearestBearingDeg;
      step.routeDirectionDeg = router.nearestBearingDeg;
      remainingDistanceM = router.remainingM + router.multiMapRemainingM;
      remainingTimeS = router.remainingS + router.multiMapRemainingS;
    }
  }

  const uint32_t last = lastRerouteMs.load();
  if ((!step.onRoute || rerouteRequest.load() != jRerouteRequest::kNone) &&
      (last == 0 || step.nowMs - last > kRerouteIntervalMs)) {
    Reroute(step);
  }
  if (!step.rerouted && step.router != nullptr) AnnounceStep(step.chart);
  previousManeuverDistanceM = maneuverDistanceM.load();
}

void jGPSContext::UpdateStreet(StepState& step) {
  if (step.chart == nullptr) return;
  const uint32_t identity = step.chart->Signature();
  if (identity != m_roadChartIdentity) {
    transitionPending = 0;
    m_currentRoad = 0;
    m_roadChartIdentity = identity;
  }
  jPointD at;
  if (!step.chart->Projection()->Forward(step.predicted.latitude, step.predicted.longitude, at)) {
    return;
  }
  const double radius =
      ToleranceUnits(*step.chart, step.predicted, rerouteDistanceM * kEarthRadiansPerMetre);
  const bool useCourse = step.speedMps > kHeadingSpeedMps && step.courseDeg != kUnsetCourse;
  int32_t taken = 0;
  jPointD foot;
  {
    jContextLock route(*this, &jContext::LockRoute);
    if (!route.Held()) return;
    const jRouter& router = *step.router;
    jNearRoad near[kMaxNearRoads];
    const int count = SnapToGraph(router, at.x, at.y, kMaxNearRoads, radius, near);
    // The road the route is on goes first: the position 1.5 s ahead overshoots a turn onto the
    // road straight on, and the car would be drawn off its route, past the manoeuvre it has not
    // reached. Standing or creeping, the road driven goes before it and stays while it is near.
    const auto toFront = [&](uint32_t road) {
      for (int i = 1; i < count && road != 0; ++i) {
        if (near[i].road == road) {
          std::rotate(near, near + i, near + i + 1);
          return;
        }
      }
    };
    if (router.path != nullptr && router.currentStep >= 0 &&
        router.currentStep < router.pathCount) {
      toFront(PathEntryRoad(router.path[router.currentStep]));
    }
    if (!useCourse) toFront(PathEntryRoad(m_currentRoad));
    for (int i = 0; i < count && taken == 0; ++i) {
      const auto road = static_cast<int32_t>(near[i].road);
      double best = radius * radius + 1.0, bearing = 0.0, along = 0.0;
      int32_t segment = 0;
      jPointD point;
      // The road's own point order (the forward direction of the path convention).
      if (!router.NearestOnPolyline(-road, at.x, at.y, kNoHeading, best, point, bearing, segment,
                                    along)) {
        continue;
      }
      if (useCourse && !CourseFitsRoad(step.courseDeg, bearing, router.RoadState(near[i].road))) {
        continue;
      }
      taken = road;
      foot = point;
    }
  }
  if (taken == 0) {
    m_currentRoad = 0;
    transitionPending = 0;
    jContextLock route(*this, &jContext::LockRoute);
    currentStreet[0] = 0;
    return;
  }
  // On its route the car stays where the route's tracking put it. The position 1.5 s ahead
  // cuts across a bend: at a hairpin it lies nearer a path inside the loop, or the route's
  // other arm, than the road driven, and that road's foot would draw the car off its way.
  if (!step.rerouted && !step.onRoute) {
    jGeoPoint geo;
    if (step.chart->Projection()->Inverse(foot, geo.latitude, geo.longitude)) step.display = geo;
  }
  if (taken == m_currentRoad) return;
  {
    const std::u16string name =
        RoadStreetName(*step.chart, *step.router, static_cast<uint32_t>(taken));
    jContextLock route(*this, &jContext::LockRoute);
    const size_t length = std::min<size_t>(name.size(), kStreetChars);
    std::copy_n(name.data(), length, currentStreet);
    currentStreet[length] = 0;
  }
  const int answer = LogDrivenRoad(m_currentRoad, taken, 0);
  m_currentRoad = taken;
  jContextLock trail(*this, &jContext::LockTrail);
  if (trail.Held() && transitionRecording.load() != 0 && answer != 0) {
    m_transition.road = answer > 0 ? -taken : taken;
    m_transition.tickMs = fixTickMs;
    m_transition.position = step.working;
    transitionPending = 1;
  }
}

jGPSContext::RoadTransition jGPSContext::LastRoadTransition() {
  jContextLock trail(*this, &jContext::LockTrail);
  return m_transition;
}

int jGPSContext::CalcRoute(int useHeading) {
  const int found = PlanRoute(*this, useHeading);
  // A route planned for the user, not a re-route of the guidance, starts on the route.
  if (found != 0 && !m_rerouting) offRoute = 0;
  if (found != 0) {
    jContextLock maps(*this, &jContext::LockMapData);
    const jChartSet* mapSet = jChartSet::Of(CurrentChartSet());
    const jRouter* router = RouterOf(CurrentChartSet());
    if (mapSet != nullptr && router != nullptr && router->chart != nullptr &&
        router->chart->Signature() != m_roadChartIdentity) {
      transitionPending = 0;
    }
  }
  return found;
}

int jGPSContext::ReloadRoute(int replan) { return ReloadAndPlan(*this, replan); }
