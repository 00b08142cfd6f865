// The room a road offers its name: the longest piece of it, in view pixels, that can carry a
// text of a given height. The piece lies inside the view without leaving it (a name never
// spans a gap where the road runs out of the view), no sharp bend breaks it (a corner, or the
// far end of a road that runs out and back along a pier, where the road over one text height
// before a point and over one text height after it meet at more than 60 degrees) and a name
// along it reads upright all the way (every heading of the road, taken over a text height,
// within 90 degrees and the letters' lean of one reading direction). A road below
// kNameEligibleShare times its whole name's width is measured with the short form of the name,
// and names of roads with the least room to spare are placed first.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "engine/core/geometry/jPointD.h"
#include "engine/core/jTypes.h"

// Letters of a name bent along its road may lean this far past the vertical, tenths of a
// degree.
inline constexpr int32_t kNameLeanTenths = 300;
// Below this many times the whole name's width, the placer's order measures a road's room
// against the short form of its name.
inline constexpr double kNameEligibleShare = 1.3;

double LongestCarryingPiece(const jPointD* points, int32_t n, const jBox& rect,
                            double textHeight);
double LongestCarryingPiece(const jPoint* points, int32_t n, const jBox& rect,
                            double textHeight);

// The running length of a polyline at each of its points (0 at the first).
template <typename P>
std::vector<double> LengthsAlong(const P* points, size_t n) {
  std::vector<double> along(n > 0 ? 1 : 0, 0.0);
  for (size_t i = 1; i < n; ++i) {
    along.push_back(along.back() + std::hypot(points[i].x - points[i - 1].x,
                                              points[i].y - points[i - 1].y));
  }
  return along;
}

// The point at distance d along a polyline whose points have the lengths `along` (at least two
// points); a distance beyond either end gives that end.
template <typename P>
jPointD PointOnSegment(const P* points, const std::vector<double>& along, size_t i, double d);
template <typename P>
jPointD PointAlong(const P* points, const std::vector<double>& along, double d) {
  const size_t n = along.size();
  size_t i = static_cast<size_t>(std::lower_bound(along.begin(), along.end(), d) - along.begin());
  return PointOnSegment(points, along, std::clamp<size_t>(i, 1, n - 1), d);
}

// The point at distance d along the segment ending at point i (1 and up) of such a polyline,
// held to the segment.
template <typename P>
jPointD PointOnSegment(const P* points, const std::vector<double>& along, size_t i, double d) {
  const double t = along[i] - along[i - 1];
  const double f = t > 0.0 ? std::clamp((d - along[i - 1]) / t, 0.0, 1.0) : 0.0;
  return {points[i - 1].x + f * (points[i].x - points[i - 1].x),
          points[i - 1].y + f * (points[i].y - points[i - 1].y)};
}

// PointAlong for distances asked in order, rising or falling: each found from the segment of
// the one before rather than by a search.
template <typename P>
class PointWalker {
 public:
  PointWalker(const P* points, const std::vector<double>& along)
      : m_points(points), m_along(along) {}
  jPointD At(double d) {
    const size_t n = m_along.size();
    while (m_i + 1 < n && m_along[m_i] < d) ++m_i;
    while (m_i > 1 && m_along[m_i - 1] >= d) --m_i;
    return PointOnSegment(m_points, m_along, m_i, d);
  }

 private:
  const P* m_points;
  const std::vector<double>& m_along;
  size_t m_i = 1;
};

// The part [lo, hi] (fractions of the segment) of the segment from (x0, y0) along (dx, dy)
// that lies inside rect (Liang-Barsky); false when none of it does.
inline bool ClipSegmentToBox(double x0, double y0, double dx, double dy, const jBox& rect,
                             double& lo, double& hi) {
  lo = 0.0;
  hi = 1.0;
  const double p[4] = {-dx, dx, -dy, dy};
  const double q[4] = {x0 - rect.left, rect.right - x0, y0 - rect.top, rect.bottom - y0};
  for (int k = 0; k < 4; ++k) {
    if (p[k] == 0.0) {
      if (q[k] < 0.0) return false;
    } else if (p[k] < 0.0) {
      lo = std::max(lo, q[k] / p[k]);
    } else {
      hi = std::min(hi, q[k] / p[k]);
    }
  }
  return hi >= lo;
}

// Calls piece(const std::vector<jPointD>&) for each run of the polyline inside rect, each
// segment clipped to it (Liang-Barsky): a run ends where the line leaves the view, so no piece
// spans a gap. Pieces of fewer than two points are not passed on.
template <typename P, typename F>
void ForEachPieceInView(const P* points, int32_t n, const jBox& rect, F&& piece) {
  std::vector<jPointD> run;
  const auto close = [&]() {
    if (run.size() >= 2) piece(run);
    run.clear();
  };
  for (int32_t i = 0; i + 1 < n; ++i) {
    const double x0 = points[i].x;
    const double y0 = points[i].y;
    const double dx = points[i + 1].x - x0;
    const double dy = points[i + 1].y - y0;
    double lo = 0.0;
    double hi = 1.0;
    if (!ClipSegmentToBox(x0, y0, dx, dy, rect, lo, hi)) {
      close();
      continue;
    }
    if (lo > 0.0) close();  // entering the view again: a new piece
    if (run.empty()) run.push_back({x0 + lo * dx, y0 + lo * dy});
    run.push_back({x0 + hi * dx, y0 + hi * dy});
    if (hi < 1.0) close();  // leaving the view
  }
  close();
}
