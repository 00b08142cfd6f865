/*
 * Draws each segment of a line as a filled octagon in the tilted view. Four corners and two cap
 * tips are laid out in the plane around the segment and projected one by one through the context's
 * camera. They are then joined into a path filled in the canvas's current colour. A segment that
 * does not fit is split at its midpoint and each half is drawn again. DrawRibbonPolyline calls
 * PerspectiveRibbon at depth 0 for each pair of consecutive points.
 */
#include "engine/draw/tilt/jTiltRibbon.h"

#include <cmath>

#include "engine/graphics/graphics.h"
#include "engine/graphics/primitives.h"
#include "engine/core/geometry/jTrig.h"
#include "engine/draw/jDrawContext.h"

namespace {

bool OnScreen(const jPointD& p) {
  return p.x >= kRibbonScreenLow && p.x <= kRibbonScreenHigh && p.y >= kRibbonScreenLow &&
         p.y <= kRibbonScreenHigh;
}

jPointD Mid(const jPointD& a, const jPointD& b) { return {(a.x + b.x) * 0.5, (a.y + b.y) * 0.5}; }

}  // namespace

void PerspectiveRibbon(const jDrawContext& context, GraphicsCanvas* canvas, double x1, double y1,
                       double x2, double y2, double halfWidth, int depth) {
  if (canvas == nullptr) return;
  const double dx = x2 - x1;
  const double dy = y2 - y1;
  const double length = FastSqrt(dx * dx + dy * dy);
  // The negated comparison also returns on a NaN length, so the divisions below never see zero or
  // NaN.
  if (!(length >= kRibbonMinLength)) return;
  // a runs along the segment with length halfWidth, and b is a turned a quarter. For example,
  // (0,0)-(10,0) with halfWidth 2 gives a = (2,0) and b = (0,-2).
  const jPointD a{halfWidth * dx / length, halfWidth * dy / length};
  const jPointD b{a.y, -a.x};
  // A, B, F, D (the corners), then the cap tips E and S.
  const jPointD plane[6] = {{x1 + b.x, y1 + b.y}, {x2 + b.x, y2 + b.y}, {x2 - b.x, y2 - b.y},
                            {x1 - b.x, y1 - b.y}, {x2 + a.x, y2 + a.y}, {x1 - a.x, y1 - a.y}};
  jPointD screen[6];
  bool fits = true;
  for (int i = 0; i < 6 && fits; ++i) {
    // A tip that cannot be projected would pull the cap off the screen as well.
    fits = context.MapToScreen3D(plane[i].x, plane[i].y, screen[i].x, screen[i].y) != 0 &&
           (i >= 4 || OnScreen(screen[i]));
  }
  if (!fits) {
    // Splits happen at depths 0 to 3, so a segment is tried as at most 16 pieces before what still
    // fails is dropped.
    if (depth > kRibbonMaxDepth) return;
    const double mx = (x1 + x2) * 0.5;
    const double my = (y1 + y2) * 0.5;
    PerspectiveRibbon(context, canvas, x1, y1, mx, my, halfWidth, depth + 1);
    PerspectiveRibbon(context, canvas, mx, my, x2, y2, halfWidth, depth + 1);
    return;
  }
  const jPointD& A = screen[0];
  const jPointD& B = screen[1];
  const jPointD& F = screen[2];
  const jPointD& D = screen[3];
  const jPointD& E = screen[4];
  const jPointD& S = screen[5];
  // Each end is bevelled through the midpoints between its tip and its two corners. The ring runs
  // S-A, S-D, D, F, E-F, E-B, B, A.
  const jPointD octagon[8] = {Mid(S, A), Mid(S, D), D, F, Mid(E, F), Mid(E, B), B, A};
  CanvasBeginPath(canvas);
  for (int i = 0; i < 8; ++i) {
    CanvasPathPointF(canvas, octagon[i].x, octagon[i].y, i == 0 ? kPathKindMove : kPathKindLine);
  }
  CanvasCloseFigure(canvas);
  FillPath(canvas, kCurrentColor, 0);
}

void DrawRibbonPolyline(const jDrawContext& context, GraphicsCanvas* canvas, int32_t n,
                        const jPointD* points, double halfWidth) {
  if (canvas == nullptr || points == nullptr) return;
  // With n below 2 the loop draws nothing.
  for (int32_t i = 1; i < n; ++i) {
    PerspectiveRibbon(context, canvas, points[i - 1].x, points[i - 1].y, points[i].x,
                      points[i].y, halfWidth, 0);
  }
}
