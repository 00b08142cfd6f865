/*
 * Dead reckoning as flat steps on whole-degree trigonometry. PredictPosition turns the followed
 * speed and elapsed time, less any braking, into a distance. It then hands that distance to
 * MoveAlongCourse in earth radians.
 */
#include "engine/gps/jDeadReckoning.h"

#include <algorithm>
#include <cmath>

#include "engine/core/jHelpers.h"
#include "engine/core/geometry/jTrig.h"

namespace {

// Rounds, then wraps into 0 to 359. For example, -1.4 gives -1 and then 359.
int WholeDegrees0To359(double degrees) {
  int whole = RoundToInt(degrees) % 360;
  if (whole < 0) whole += 360;
  return whole;
}

}  // namespace

void MoveAlongCourse(double& latitude, double& longitude, double courseDeg, double angleRad) {
  const int course = WholeDegrees0To359(courseDeg);
  const double maxLatitude = kMaxMovedLatitudeDeg * kRadiansPerDegree;
  latitude = std::clamp(latitude + CosDeg(course) * angleRad, -maxLatitude, maxLatitude);
  // Within +-89 degrees the whole-degree cosine is at least cos 89, never 0.
  const double cosLatitude = std::fabs(CosDeg(RadiansToWholeDegrees(latitude)));
  longitude += SinDeg(course) / cosLatitude * angleRad;
}

int PredictPosition(const jFollowedPosition& followed, uint32_t acceptedFixMs,
                    uint32_t previousAcceptedFixMs, double latitude, double longitude,
                    uint32_t elapsedMs, double* outLatitude, double* outLongitude) {
  *outLatitude = latitude;
  *outLongitude = longitude;
  const double speed = followed.speedMps;
  // The negated range test also rejects a NaN speed.
  if (!(speed > kMinPredictSpeedMps && speed < kMaxPredictSpeedMps)) return 0;
  if (followed.courseDeg == kGpsNoCourse || !std::isfinite(followed.courseDeg)) return 0;

  const double t = elapsedMs * 0.001;
  double distance = speed * t;
  const double slowedBy = followed.previousSpeedMps - speed;
  const uint32_t betweenFixesMs = acceptedFixMs - previousAcceptedFixMs;
  if (slowedBy > 0.0 && betweenFixesMs > 0 && betweenFixesMs < kBrakingWindowMs) {
    // The slowdown in m/s per millisecond times 4000 is four times the measured deceleration in
    // m/s². For example, slowing 2 m/s over 1000 ms gives 8. At 10 m/s and t 1.5 s, the distance
    // is 15 - 0.5*8*2.25 = 6 m.
    const double braking = 4000.0 * slowedBy / betweenFixesMs;
    distance -= 0.5 * braking * t * t;
  }
  // Also catches a NaN distance. The position stays unchanged but 1 is returned.
  if (!(distance > 0.0)) return 1;

  MoveAlongCourse(latitude, longitude, followed.courseDeg, distance * kEarthRadiansPerMetre);
  *outLatitude = latitude;
  *outLongitude = longitude;
  return 1;
}
