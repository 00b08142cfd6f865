// The guidance step's re-routing and its view stage: a new route from where the car is when it
// left the route (or a better one is asked for), then, once the view has been drawn with a fix,
// the warnings, the pause, the route-direction latch and the view that follows, turns and
// zooms with the car.
#include <algorithm>
#include <cmath>
#include <memory>

#include "engine/core/geometry/jAngle.h"
#include "engine/core/jContextLock.h"
#include "engine/core/jHelpers.h"
#include "engine/core/points/jPointList.h"
#include "engine/core/jRouterTypes.h"
#include "engine/core/geometry/jTrig.h"
#include "engine/gps/jDeadReckoning.h"
#include "engine/gps/context/jGPSContext.h"
#include "engine/gps/jGuidanceStep.h"
#include "engine/gps/jSmoothRotation.h"
#include "engine/map/chart/jChart.h"
#include "engine/route/graph/jRoadSnapping.h"
#include "engine/route/jRouteComputation.h"

namespace {

// True when both entries of the two path-end pairs match. TryRoute uses it to tell whether a new
// route ends on a different last pair than the saved one.
bool SameEntries(const int32_t a[2], const int32_t b[2]) { return a[0] == b[0] && a[1] == b[1]; }

// A route start candidate: a road near the car, its foot point, bearing and direction state.
struct Candidate {
  jGeoPoint foot;
  double bearingDeg = 0.0;
  // The router's RoadState for the snapped road, or 0 when the snap's road index is not below the
  // router's road count.
  uint8_t state = 0;
};

}  // namespace

// Plans from start with the given heading. The saved router state is put back, and false returned,
// when no route is found, when HeldRouteStays keeps a held route because the new time is not
// better by enough, or when a look-for-better change would come too close to the next manoeuvre.
// Otherwise the new route stays and true is returned.
bool jGPSContext::TryRoute(StepState& step, const jGeoPoint& start, double headingDeg,
                           bool showSeeking, int32_t oldTimeS) {
  // Read before CalcRoute, so the near-manoeuvre test below judges the request that started this
  // attempt.
  const jRerouteRequest requestWas = rerouteRequest.load();
  int32_t oldLast[2] = {0, 0};
  jRouterSnapshotPtr snapshot = SaveRouterState(*this, oldLast);
  SetStart(start, headingDeg);
  if (showSeeking) ShowStatusText(nullptr, GetSeekingText().c_str());
  m_rerouting = true;
  const int found = CalcRoute(1);
  m_rerouting = false;
  if (found == 0) {
    RestoreRouterState(*this, std::move(snapshot));
    // A tick of 0 is stored as 1, so a failed attempt's time never equals the 0 that Reroute
    // writes before trying.
    lastRerouteMs = step.nowMs == 0 ? 1 : step.nowMs;
    return false;
  }
  // oldTimeS is non-zero only for a look-for-better request with a held route. It is compared with
  // the new route's time, summed the same way as in Reroute.
  if (oldTimeS != 0) {
    int32_t newTimeS = 0;
    {
      jContextLock route(*this, &jContext::LockRoute);
      newTimeS = step.router->remainingS + step.router->multiMapRemainingS;
    }
    if (HeldRouteStays(oldTimeS, newTimeS)) {
      RestoreRouterState(*this, std::move(snapshot));  // not enough better: the old one stays
      return false;
    }
  }
  int32_t newLast[2] = {0, 0};
  LastPathEntries(*this, newLast);
  // A new route with no last entries is accepted at once, without the difference test, the
  // rerouted mark or the latch reset below.
  if (newLast[0] == 0 && newLast[1] == 0) return true;
  const bool differ = !SameEntries(newLast, oldLast);
  // Both old entries must be non-zero: the old route had a path whose end can be compared.
  if (differ && requestWas == jRerouteRequest::kLookForBetter && oldLast[0] != 0 &&
      oldLast[1] != 0 && maneuverDistanceM.load() < kKeepRouteNearManeuverM) {
    // Too close to the next manoeuvre to change the way: keep looking later.
    RestoreRouterState(*this, std::move(snapshot));
    rerouteRequest = jRerouteRequest::kLookForBetter;
    lastRerouteMs = step.nowMs == 0 ? 1 : step.nowMs;
    return false;
  }
  // Dropping the snapshot keeps the new route; nothing restores the old one after this.
  snapshot.reset();
  step.rerouted = true;
  // Cleared so that ViewStage turns the map with the course again until the car first heads along
  // the new route.
  m_routeDirectionLatch = 0;
  if (differ) CheckAutoReroute();
  return true;
}

