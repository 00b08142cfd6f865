#include "engine/core/geometry/jZoomSteps.h"

namespace {

constexpr int kLastStep = static_cast<int>(kZoomSteps.size()) - 1;

// The largest index whose step the scale reaches, -1 below the first step.
int StepIndex(double scale) {
  int i = -1;
  while (i < kLastStep && scale >= kZoomSteps[i + 1]) ++i;
  return i;
}

double Midpoint(int i) { return (kZoomSteps[i] + kZoomSteps[i + 1]) / 2.0; }

// Below this a step out lands on the first step rather than the second.
constexpr double kFarBelowFirstStep = 500.0;

}  // namespace

bool NextScaleDown(double& scale) {
  const int i = StepIndex(scale);
  if (i == kLastStep) {
    scale *= 0.5;
    return true;
  }
  if (i < 0) return false;
  if (i == 0) {
    // Between 1000 and the midpoint to 2500 the view is already as detailed as it gets.
    if (scale <= Midpoint(0)) return false;
    scale = kZoomSteps[0];
    return true;
  }
  scale = scale > Midpoint(i) ? kZoomSteps[i] : kZoomSteps[i - 1];
  return true;
}

bool NextScaleUp(double& scale) {
  const int i = StepIndex(scale);
  if (i <= 0) {
    scale = scale < kFarBelowFirstStep ? kZoomSteps[0] : kZoomSteps[1];
    return true;
  }
  if (i >= kLastStep - 1) {
    scale *= 2.0;
    return true;
  }
  scale = scale > Midpoint(i) ? kZoomSteps[i + 2] : kZoomSteps[i + 1];
  return true;
}
