/*
 * Draws rectangles, frames, rounded rectangles and polylines on a Dc. Each shape turns logical
 * coordinates into device ones with ToDevice and writes through FillDevice in rectangles or
 * single-pixel rows. RoundRect walks only the rows inside the clip and asks RoundSpan for an outer
 * and an inner span on each row, painting the pen between them and the brush inside. Polyline
 * clips each segment with ClipSegment, then steps along it Bresenham-style, stamping a pen-width
 * square at each point.
 */
#include "platform/gdi/Shapes.h"

#include <cmath>
#include <cstdlib>

namespace platform::gdi {
namespace {

// The horizontal extent [x0, x1) of a rounded rectangle on pixel row y (device pixels); false
// when the row misses it. Pixel centres decide.
bool RoundSpan(const Rect& r, double rx, double ry, int32_t y, int32_t& x0, int32_t& x1) {
  if (r.IsEmpty() || y < r.top || y >= r.bottom) return false;
  x0 = r.left;
  x1 = r.right;
  // Without rounding, every row of the rectangle is full width.
  if (rx <= 0 || ry <= 0) return true;
  const double cy = y + 0.5;
  double dy = 0;
  if (cy < r.top + ry) {
    dy = r.top + ry - cy;
  } else if (cy > r.bottom - ry) {
    dy = cy - (r.bottom - ry);
  } else {
    // Rows between the top and bottom corners are full width.
    return true;
  }
  const double t = 1.0 - (dy / ry) * (dy / ry);
  if (t <= 0) return false;
  // For example, a 20-wide rect with rx = ry = 5 at y = 0: dy is 4.5, t is 0.19, and the inset is
  // 5 - 5*0.436 = 2.82, which rounds to 3, giving span [3, 17).
  const double inset = rx - rx * std::sqrt(t);
  x0 = r.left + static_cast<int32_t>(std::lround(inset));
  x1 = r.right - static_cast<int32_t>(std::lround(inset));
  return x1 > x0;
}

// Cuts segment a-b to rect (Liang-Barsky), so that a far-off segment never walks pixel by pixel
// outside the surface; false when nothing of it is inside.
bool ClipSegment(const Rect& r, Point& a, Point& b, bool& cutEnd) {
  const double x0 = a.x, y0 = a.y, dx = static_cast<double>(b.x) - a.x, dy = static_cast<double>(b.y) - a.y;
  double t0 = 0.0, t1 = 1.0;
  const double p[4] = {-dx, dx, -dy, dy};
  // Right and bottom are exclusive, so the last pixel inside is r.right - 1 and r.bottom - 1.
  const double q[4] = {x0 - r.left, r.right - 1 - x0, y0 - r.top, r.bottom - 1 - y0};
  for (int i = 0; i < 4; ++i) {
    // A segment parallel to this edge is either wholly outside it or unaffected by it.
    if (p[i] == 0) {
      if (q[i] < 0) return false;
      continue;
    }
    const double t = q[i] / p[i];
    // A negative p enters across this edge and raises t0; a positive p leaves across it and lowers
    // t1.
    if (p[i] < 0) {
      t0 = std::max(t0, t);
    } else {
      t1 = std::min(t1, t);
    }
    if (t0 > t1) return false;
  }
  const Point na{static_cast<int32_t>(std::lround(x0 + t0 * dx)),
                 static_cast<int32_t>(std::lround(y0 + t0 * dy))};
  const Point nb{static_cast<int32_t>(std::lround(x0 + t1 * dx)),
                 static_cast<int32_t>(std::lround(y0 + t1 * dy))};
  // Tells Polyline the end point was moved, so it is drawn rather than skipped.
  cutEnd = t1 < 1.0;
  a = na;
  b = nb;
  return true;
}

}  // namespace

void FillRect(Dc& dc, const Rect& rect, ColorRef color) { dc.FillDevice(dc.ToDevice(rect), color); }

void FrameRect(Dc& dc, const Rect& rect, ColorRef color) {
  const Rect r = dc.ToDevice(rect);
  if (r.IsEmpty()) return;
  // Four one-pixel strips; each corner pixel is written twice.
  dc.FillDevice(Rect{r.left, r.top, r.right, r.top + 1}, color);
  dc.FillDevice(Rect{r.left, r.bottom - 1, r.right, r.bottom}, color);
  dc.FillDevice(Rect{r.left, r.top, r.left + 1, r.bottom}, color);
  dc.FillDevice(Rect{r.right - 1, r.top, r.right, r.bottom}, color);
}

void RoundRect(Dc& dc, const Rect& rect, int32_t ellipseWidth, int32_t ellipseHeight) {
  const Rect outer = dc.ToDevice(rect);
  if (outer.IsEmpty() || !dc.IsValid()) return;
  const Pen& pen = dc.CurrentPen();
  const Brush& brush = dc.CurrentBrush();
  // A null pen leaves no border, so the inner rect equals the outer.
  const int32_t w = pen.null ? 0 : std::max(1, pen.width);
  // The radii are half the ellipse size, capped by the rect: an ellipse width of 10 on a 6-wide
  // rect gives rx 3.
  const double rx = std::min(ellipseWidth, outer.Width()) / 2.0;
  const double ry = std::min(ellipseHeight, outer.Height()) / 2.0;
  const Rect inner{outer.left + w, outer.top + w, outer.right - w, outer.bottom - w};
  const Rect rows = Intersect(outer, dc.Clip());
  for (int32_t y = rows.top; y < rows.bottom; ++y) {
    int32_t o0 = 0, o1 = 0, i0 = 0, i1 = 0;
    if (!RoundSpan(outer, rx, ry, y, o0, o1)) continue;
    // The inner shape's radii shrink by the pen width, keeping the border roughly even around the
    // corners.
    const bool hasInner = RoundSpan(inner, std::max(0.0, rx - w), std::max(0.0, ry - w), y, i0, i1);
    // No inner span means this row lies inside the border band at top or bottom, so the whole row
    // takes the pen, or the brush when there is no pen.
    if (!hasInner) {
      if (w > 0) {
        dc.FillDevice(Rect{o0, y, o1, y + 1}, pen.color);
      } else if (!brush.null) {
        dc.FillDevice(Rect{o0, y, o1, y + 1}, brush.color);
      }
      continue;
    }
    if (w > 0) {
      dc.FillDevice(Rect{o0, y, i0, y + 1}, pen.color);
      dc.FillDevice(Rect{i1, y, o1, y + 1}, pen.color);
    }
    if (!brush.null) dc.FillDevice(Rect{i0, y, i1, y + 1}, brush.color);
  }
}

void Polyline(Dc& dc, const Point* points, int32_t count) {
  const Pen& pen = dc.CurrentPen();
  if (pen.null || points == nullptr || count < 2 || !dc.IsValid()) return;
  const int32_t w = std::max(1, pen.width);
  // Offsets the square: w 3 covers x-1 to x+1, while w 4 covers x-1 to x+2, leaning right and
  // down.
  const int32_t before = (w - 1) / 2;
  // Each point of the one-pixel line carries a w x w square centred on it.
  auto stamp = [&](int32_t x, int32_t y) {
    dc.FillDevice(Rect{x - before, y - before, x - before + w, y - before + w}, pen.color);
  };
  for (int32_t i = 1; i < count; ++i) {
    Point a = dc.ToDevice(points[i - 1].x, points[i - 1].y);
    Point b = dc.ToDevice(points[i].x, points[i].y);
    const Rect c = dc.Clip();
    bool cutEnd = false;
    // The clip is widened by the pen width, so squares centred just outside can still reach into
    // it.
    if (!ClipSegment(Rect{c.left - w, c.top - w, c.right + w, c.bottom + w}, a, b, cutEnd)) {
      continue;
    }
    int64_t x = a.x, y = a.y;
    const int64_t dx = std::llabs(int64_t{b.x} - a.x), dy = -std::llabs(int64_t{b.y} - a.y);
    const int64_t sx = a.x < b.x ? 1 : -1, sy = a.y < b.y ? 1 : -1;
    int64_t err = dx + dy;
    for (;;) {
      // The platform leaves a polyline's last point undrawn; a cut end is not the last point.
      if (x == b.x && y == b.y) {
        if (cutEnd) stamp(static_cast<int32_t>(x), static_cast<int32_t>(y));
        break;
      }
      // Each segment skips its own last point, but the next segment starts there, so inner joints
      // are drawn once and only the final point is left undrawn.
      stamp(static_cast<int32_t>(x), static_cast<int32_t>(y));
      const int64_t e2 = 2 * err;
      if (e2 >= dy) {
        err += dy;
        x += sx;
      }
      if (e2 <= dx) {
        err += dx;
        y += sy;
      }
    }
  }
}

}  // namespace platform::gdi
