#include "engine/draw/polylines/jPolylineClip.h"

#include <cmath>
#include <cstdint>

#include "engine/core/jAlloc.h"

namespace {

// Region codes of a point against the rectangle; 0 inside (bounds included).
constexpr uint32_t kOutLeft = 0x01;
constexpr uint32_t kOutAbove = 0x02;
constexpr uint32_t kOutRight = 0x04;
constexpr uint32_t kOutBelow = 0x08;

// The largest block the engine allocator can be asked for, in points.
constexpr int64_t kMaxBlockPoints = UINT32_MAX / sizeof(jPointD);

struct ClipRect {
  double left, top, right, bottom;

  uint32_t Code(const jPointD& p) const {
    uint32_t code = 0;
    if (p.x < left) {
      code = kOutLeft;
    } else if (p.x > right) {
      code = kOutRight;
    }
    if (p.y < top) {
      code |= kOutAbove;
    } else if (p.y > bottom) {
      code |= kOutBelow;
    }
    return code;
  }

  // Where the segment p-n enters or leaves the rectangle on the side of q (p or n), whose code
  // is code: the crossing with the vertical edge first, then the crossing with the horizontal
  // edge when that lies on the edge itself. For a corner region the second wins, so the point is
  // on the edge the segment really crosses. Both crossings are taken on the unclipped segment.
  jPointD Crossing(const jPointD& q, uint32_t code, const jPointD& p, const jPointD& n) const {
    jPointD at = q;
    if ((code & kOutLeft) != 0) {
      at = {left, YAt(p, n, left)};
    } else if ((code & kOutRight) != 0) {
      at = {right, YAt(p, n, right)};
    }
    if ((code & kOutAbove) != 0) {
      const double x = XAt(p, n, top);
      if (x >= left && x <= right) at = {x, top};
    } else if ((code & kOutBelow) != 0) {
      const double x = XAt(p, n, bottom);
      if (x >= left && x <= right) at = {x, bottom};
    }
    return at;
  }

  // A crossing is only asked for an edge that separates p from n, so the divisor is not 0.
  static double XAt(const jPointD& p, const jPointD& n, double y) {
    return p.x + (n.x - p.x) * (y - p.y) / (n.y - p.y);
  }
  static double YAt(const jPointD& p, const jPointD& n, double x) {
    return p.y + (n.y - p.y) * (x - p.x) / (n.x - p.x);
  }
};

}  // namespace

void ClipPolylineToRect(int32_t n, const jPointD* points, jPointD* scratch, int32_t left,
                        int32_t top, int32_t right, int32_t bottom, jRunCallback callback,
                        jDrawContext* context, void* userData) {
  if (n <= 0 || points == nullptr || callback == nullptr) return;
  void* block = nullptr;
  jPointD* run = scratch;
  if (run == nullptr) {
    const int64_t need = ClipScratchPoints(n);
    if (need > kMaxBlockPoints) return;
    block = jAlloc(static_cast<uint32_t>(need * sizeof(jPointD)), __FILE__, __LINE__);
    if (block == nullptr) return;
    run = static_cast<jPointD*>(block);
  }

  const ClipRect rect{static_cast<double>(left), static_cast<double>(top),
                      static_cast<double>(right), static_cast<double>(bottom)};
  // The run is empty whenever the previous point is outside: a run ends at the segment that
  // leaves, and one starting outside holds nothing until a segment enters.
  int32_t count = 0;
  uint32_t previousCode = rect.Code(points[0]);
  if (previousCode == 0) run[count++] = points[0];
  for (int32_t i = 1; i < n; ++i) {
    const jPointD& p = points[i - 1];
    const jPointD& next = points[i];
    const uint32_t code = rect.Code(next);
    if (code == 0) {
      if (previousCode != 0) {
        count = 0;
        run[count++] = rect.Crossing(p, previousCode, p, next);
      }
      run[count++] = next;
    } else if ((code & previousCode) == 0) {
      if (previousCode != 0) {
        count = 0;
        run[count++] = rect.Crossing(p, previousCode, p, next);
      }
      run[count++] = rect.Crossing(next, code, p, next);
      callback(count, run, context, userData);
      count = 0;
    }
    previousCode = code;
  }
  if (count > 0) callback(count, run, context, userData);

  if (block != nullptr) jFree(block, __FILE__, __LINE__);
}

void PolylineMidpoint(int32_t n, const jPointD* points, jPointD& point, double& dx, double& dy,
                      double* length) {
  point = {};
  dx = 0.0;
  dy = 0.0;
  if (n <= 0 || points == nullptr) {
    if (length != nullptr) *length = 0.0;
    return;
  }
  double total = 0.0;
  for (int32_t i = 1; i < n; ++i) {
    total += std::sqrt((points[i].x - points[i - 1].x) * (points[i].x - points[i - 1].x) +
                       (points[i].y - points[i - 1].y) * (points[i].y - points[i - 1].y));
  }
  if (length != nullptr) *length = total;
  point = points[0];
  if (!(total > 0.0)) return;

  double rest = total * 0.5;
  int32_t lastLong = -1;  // the last segment with a length, for a sum that rounding leaves short
  for (int32_t i = 1; i < n; ++i) {
    const double sx = points[i].x - points[i - 1].x;
    const double sy = points[i].y - points[i - 1].y;
    const double segment = std::sqrt(sx * sx + sy * sy);
    if (segment > 0.0) lastLong = i;
    // rest stays above 0, so a segment that holds it has a length.
    if (segment >= rest) {
      point = {points[i - 1].x + sx * rest / segment, points[i - 1].y + sy * rest / segment};
      dx = sx;
      dy = sy;
      return;
    }
    rest -= segment;
  }
  if (lastLong > 0) {
    point = points[lastLong];
    dx = points[lastLong].x - points[lastLong - 1].x;
    dy = points[lastLong].y - points[lastLong - 1].y;
  }
}
