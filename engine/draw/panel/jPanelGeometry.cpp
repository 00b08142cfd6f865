/*
 * Copies the view rectangle, scale and orientation from GetPanelScale into a jPanelGeometry. It
 * refuses any edge at or beyond ±kMaxPanelCoordinate, and any scale that is not positive; a NaN
 * scale also fails the test.
 */
#include "engine/draw/panel/jPanelGeometry.h"

#include "engine/core/jTypes.h"
#include "engine/draw/labels/jMapText.h"

namespace {

bool WithinLimit(int32_t v) { return v > -kMaxPanelCoordinate && v < kMaxPanelCoordinate; }

}  // namespace

bool GetPanelGeometry(const jDrawContext& context, jPanelGeometry& out) {
  jBox rect;
  double scale = 0.0;
  const bool landscape = GetPanelScale(context, rect, scale);
  if (!WithinLimit(rect.left) || !WithinLimit(rect.top) || !WithinLimit(rect.right) ||
      !WithinLimit(rect.bottom) || !(scale > 0.0)) {
    return false;
  }
  out.left = rect.left;
  out.top = rect.top;
  out.right = rect.right;
  out.bottom = rect.bottom;
  out.u = scale;
  out.landscape = landscape;
  return true;
}
