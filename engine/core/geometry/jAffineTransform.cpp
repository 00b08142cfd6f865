/*
 * Rebuild derives the chart-to-view coefficients from the two projections' K values, pixels per
 * millimetre and offsets, and from the view's rotation. Forward and Inverse apply these
 * coefficients and report any result that leaves the 32-bit range. The box variants run all four
 * corners through TransformBox. The file also holds free helpers for rotation, projected-to-pixel
 * conversion, binary search over a sorted array and rounding of points.
 */
#include "engine/core/geometry/jAffineTransform.h"

#include <cmath>

#include "engine/core/jHelpers.h"
#include "engine/core/geometry/jTrig.h"

namespace {

constexpr double kInt32Min = -2147483648.0;
constexpr double kInt32Max = 2147483647.0;

bool InInt32Range(const jPointD& p) {
  // Any comparison with NaN is false, so a NaN coordinate also counts as out of range.
  return p.x >= kInt32Min && p.x <= kInt32Max && p.y >= kInt32Min && p.y <= kInt32Max;
}

}  // namespace

void Rotate(double& x, double& y, int degrees) {
  const double c = CosDeg(degrees);
  const double s = SinDeg(degrees);
  // Both results are computed from the old x and y before either one is stored.
  const double rx = x * c - y * s;
  const double ry = y * c + x * s;
  x = rx;
  y = ry;
}

double ProjectedXToPixel(const jMercatorProjection& projection, double X) {
  return (X - projection.OffsetX()) * projection.PixelsPerMm();
}

double ProjectedYToPixel(const jMercatorProjection& projection, double Y) {
  // Pixel y grows as projected Y falls, hence the reversed difference.
  return (projection.OffsetY() - Y) * projection.PixelsPerMm();
}

jAffineTransform::jAffineTransform(jChart* chart, const jMercatorProjection* chartProjection,
                                   const jMercatorProjection* viewProjection)
    : m_chart(chart), m_chartProjection(chartProjection), m_viewProjection(viewProjection) {
  Rebuild();
}

bool jAffineTransform::Rebuild() {
  if (m_chartProjection == nullptr || m_viewProjection == nullptr) return false;
  const jMercatorProjection& view = *m_viewProjection;
  const jMercatorProjection& chart = *m_chartProjection;

  const double v = view.K() / chart.K();
  const double u = (view.PixelsPerMm() / chart.PixelsPerMm()) * v;
  // Before the turn, a chart pixel (x, y) lands at view pixel (u*x + w, u*y + s); w and s are
  // where the chart's pixel origin falls.
  const double w = ProjectedXToPixel(view, chart.OffsetX() * v);
  const double s = ProjectedYToPixel(view, chart.OffsetY() * v);
  const int r = view.RotationDegrees();
  // Turning by 360 - r degrees turns by -r. With r = 0 this gives a = u, b = 0, c = w and d = s, a
  // plain scale and shift.
  const double gamma = CosDeg(360 - r);
  const double sigma = SinDeg(360 - r);
  m_a = gamma * u;
  m_b = sigma * u;
  m_c = gamma * w - sigma * s;
  m_d = gamma * s + sigma * w;

  // The inverse turns back first and shifts afterwards.
  const double iv = chart.K() / view.K();
  const double iu = (chart.PixelsPerMm() / view.PixelsPerMm()) * iv;
  const double iw = ProjectedXToPixel(chart, view.OffsetX() * iv);
  const double is = ProjectedYToPixel(chart, view.OffsetY() * iv);
  const double igamma = CosDeg(r);
  const double isigma = SinDeg(r);
  m_ia = igamma * iu;
  m_ib = isigma * iu;
  m_ic = iw;
  m_id = is;

  // A zero K or zero pixel size in a projection divides by zero and yields an infinity or NaN,
  // which fails here.
  return std::isfinite(m_a) && std::isfinite(m_b) && std::isfinite(m_c) && std::isfinite(m_d) &&
         std::isfinite(m_ia) && std::isfinite(m_ib) && std::isfinite(m_ic) && std::isfinite(m_id);
}

bool jAffineTransform::Forward(double x, double y, jPointD& out) const {
  out.x = m_a * x - m_b * y + m_c;
  out.y = m_b * x + m_a * y + m_d;
  return InInt32Range(out);
}

bool jAffineTransform::Inverse(double x, double y, jPointD& out) const {
  out.x = m_ia * x - m_ib * y + m_ic;
  out.y = m_ib * x + m_ia * y + m_id;
  return InInt32Range(out);
}

namespace {

template <typename Transform>
bool TransformBox(const Transform& transform, double x1, double y1, double x2, double y2,
                  jPointD& min, jPointD& max) {
  const jPointD corners[4] = {{x1, y1}, {x2, y2}, {x2, y1}, {x1, y2}};
  bool ok = true;
  for (int i = 0; i < 4; ++i) {
    jPointD p;
    // transform is called first, so every corner is transformed even after a failure and min and
    // max always cover all four.
    ok = transform(corners[i].x, corners[i].y, p) && ok;
    if (i == 0) {
      min = p;
      max = p;
      continue;
    }
    if (p.x < min.x) min.x = p.x;
    if (p.y < min.y) min.y = p.y;
    if (p.x > max.x) max.x = p.x;
    if (p.y > max.y) max.y = p.y;
  }
  return ok;
}

}  // namespace

bool jAffineTransform::ForwardBox(double x1, double y1, double x2, double y2, jPointD& min,
                                  jPointD& max) const {
  return TransformBox([this](double x, double y, jPointD& p) { return Forward(x, y, p); }, x1, y1,
                      x2, y2, min, max);
}

bool jAffineTransform::InverseBox(double x1, double y1, double x2, double y2, jPointD& min,
                                  jPointD& max) const {
  return TransformBox([this](double x, double y, jPointD& p) { return Inverse(x, y, p); }, x1, y1,
                      x2, y2, min, max);
}

void* BinarySearch(const void* key, const void* base, size_t count, size_t width,
                   int (*compare)(const void* key, const void* element)) {
  const char* low = static_cast<const char*>(base);
  size_t n = count;
  while (n > 0) {
    // The window runs from low to low + n - 1. Example with count 5: the middle is index 2; if the
    // key is larger, low moves to 3, n becomes 2 and the next middle is 4; if the key is then
    // smaller, n becomes 1 and index 3 is tried last.
    const size_t half = n / 2;
    const char* middle = low + half * width;
    const int order = compare(key, middle);
    if (order == 0) return const_cast<char*>(middle);
    if (order > 0) {
      low = middle + width;
      n -= half + 1;
    } else {
      n = half;
    }
  }
  return nullptr;
}

void RoundPoints(size_t count, const jPointD* points, jPoint* out) {
  for (size_t i = 0; i < count; ++i) {
    out[i].x = RoundToInt(points[i].x);
    out[i].y = RoundToInt(points[i].y);
  }
}
