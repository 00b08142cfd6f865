// The guidance step's stand-in, until the routing layer brings the whole step. It takes each fix
// the way the step's first stages do, so that everything downstream of a fix works without a
// route: the new-data byte is cleared, the accepted-fix time recorded (the silence rule counts
// from it), the followed position, course and speeds written (the dead reckoning extrapolates
// from them), the cursor placed 1.5 s ahead, and the fix copied into the drawing level's fields
// that the cursor, the status block and the navigation panel read. The trail counts each real
// fix (crawl detection), and while following is on the view follows the cursor and turns with
// the course (the turn itself is painted by Present, in smooth steps).
#include <cmath>

#include "engine/core/jContextLock.h"
#include "engine/gps/jDeadReckoning.h"
#include "engine/gps/jGPSContext.h"
#include "engine/gps/jSmoothRotation.h"

namespace {

constexpr double kPi = 3.14159265358979323846;
// The view is re-centred at least this often while following.
constexpr uint32_t kRecentreIntervalMs = 3000;

}  // namespace

int jGPSContext::GuidanceStep() {
  jGpsFix fix;
  const uint8_t kind = m_reader.Record().Take(&fix);  // clears the new-data byte
  if (kind == kNoNewData) return 0;
  if (busy.load() != 0) return 0;  // paused: the fix is dropped

  bool trailStep = false;
  int32_t chart = -1;
  jFollowedPosition followed;
  uint32_t acceptedMs = 0;
  int result = 0;
  {
    jContextLock view(*this, &jContext::LockView, LockViewUnlessStopping());
    if (!view.Held()) return 0;
    {
      // The chart the car drives on, for the trail's jam reports: the current map.
      jContextLock map(*this, &jContext::LockMapData);
      if (map.Held()) chart = MapTable().current;
    }
    jContextLock route(*this, &jContext::LockRoute);
    jContextLock trail(*this, &jContext::LockTrail);
    if (!route.Held() || !trail.Held()) return 0;

    const uint32_t nowMs = GetTicks();
    fixState = fix.fixState;
    guidanceFixState = fix.fixState;
    m_reader.Record().SetShownState(fix.fixState);
    if (fix.fixState < 0.0 || (fix.latitude == 0.0 && fix.longitude == 0.0)) {
      // No usable fix: the receiver talks (its time counts against the silence rule).
      const bool differs = fix.fixState != m_previousFixState;
      m_previousFixState = fix.fixState;
      m_reader.Record().Update([&](jGpsFix& record) { record.acceptedFixMs = nowMs; });
      return differs ? 1 : 0;
    }
    m_previousFixState = fix.fixState;

    followed = m_followed;
    if (kind == kNewReceiverData) {
      followed.latitude = fix.latitude;
      followed.longitude = fix.longitude;
      followed.courseDeg = fix.courseDeg;
      followed.previousSpeedMps = followed.speedMps;
      followed.speedMps = fix.speedMps;
      m_followed = followed;
      m_reader.Record().Accept(fix.fixTickMs);
      acceptedMs = fix.fixTickMs;
      trailStep = true;
      // The receiver's fix as the cursor's dot and the status block show it.
      lastPosition = jGeoPoint{fix.latitude, fix.longitude};
      courseDeg = fix.courseDeg;
      speedMps = fix.speedMps;
      fixTickMs = fix.fixTickMs;
    }
    const jGpsFix accepted = m_reader.Record().Snapshot();
    jGeoPoint predicted{fix.latitude, fix.longitude};
    PredictPosition(followed, accepted.acceptedFixMs, accepted.previousAcceptedFixMs,
                    fix.latitude, fix.longitude, kCursorLookAheadMs, &predicted.latitude,
                    &predicted.longitude);
    predictedPosition = predicted;
    guidancePosition = predicted;
    guidanceCourseDeg = followed.courseDeg;
    if (gpsValid.load() == 0) gpsValid.store(1);

    if (follow.load() != 0) FollowDisplayPosition(predicted, followed.speedMps, followed.courseDeg);
    result = 1;  // the cursor moved
  }
  // Outside the locks: the jam-report question may take locks that come before them.
  if (trailStep) m_trail.TrailDistance(chart, followed, acceptedMs);
  return result;
}

bool jGPSContext::FollowDisplayPosition(const jGeoPoint& display, double speedMps,
                                        double courseDegValue) {
  const uint32_t nowMs = GetTicks();
  bool moved = false;
  jPoint at;
  const jBox rect = GetViewRect();
  const bool visible = GeoToScreen(display.latitude, display.longitude, at) &&
                       at.x >= rect.left && at.x <= rect.right && at.y >= rect.top &&
                       at.y <= rect.bottom;
  // Re-centred when the cursor left the view, and at least every few seconds.
  if (!visible || m_lastRecentreMs == 0 || nowMs - m_lastRecentreMs > kRecentreIntervalMs) {
    moved = FollowPosition(display.latitude, display.longitude);
    m_lastRecentreMs = nowMs == 0 ? 1 : nowMs;
  }

  // The turn with the course is handed to the next frame.
  double target = 0.0;
  if (orienter != 0) {
    if (!(speedMps > kHeadingSpeedMps) || courseDegValue == kGpsNoCourse) return moved;
    target = std::remainder(courseDegValue * kPi / 180.0, 2.0 * kPi);
  }
  if (std::fabs(RotationDifference(GetRotation(), target)) > kMinRotationChangeRad) {
    SetPendingView(target, 0.0);
  }
  return moved;
}
