#include "engine/core/geometry/jAngle.h"

#include <cmath>

#include "engine/core/geometry/jTrig.h"

double NormalizeAngle(double angle, double halfRange) {
  if (!(halfRange > 0.0) || !std::isfinite(halfRange) || !std::isfinite(angle)) return angle;
  if (angle > -halfRange && angle <= halfRange) return angle;
  // fmod instead of stepping, so that a huge angle costs no long loop.
  const double fullTurn = 2.0 * halfRange;
  double shifted = std::fmod(angle + halfRange, fullTurn);  // (-fullTurn, fullTurn)
  if (shifted <= 0.0) shifted += fullTurn;                  // (0, fullTurn]
  return shifted - halfRange;
}

double CompassBearingDeg(double north, double east) {
  if (north == 0.0 && east == 0.0) return 0.0;
  return NormalizeAngle(std::atan2(east, north) * kDegreesPerRadian, 180.0);
}