void jGPSContext::Reroute(StepState& step) {
  const jRerouteRequest request = rerouteRequest.load();
  Candidate candidates[kRerouteCandidates];
  int count = 0;
  jPointD at;
  if (request == jRerouteRequest::kNone && step.speedMps > kHeadingSpeedMps &&
      step.chart != nullptr &&
      step.chart->Projection()->Forward(step.predicted.latitude, step.predicted.longitude, at)) {
    // For example, a tolerance of 100 units gives a radius of sqrt(5000), about 70.7.
    const double radius = FastSqrt(step.toleranceUnits * step.toleranceUnits * 0.5);
    jRoadSnap snaps[kRerouteCandidates];
    const int found = SnapToRoads(*step.chart, at.x, at.y, kRerouteCandidates, snaps, radius, true);
    jContextLock route(*this, &jContext::LockRoute);
    for (int i = 0; i < found; ++i) {
      Candidate& c = candidates[count];
      // The count advances only for snaps that project back, so a skipped snap's slot is reused by
      // the next one.
      if (!step.chart->Projection()->Inverse(snaps[i].point, c.foot.latitude, c.foot.longitude)) {
        continue;
      }
      c.bearingDeg = snaps[i].bearingDeg;
      c.state = snaps[i].road < step.router->roadCount ? step.router->RoadState(snaps[i].road) : 0;
      ++count;
    }
  }
  lastRerouteMs = 0;

  // A pending request, or no road candidate while gpsValid is still 0, gives a single attempt from
  // the display position instead of the candidate loop.
  if (request != jRerouteRequest::kNone || (count == 0 && gpsValid.load() == 0)) {
    int32_t oldTimeS = 0;
    // Only a look-for-better request with a held route passes a remaining time. That time also
    // turns the seeking text off, because showSeeking is oldTimeS == 0.
    if (request == jRerouteRequest::kLookForBetter && step.router != nullptr) {
      jContextLock route(*this, &jContext::LockRoute);
      oldTimeS = step.router->HasRoute() ? step.router->remainingS + step.router->multiMapRemainingS
                                         : 0;
    }
    // The course, or the route's direction while the car is still on it.
    TryRoute(step, step.display, step.directionDeg, oldTimeS == 0, oldTimeS);
    return;
  }
  // Candidates are tried in snap order. A road whose direction differs from the course by the
  // tolerance or more is skipped, and the first accepted route ends the search.
  for (int i = 0; i < count; ++i) {
    const Candidate& c = candidates[i];
    if (CandidateDifferenceDeg(step.courseDeg, c.bearingDeg, c.state) >= kRoadDirectionToleranceDeg) {
      continue;
    }
    if (TryRoute(step, c.foot, step.courseDeg, true, 0)) return;
  }
}

// On the first call gpsValid goes from 0 to 1 and nothing else runs. At 1 it returns at once, so
// warnings, unpausing and following run only while gpsValid is above 1. The result is always 1.
int jGPSContext::ViewStage(StepState& step) {
  const uint8_t state = gpsValid.load();
  if (state == 0) {
    gpsValid.store(1);
    return 1;
  }
  if (state == 1) return 1;
  // m_overspeedSinceMs is shared with Warn. 0 means not timing, a positive value is the tick
  // timing began, and -1 means the overspeed event fired.
  if (paused.load() == 0) {
    Warn(step);
  } else if (step.speedMps > kUnpauseSpeedMps) {
    if (m_overspeedSinceMs <= 0) {
      m_overspeedSinceMs = step.nowMs;
    } else if (step.nowMs - static_cast<uint32_t>(m_overspeedSinceMs) > kUnpauseAfterMs) {
      paused = 0;
      m_overspeedSinceMs = 0;
    }
  } else {
    m_overspeedSinceMs = 0;
  }

  // The route-direction latch: until the car first heads along the route, the map turns with
  // the course.
  if (step.router != nullptr && m_routeDirectionLatch == 0 &&
      step.routeDirectionDeg != kNoHeading && step.courseDeg != kNoHeading) {
    const double difference =
        std::fabs(NormalizeAngle(step.courseDeg - step.routeDirectionDeg, 180.0));
    if (difference < kRoadDirectionToleranceDeg) {
      m_routeDirectionLatch = 1;
    } else if (step.display.latitude == step.predicted.latitude &&
               step.display.longitude == step.predicted.longitude) {
      step.directionDeg = step.courseDeg;
    }
  }
  if (follow.load() != 0) {
    FollowView(step);
    // A non-zero follow is reset to 1 after each followed view, as PaintBackBuffer also does
    // before painting.
    follow = 1;
    followedViews.fetch_add(1);
  }
  return 1;
}

