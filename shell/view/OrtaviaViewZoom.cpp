/*
 * Turns a zoom button's counted repeat steps into factors; preview and released scale use
 * reciprocal steps, so zoom in with n = 2 previews ×1.2346 and scales ×0.81.
 */
#include "shell/view/OrtaviaViewZoom.h"

#include <cmath>

#include "shell/view/OrtaviaViewButtons.h"

namespace shell {
namespace {
constexpr double kZoomInStep = 0.9;
constexpr double kZoomOutStep = 10.0 / 9.0;
}  // namespace

double ZoomRepeat::PreviewFactor() const {
  const double n = static_cast<double>(m_count);
  return std::pow(m_id == kHitZoomIn ? kZoomOutStep : kZoomInStep, n);
}

double ZoomRepeat::ReleasedScale(double scale) const {
  const double n = static_cast<double>(m_count);
  return scale * std::pow(m_id == kHitZoomIn ? kZoomInStep : kZoomOutStep, n);
}

}  // namespace shell
