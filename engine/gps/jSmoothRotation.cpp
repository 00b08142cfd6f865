#include "engine/gps/jSmoothRotation.h"

#include <cmath>

#include "engine/core/geometry/jTrig.h"

namespace {

// More frames than this are never drawn for one turn (a half turn at the smallest step is 40).
constexpr int kMaxSteps = 1000;

}  // namespace

double RotationDifference(double currentRad, double targetRad) {
  double difference = std::remainder(targetRad - currentRad, 2.0 * kPi);
  if (!std::isfinite(difference)) return 0.0;
  if (difference <= -kPi) difference += 2.0 * kPi;
  return difference;
}

jRotationSteps SmoothRotationSteps(double currentRad, double targetRad, uint32_t lastRedrawMs) {
  jRotationSteps steps;
  const double angleRad = RotationDifference(currentRad, targetRad);
  const uint32_t redrawMs = lastRedrawMs < kSlowRedrawFromMs ? kFastRedrawMs : lastRedrawMs;
  // 90 degrees over the frames of one second.
  steps.stepDeg = kQuarterTurnDeg / (1000.0 / redrawMs);
  const double count = std::fabs(angleRad) * kDegreesPerRadian / steps.stepDeg;
  steps.count = count < kMaxSteps ? static_cast<int>(count) : kMaxSteps;
  steps.perFrameRad = angleRad / (steps.count + 1);
  return steps;
}
