// A line measured for the raised shapes of the tilted view: its points in flat-view pixels with
// the step to the next point, the segment length and a value (a height above the map plane) at
// both ends of every segment. The values ease from a start value through a middle value to an
// end value along the line's length; the line may be cut to a stretch between two fractions of
// its length, and gets a cap before its first and after its last kept point, each one extension
// long, so that a strip can taper off at its ends.
//
// The points live in one engine block (n + 2 points for n input points: slot 0 stays free for
// the start cap, and one slot after the last point takes the end cap). The path owns the block
// and frees it when it goes out of scope, whatever happened while it was used.
#pragma once

#include <cstdint>

#include "engine/core/geometry/jPointD.h"

struct PathPoint {
  double x = 0.0;
  double y = 0.0;
  double dx = 0.0;  // to the next point
  double dy = 0.0;
  double length = 0.0;  // of the segment to the next point
  double value = 0.0;
  double valueNext = 0.0;  // the value at the next point
};

// The ramp the values follow between two values (8 steps of the fraction).
inline constexpr int kEaseSteps = 8;
inline constexpr double kEaseTable[kEaseSteps] = {0.0, 0.0, 0.1, 0.3, 0.7, 0.9, 1.0, 1.0};

// The value at fraction t of a line whose values run from startValue through middleValue to
// endValue: one ramp over the first eighth when the three values rise or fall steadily, else
// one ramp to the middle value over the first sixteenth and one from it over the sixteenth past
// the middle of the line.
double EasedValue(double t, double startValue, double middleValue, double endValue);

class MeasuredPath {
 public:
  struct Params {
    double extension = 0.0;  // flat-view pixels the caps reach out
    double startValue = 0.0;
    double middleValue = 0.0;
    double endValue = 0.0;
    double startFraction = 0.0;
    double endFraction = 1.0;
    bool caps = false;  // the caps count with their length (else their length is 0)
  };

  // Measures, cuts and caps the count points. Empty when fewer than two distinct points are
  // left, when the start fraction is not below the end fraction, or when no block was had.
  MeasuredPath(const jPointD* points, int32_t count, const Params& params);
  ~MeasuredPath();
  MeasuredPath(const MeasuredPath&) = delete;
  MeasuredPath& operator=(const MeasuredPath&) = delete;

  bool Empty() const { return m_first < 0; }
  // Points from the start cap to the end cap: the kept points + 2 (0 when empty).
  int32_t PointCount() const { return Empty() ? 0 : m_last - m_first + 3; }
  int32_t SegmentCount() const { return Empty() ? 0 : m_last - m_first + 2; }
  // Point i of the capped path, 0 = the start cap.
  const PathPoint& At(int32_t i) const { return m_block[m_first - 1 + i]; }

  double StartLength() const { return m_startLength; }
  double EndLength() const { return m_endLength; }
  double TotalLength() const { return m_totalLength; }

 private:
  // Keeps the points, dropping repeats; false when fewer than two remain.
  bool Measure(const jPointD* points, int32_t count, const Params& params);
  // Finds the first and last kept points, cutting the segments where the stretch begins and
  // ends; false when fewer than two points are kept.
  bool Trim();
  void AddCaps(const Params& params);

  PathPoint* m_block = nullptr;
  int32_t m_pointCount = 0;  // points measured, in slots 1 .. m_pointCount
  int32_t m_first = -1;      // slot of the first kept point, -1 when empty
  int32_t m_last = -1;       // slot of the last kept point
  bool m_startCopied = false;
  bool m_endCopied = false;
  PathPoint m_startCopy;  // the segment's record as it was before the start cut
  PathPoint m_endCopy;    // and before the end cut
  double m_startLength = 0.0;
  double m_endLength = 0.0;
  double m_totalLength = 0.0;
};