void jGPSContext::Warn(StepState& step) {
  // The speed in km/h is rounded. For example, 25 m/s gives 90, which is over a limit of 80. The
  // event fires once after kOverspeedAfterMs and is set to -1 until the speed drops back.
  if (speedLimit != 0 && RoundToInt(step.speedMps * 3.6) > speedLimit) {
    if (m_overspeedSinceMs == 0) {
      m_overspeedSinceMs = step.nowMs == 0 ? 1 : step.nowMs;
    } else if (m_overspeedSinceMs > 0 &&
               step.nowMs - static_cast<uint32_t>(m_overspeedSinceMs) > kOverspeedAfterMs) {
      OnNamedEvent(u"overspeed", 0);
      m_overspeedSinceMs = -1;
    }
  } else {
    m_overspeedSinceMs = 0;
  }

  if (approachDistM == 0) return;
  // The distance is compared in earth radians on a flat patch. The longitude difference is scaled
  // by the latitude's cosine and squares are compared, so no root is taken.
  const double limit = approachDistM * kEarthRadiansPerMetre;
  const double limitSquared = limit * limit;
  const double cosLat = CosRad(step.working.latitude);
  const jPointNode* found = nullptr;
  const jPointList* lists[] = {&Marks(), &FoundPoints(), &Bookmarks()};
  // Lists are searched in the order marks, found points, bookmarks; the first point within the
  // limit wins.
  for (int list = 0; list < 3 && found == nullptr; ++list) {
    for (const jPointNode* node = lists[list]->Head(); node != nullptr; node = node->next) {
      if (list == 2 && node->flag == 0) continue;  // bookmarks warn only when flagged
      if (SilentPointName(node->name)) continue;
      const double dLat = node->latitude - step.working.latitude;
      const double dLon = (node->longitude - step.working.longitude) * cosLat;
      if (dLat * dLat + dLon * dLon < limitSquared) {
        found = node;
        break;
      }
    }
  }
  if (found == nullptr) {
    m_approachWarned = 0;
  } else if (m_approachWarned == 0) {
    OnNamedEvent(ApproachEventName(found->pointClass), 0);
    m_approachWarned = 1;
  }
}

void jGPSContext::FollowView(StepState& step) {
  const jGeoPoint& display = step.display;
  // Only real fixes force a re-centre: when the gap since the previous fix exceeds the last redraw
  // time, or the re-centre interval has passed.
  bool recentre = step.real && (fixTickMs - step.previousFixMs > LastRedrawMs() ||
                                step.nowMs - m_lastRecentreMs > kRecentreIntervalMs);
  jPoint cursor{0, 0};
  const bool visible = GeoToScreen(display.latitude, display.longitude, cursor);
  if (!recentre) {
    jBox rect = GetViewRect();
    // The view rectangle is inclusive, so 1 is added to get width and height.
    rect.right += 1;
    rect.bottom += 1;
    const int32_t width = rect.right - rect.left;
    const int32_t height = rect.bottom - rect.top;
    // For example, in a 600 by 480 view without the camera, the cursor must stay between x 100 and
    // 500. With the orienter on it must stay between y 240 and 400, else the view re-centres.
    const int32_t insetX = CameraOn() ? width / 3 : width / 6;
    const int32_t insetTop = orienter.load() != 0 ? height / 2 : height / 6;
    const int32_t insetBottom = height / 6;
    recentre = !visible || cursor.x < rect.left + insetX || cursor.x > rect.right - insetX ||
               cursor.y < rect.top + insetTop || cursor.y > rect.bottom - insetBottom;
  }
  if (recentre) FollowPosition(display.latitude, display.longitude);

  // The turn is handed to the next frame, which reaches it in smooth steps.
  if (orienter.load() != 0) {
    if (step.speedMps > kHeadingSpeedMps && step.directionDeg != kNoHeading) {
      const double target = NormalizeAngle(step.directionDeg * kRadiansPerDegree, kPi);
      // Turns below kMinRotationChangeRad are not handed over; Present paints larger ones.
      if (std::fabs(RotationDifference(GetRotation(), target)) > kMinRotationChangeRad) {
        SetPendingView(target, 0.0);
      }
    }
  } else if (GetRotation() != 0.0) {
    SetPendingView(0.0, 0.0);
  }

  if (!recentre) return;
  // A fix tick of 0 is stored as 1.
  m_lastRecentreMs = fixTickMs == 0 ? 1 : fixTickMs;
  if (autoZoom == 0) return;
  double speed = step.speedMps;
  // Speeds at or below the minimum count as standing still and are capped at the maximum. The
  // previous speed goes to AutoZoomScale with the new one.
  if (speed <= kAutoZoomMinSpeedMps) speed = 0.0;
  speed = std::min(speed, kAutoZoomMaxSpeedMps);
  const double scale = AutoZoomScale(speed, autoZoomSpeedMps, Scale());
  // After a scale change the view is centred on the display position again, because the new scale
  // moves the cursor on screen.
  if (scale != Scale() && SetScale(scale)) FollowPosition(display.latitude, display.longitude);
  autoZoomSpeedMps = speed;
}
