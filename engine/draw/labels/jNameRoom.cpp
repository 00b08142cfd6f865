#include "engine/draw/labels/jNameRoom.h"

#include <algorithm>
#include <cmath>
#include <deque>
#include <vector>

#include "engine/core/geometry/jTrig.h"

namespace name_room {
namespace {

// A road bends too sharply for a name where the road over one text height before a point and
// the road over one text height after it meet at more than this angle: a corner, or the far
// end of a road that runs out and back along a pier. Chords a text height long, not the
// segments, so the kinks of a road drawn in whole pixels do not count.
constexpr double kSharpBendDeg = 60.0;

// True when text along roads heading (degrees, unwrapped along the road, y down) from low to
// high reads upright all along, one way or the other: every heading lies within 90 degrees
// and the letters' lean (kNameLeanTenths) of rightwards, or every one of leftwards.
bool ReadsUpright(double low, double high) {
  const double reach = 90.0 + kNameLeanTenths / 10.0;
  for (const double centre : {0.0, 180.0}) {
    // Some whole turn k puts [low, high] inside [centre - reach, centre + reach] + 360 k.
    const double k = std::ceil((high - centre - reach) / 360.0);
    if (low >= centre - reach + 360.0 * k) return true;
  }
  return false;
}

// The longest stretch of a piece of road (pixels) that no sharp bend breaks and that a name
// can follow reading upright.
double LongestUnbent(const std::vector<jPointD>& piece, double textHeight) {
  const std::vector<double> along = LengthsAlong(piece.data(), piece.size());
  const double total = along.back();
  if (!(total > 0.0)) return 0.0;
  // The four distances asked at each point rise with it: each is walked to from the one
  // before rather than searched for (the same points as PointAlong).
  PointWalker<jPointD> walkers[4] = {
      {piece.data(), along}, {piece.data(), along}, {piece.data(), along}, {piece.data(), along}};
  const auto at = [&](int walker, double d) {
    return walkers[walker].At(std::clamp(d, 0.0, total));
  };
  // At each point: the heading of the road over the next text height (the last text height
  // for the points near the end), unwrapped along the piece, and whether it bends sharply.
  const size_t n = piece.size();
  std::vector<double> heading(n, 0.0);
  std::vector<bool> sharp(n, false);
  for (size_t i = 0; i < n; ++i) {
    const jPointD a = at(0, std::min(along[i], total - textHeight));
    const jPointD b = at(1, std::min(along[i], total - textHeight) + textHeight);
    double h = std::atan2(b.y - a.y, b.x - a.x) * kDegreesPerRadian;
    if (i > 0) {
      while (h - heading[i - 1] > 180.0) h -= 360.0;
      while (h - heading[i - 1] < -180.0) h += 360.0;
    }
    heading[i] = h;
    if (i == 0 || i + 1 == n) continue;
    const jPointD before = at(2, along[i] - textHeight);
    const jPointD after = at(3, along[i] + textHeight);
    const double ux = piece[i].x - before.x;
    const double uy = piece[i].y - before.y;
    const double vx = after.x - piece[i].x;
    const double vy = after.y - piece[i].y;
    const double lu = std::hypot(ux, uy);
    const double lv = std::hypot(vx, vy);
    sharp[i] = lu > 0.0 && lv > 0.0 &&
               (ux * vx + uy * vy) / (lu * lv) < std::cos(kSharpBendDeg * kRadiansPerDegree);
  }
  // The longest run of points between sharp bends whose headings read upright, found with a
  // window that drops points at its start until the rest reads upright.
  double best = 0.0;
  size_t first = 0;
  std::deque<size_t> lows;
  std::deque<size_t> highs;
  for (size_t i = 0; i < n; ++i) {
    if (sharp[i]) {
      best = std::max(best, along[i] - along[first]);
      first = i;
      lows.clear();
      highs.clear();
    }
    while (!lows.empty() && heading[lows.back()] >= heading[i]) lows.pop_back();
    lows.push_back(i);
    while (!highs.empty() && heading[highs.back()] <= heading[i]) highs.pop_back();
    highs.push_back(i);
    while (!ReadsUpright(heading[lows.front()], heading[highs.front()])) {
      ++first;
      while (lows.front() < first) lows.pop_front();
      while (highs.front() < first) highs.pop_front();
    }
    best = std::max(best, along[i] - along[first]);
  }
  return best;
}

// LongestCarryingPiece of integer or double points.
template <typename P>
double CarryingPiece(const P* points, int32_t n, const jBox& rect, double textHeight) {
  double best = 0.0;
  ForEachPieceInView(points, n, rect, [&](const std::vector<jPointD>& piece) {
    best = std::max(best, LongestUnbent(piece, textHeight));
  });
  return best;
}

}  // namespace
}  // namespace name_room

double LongestCarryingPiece(const jPointD* points, int32_t n, const jBox& rect,
                            double textHeight) {
  return name_room::CarryingPiece(points, n, rect, textHeight);
}

double LongestCarryingPiece(const jPoint* points, int32_t n, const jBox& rect,
                            double textHeight) {
  return name_room::CarryingPiece(points, n, rect, textHeight);
}
