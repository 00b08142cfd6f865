/*
 * Builds a MeasuredPath in three steps run by the constructor. Measure copies the distinct points
 * into slots 1 .. n of a block that has one spare slot at each end, and gives every segment eased
 * end values. Trim finds the first and last kept slots, cuts the segments holding the start and
 * end lengths, and saves their uncut records. AddCaps then writes a start cap into the slot before
 * the first kept point and an end cap after the last one, carrying the values on along their
 * gradient. When Measure or Trim fails, the path stays empty; the destructor frees the block
 * either way.
 */
#include "engine/draw/tilt/jMeasuredPath.h"

#include <algorithm>
#include <cstdint>

#include "engine/core/jAlloc.h"
#include "engine/core/geometry/jTrig.h"

namespace measured_path {

constexpr char kAllocName[] = "jMeasuredPath";
// Fractions of the line over which the values ease: one ramp, or two half ramps.
constexpr double kSteadyRampShare = 0.125;
// Eight table steps of a sixteenth each let a half ramp cover its half of the line.
constexpr double kHalfRampShare = 0.0625;
constexpr double kMiddle = 0.5;

// Change of the value per pixel along a segment record.
double Gradient(const PathPoint& point) {
  // A zero-length record has no gradient, so its caps carry its value unchanged.
  return point.length > 0.0 ? (point.valueNext - point.value) / point.length : 0.0;
}

}  // namespace measured_path

// A NaN or negative t gives the start value, and t above 1 gives the end value. With steady values
// 0, 5, 10 and t = 0.3125, x is 2.5 and the table gives 0.1 + 0.2 * 0.5 = 0.2, so the result is 2.
// With 0, 10, 0 and t = 0.25 the first half ramp gives x = 4 and 0.7, so the result is 7.
double EasedValue(double t, double startValue, double middleValue, double endValue) {
  if (!(t >= 0.0)) return startValue;
  if (t > 1.0) return endValue;
  double from = startValue;
  double to = endValue;
  double x = t / measured_path::kSteadyRampShare;
  // Only strictly rising or strictly falling triples count as steady. An equal pair takes the two
  // half ramps.
  const bool steady = (startValue > middleValue && middleValue > endValue) ||
                      (startValue < middleValue && middleValue < endValue);
  if (!steady) {
    if (t <= measured_path::kMiddle) {
      to = middleValue;
      x = t / measured_path::kHalfRampShare;
    } else {
      from = middleValue;
      x = (t - measured_path::kMiddle) / measured_path::kHalfRampShare;
    }
  }
  const int i = static_cast<int>(x);
  // Steady values reach the target at t >= 7/8. The half ramps reach the middle value at t >= 7/16
  // and the end value at t >= 15/16.
  if (i >= kEaseSteps - 1) return to;
  return from + (kEaseTable[i] + (kEaseTable[i + 1] - kEaseTable[i]) * (x - i)) * (to - from);
}

MeasuredPath::MeasuredPath(const jPointD* points, int32_t count, const Params& params) {
  if (!Measure(points, count, params) || !Trim()) {
    // The path is marked empty. The block may still be allocated; the destructor frees it.
    m_first = m_last = -1;
    return;
  }
  AddCaps(params);
}

MeasuredPath::~MeasuredPath() { jFree(m_block, measured_path::kAllocName, __LINE__); }

bool MeasuredPath::Measure(const jPointD* points, int32_t count, const Params& params) {
  if (points == nullptr || count <= 1) return false;
  double startFraction = params.startFraction;
  double endFraction = params.endFraction;
  // The negated tests also replace NaN fractions with 0 and 1.
  if (!(startFraction >= 0.0)) startFraction = 0.0;
  if (!(endFraction <= 1.0)) endFraction = 1.0;
  if (!(startFraction < endFraction)) return false;

  // The size is computed in 64 bits so that a large count cannot wrap before the size check.
  const uint64_t bytes = (uint64_t{static_cast<uint32_t>(count)} + 2) * sizeof(PathPoint);
  if (bytes > UINT32_MAX) return false;
  m_block = static_cast<PathPoint*>(
      jAlloc(static_cast<uint32_t>(bytes), measured_path::kAllocName, __LINE__));
  if (m_block == nullptr) return false;

  int32_t n = 1;
  m_block[n] = PathPoint{points[0].x, points[0].y};
  double total = 0.0;
  for (int32_t i = 1; i < count; ++i) {
    // Steps are measured from the last kept point, not from the previous input point, so a run of
    // repeats collapses into one point.
    PathPoint& last = m_block[n];
    const double dx = points[i].x - last.x;
    const double dy = points[i].y - last.y;
    if (dx == 0.0 && dy == 0.0) continue;
    // The root is good to a tenth of a pixel: a step it measures as nothing is a repeat too,
    // and would divide by zero where the line is cut.
    const double length = FastSqrt(dx * dx + dy * dy);
    if (!(length > 0.0)) continue;
    last.dx = dx;
    last.dy = dy;
    last.length = length;
    total += length;
    m_block[++n] = PathPoint{points[i].x, points[i].y};
  }
  m_pointCount = n;
  // All points repeating one place leaves a single point and no segment.
  if (n < 2) return false;

  double along = 0.0;
  // Each later point takes the previous segment's valueNext, so segments meet at equal values. At
  // the last point, along / total is 1, so its valueNext is the end value.
  m_block[1].value = params.startValue;
  for (int32_t i = 1; i <= n; ++i) {
    PathPoint& point = m_block[i];
    if (i > 1) point.value = m_block[i - 1].valueNext;
    along += point.length;
    point.valueNext =
        EasedValue(along / total, params.startValue, params.middleValue, params.endValue);
  }
  m_totalLength = total;
  // A 200-pixel line with fractions 0.25 and 0.75 keeps the stretch from 50 to 150.
  m_startLength = total * startFraction;
  m_endLength = total * endFraction;
  return true;
}

