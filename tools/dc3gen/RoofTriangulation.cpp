#include "tools/dc3gen/RoofTriangulation.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace dc3gen {

namespace {

using Ring = std::vector<PlanePoint>;

bool Same(PlanePoint a, PlanePoint b) { return a.x == b.x && a.y == b.y; }

double Cross(PlanePoint o, PlanePoint a, PlanePoint b) {
  return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x);
}

// Without the closing point and repeated corners; empty when fewer than three remain.
Ring Clean(const Ring& ring) {
  Ring out;
  for (const PlanePoint& p : ring) {
    if (!std::isfinite(p.x) || !std::isfinite(p.y)) return {};
    if (out.empty() || !Same(out.back(), p)) out.push_back(p);
  }
  while (out.size() > 1 && Same(out.front(), out.back())) out.pop_back();
  if (out.size() < 3) return {};
  return out;
}

// The corner strictly inside or on the triangle abc, apart from the triangle's own corners.
bool Inside(PlanePoint a, PlanePoint b, PlanePoint c, PlanePoint p) {
  if (Same(p, a) || Same(p, b) || Same(p, c)) return false;
  return Cross(a, b, p) >= 0.0 && Cross(b, c, p) >= 0.0 && Cross(c, a, p) >= 0.0;
}

// Joins a clockwise hole into the counter-clockwise polygon through a visible corner of the
// polygon, to the right of the hole's rightmost corner. False when no such corner is found.
bool Bridge(Ring& polygon, const Ring& hole) {
  size_t m = 0;
  for (size_t i = 1; i < hole.size(); ++i) {
    if (hole[i].x > hole[m].x) m = i;
  }
  const PlanePoint M = hole[m];
  double nearestX = std::numeric_limits<double>::infinity();
  size_t candidate = polygon.size();
  for (size_t i = 0; i < polygon.size(); ++i) {
    const PlanePoint a = polygon[i];
    const PlanePoint b = polygon[(i + 1) % polygon.size()];
    if ((a.y > M.y) == (b.y > M.y)) continue;
    const double x = a.x + (M.y - a.y) * (b.x - a.x) / (b.y - a.y);
    if (x < M.x || x >= nearestX) continue;
    nearestX = x;
    candidate = a.x > b.x ? i : (i + 1) % polygon.size();
  }
  if (candidate == polygon.size()) return false;
  // A corner of the polygon inside the triangle M, hit point, candidate hides the candidate:
  // take the one closest in angle to the ray instead.
  const PlanePoint hit{nearestX, M.y};
  const PlanePoint P = polygon[candidate];
  double bestAngle = std::numeric_limits<double>::infinity();
  for (size_t i = 0; i < polygon.size(); ++i) {
    const PlanePoint q = polygon[i];
    if (i == candidate || q.x < M.x) continue;
    if (!Inside(M, hit, P, q) && !Inside(M, P, hit, q)) continue;
    const double angle = std::atan2(std::fabs(q.y - M.y), q.x - M.x);
    if (angle < bestAngle) {
      bestAngle = angle;
      candidate = i;
    }
  }
  Ring merged;
  merged.reserve(polygon.size() + hole.size() + 2);
  merged.insert(merged.end(), polygon.begin(), polygon.begin() + static_cast<long>(candidate) + 1);
  for (size_t k = 0; k <= hole.size(); ++k) merged.push_back(hole[(m + k) % hole.size()]);
  merged.insert(merged.end(), polygon.begin() + static_cast<long>(candidate), polygon.end());
  polygon = std::move(merged);
  return true;
}

bool ClipEars(const Ring& polygon, std::vector<RoofTriangle>& triangles) {
  std::vector<size_t> left(polygon.size());
  for (size_t i = 0; i < left.size(); ++i) left[i] = i;
  size_t i = 0;
  size_t sinceEar = 0;
  while (left.size() > 3) {
    if (sinceEar > left.size()) {
      // No ear in a whole round: drop one corner that spans no area, else give up.
      bool dropped = false;
      for (size_t k = 0; k < left.size(); ++k) {
        const PlanePoint a = polygon[left[(k + left.size() - 1) % left.size()]];
        const PlanePoint b = polygon[left[k]];
        const PlanePoint c = polygon[left[(k + 1) % left.size()]];
        if (Cross(a, b, c) == 0.0) {
          left.erase(left.begin() + static_cast<long>(k));
          dropped = true;
          break;
        }
      }
      if (!dropped) return false;
      sinceEar = 0;
      continue;
    }
    i %= left.size();
    const size_t n = left.size();
    const PlanePoint a = polygon[left[(i + n - 1) % n]];
    const PlanePoint b = polygon[left[i]];
    const PlanePoint c = polygon[left[(i + 1) % n]];
    bool ear = Cross(a, b, c) > 0.0;
    for (size_t k = 0; ear && k < n; ++k) {
      if (k == i || k == (i + n - 1) % n || k == (i + 1) % n) continue;
      if (Inside(a, b, c, polygon[left[k]])) ear = false;
    }
    if (ear) {
      triangles.push_back({a, b, c});
      left.erase(left.begin() + static_cast<long>(i));
      sinceEar = 0;
    } else {
      ++i;
      ++sinceEar;
    }
  }
  const PlanePoint a = polygon[left[0]];
  const PlanePoint b = polygon[left[1]];
  const PlanePoint c = polygon[left[2]];
  if (Cross(a, b, c) > 0.0) triangles.push_back({a, b, c});
  return true;
}

}  // namespace

double SignedArea2(const std::vector<PlanePoint>& ring) {
  double sum = 0.0;
  for (size_t i = 0; i < ring.size(); ++i) {
    const PlanePoint a = ring[i];
    const PlanePoint b = ring[(i + 1) % ring.size()];
    sum += a.x * b.y - b.x * a.y;
  }
  return sum;
}

bool TriangulateRoof(const std::vector<std::vector<PlanePoint>>& rings,
                     std::vector<RoofTriangle>& triangles) {
  triangles.clear();
  if (rings.empty()) return false;
  Ring polygon = Clean(rings[0]);
  if (polygon.empty() || SignedArea2(polygon) == 0.0) return false;
  if (SignedArea2(polygon) < 0.0) std::reverse(polygon.begin(), polygon.end());
  std::vector<Ring> holes;
  size_t corners = polygon.size();
  for (size_t r = 1; r < rings.size(); ++r) {
    Ring hole = Clean(rings[r]);
    if (hole.empty() || SignedArea2(hole) == 0.0) continue;
    if (SignedArea2(hole) > 0.0) std::reverse(hole.begin(), hole.end());
    corners += hole.size() + 2;
    holes.push_back(std::move(hole));
  }
  if (corners > kMaxRoofCorners) return false;
  // Rightmost holes first, so that each bridge runs to the outline or to a hole already joined.
  auto rightmost = [](const Ring& ring) {
    double x = -std::numeric_limits<double>::infinity();
    for (const PlanePoint& p : ring) x = std::max(x, p.x);
    return x;
  };
  std::stable_sort(holes.begin(), holes.end(),
                   [&](const Ring& a, const Ring& b) { return rightmost(a) > rightmost(b); });
  for (const Ring& hole : holes) {
    if (!Bridge(polygon, hole)) return false;
  }
  if (!ClipEars(polygon, triangles)) {
    triangles.clear();
    return false;
  }
  return !triangles.empty();
}

}  // namespace dc3gen