bool MeasuredPath::Trim() {
  // A stretch starting at 0 begins at slot 1, and one ending at the full length ends at the last
  // slot, without any cut.
  int32_t first = m_startLength == 0.0 ? 1 : -1;
  int32_t last = m_endLength == m_totalLength ? m_pointCount : -1;
  double before = 0.0;
  // Stops once both ends are found. The break below also ends the loop, since the segment passing
  // the end length has passed the start length as well.
  for (int32_t i = 1; i < m_pointCount && (first < 0 || last < 0); ++i) {
    PathPoint& point = m_block[i];
    PathPoint& next = m_block[i + 1];
    const PathPoint original = point;
    const double end = before + point.length;
    bool startCut = false;
    if (first < 0 && end > m_startLength) {
      first = i;
      // A start length that falls exactly on the segment's first point needs no cut: that point
      // starts the stretch.
      if (m_startLength > before) {
        m_startCopy = original;
        m_startCopied = true;
        // f is the share of the segment kept. With before 40, length 20 and start 50, f is 0.5,
        // the point moves halfway on, and the length becomes 10.
        const double f = (end - m_startLength) / point.length;
        point.dx *= f;
        point.dy *= f;
        point.x = next.x - point.dx;
        point.y = next.y - point.dy;
        point.value = point.valueNext - (point.valueNext - point.value) * f;
        point.length = end - m_startLength;
        startCut = true;
      }
    }
    if (last < 0 && end > m_endLength) {
      // When the start was cut in this same segment, the end is measured from the cut point.
      const double from = startCut ? m_startLength : before;
      if (m_endLength > from) {
        m_endCopy = original;
        m_endCopied = true;
        // Continuing the example, an end at 55 gives f = (55 - 50) / 10 = 0.5 and a length of 5.
        // The next point moves to the cut and becomes the last kept point.
        const double f = (m_endLength - from) / point.length;
        point.dx *= f;
        point.dy *= f;
        next.x = point.x + point.dx;
        next.y = point.y + point.dy;
        const double value = point.value + (point.valueNext - point.value) * f;
        point.valueNext = value;
        next.value = value;
        point.length = m_endLength - from;
        last = i + 1;
      } else {
        // An end length at the segment's first point makes that point the last kept one.
        last = i;
      }
      break;
    }
    before = end;
  }
  // A stretch that keeps fewer than two points is refused.
  if (first < 0 || last < 0 || first >= last) return false;
  m_first = first;
  m_last = last;
  return true;
}

// Reads the records beside the stretch before overwriting them with the caps. Each cap lies along
// its end segment, extension pixels out.
void MeasuredPath::AddCaps(const Params& params) {
  const double e = params.extension;
  PathPoint& first = m_block[m_first];
  double startCapValue = params.startValue;
  // When the stretch does not begin at the line's own start, the start cap value is extrapolated
  // back along the segment's original gradient. A gradient of 0.1 per pixel, an extension of 8 and
  // a first value of 5 give 4.2.
  if (m_first != 1 || m_startCopied) {
    const PathPoint& source = m_startCopied ? m_startCopy : m_block[m_first - 1];
    startCapValue = first.value - measured_path::Gradient(source) * e;
  }
  PathPoint startCap;
  // first.length is positive here, because Measure keeps only positive lengths and a start cut
  // leaves end minus start > 0.
  const double k = e / first.length;
  startCap.dx = first.dx * k;
  startCap.dy = first.dy * k;
  startCap.x = first.x - startCap.dx;
  startCap.y = first.y - startCap.dy;
  startCap.value = startCapValue;
  startCap.valueNext = first.value;
  startCap.length = params.caps ? e : 0.0;
  // m_first is at least 1, so the start cap always has a slot. The source record was read above,
  // before this slot is overwritten.
  m_block[m_first - 1] = startCap;

  PathPoint& last = m_block[m_last];
  const PathPoint& before = m_block[m_last - 1];
  double endCapValue = params.endValue;
  // The end cap continues the end segment's original gradient when the stretch stops short of the
  // line's end.
  if (m_last != m_pointCount || m_endCopied) {
    endCapValue = last.value + measured_path::Gradient(m_endCopied ? m_endCopy : last) * e;
  }
  // The last kept point's record becomes the cap segment, pointing on in the direction of the
  // segment before it.
  const double k2 = e / before.length;
  last.dx = before.dx * k2;
  last.dy = before.dy * k2;
  last.valueNext = endCapValue;
  last.length = params.caps ? e : 0.0;
  PathPoint endCap;
  endCap.x = last.x + last.dx;
  endCap.y = last.y + last.dy;
  endCap.value = endCapValue;
  endCap.valueNext = endCapValue;
  // m_last is at most the number of points measured, so this slot lies inside the count + 2 slots
  // allocated.
  m_block[m_last + 1] = endCap;
}
