// The chart-to-view transform. Chart coordinates are signed 32-bit integers in the pixels of the
// chart's own Mercator projection; drawing them in the view would take two projections per
// point. Both projections are Mercator projections of the same form, so the mapping between
// them is exactly a scale, a rotation and a shift:
//   forward (chart -> view pixels): x' = a*x - b*y + c,      y' = b*x + a*y + d
//   inverse (view pixels -> chart): x  = a'*x' - b'*y' + c', y  = b'*x' + a'*y' + d'
// Each attached chart owns one; the context rebuilds it after every change of view. Neither
// the chart nor the projections are owned; the chart's projection lives as long as the chart.
#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/core/geometry/jPointD.h"
#include "engine/core/geometry/jProjection.h"
#include "engine/core/jTypes.h"

class jChart;

// Turns (x, y) in place about (0, 0) by whole degrees with the table sine and cosine:
// x' = x*cos - y*sin, y' = y*cos + x*sin.
void Rotate(double& x, double& y, int degrees);

// Projected map millimetres to unrotated pixels of a projection.
double ProjectedXToPixel(const jMercatorProjection& projection, double X);
double ProjectedYToPixel(const jMercatorProjection& projection, double Y);

class jAffineTransform {
 public:
  // Builds the coefficients at once (Rebuild).
  jAffineTransform(jChart* chart, const jMercatorProjection* chartProjection,
                   const jMercatorProjection* viewProjection);

  // Recomputes both coefficient sets from the two projections. False when a projection is
  // missing or the coefficients are not finite (a degenerate projection).
  bool Rebuild();

  // True when both result coordinates lie within the 32-bit range; the point is written always.
  bool Forward(double x, double y, jPointD& out) const;
  bool Inverse(double x, double y, jPointD& out) const;
  // Transform the corners (x1, y1), (x2, y2), (x2, y1), (x1, y2) and return the smallest and the
  // largest x and y. False when any corner falls outside the 32-bit range (min and max are
  // written anyway).
  bool ForwardBox(double x1, double y1, double x2, double y2, jPointD& min, jPointD& max) const;
  bool InverseBox(double x1, double y1, double x2, double y2, jPointD& min, jPointD& max) const;

  jChart* Chart() const { return m_chart; }
  const jMercatorProjection* ChartProjection() const { return m_chartProjection; }
  const jMercatorProjection* ViewProjection() const { return m_viewProjection; }

  // Forward coefficients a, b, c, d and inverse a', b', c', d'.
  double A() const { return m_a; }
  double B() const { return m_b; }
  double C() const { return m_c; }
  double D() const { return m_d; }
  double InvA() const { return m_ia; }
  double InvB() const { return m_ib; }
  double InvC() const { return m_ic; }
  double InvD() const { return m_id; }

 private:
  jChart* m_chart = nullptr;
  const jMercatorProjection* m_chartProjection = nullptr;
  const jMercatorProjection* m_viewProjection = nullptr;
  double m_a = 0.0, m_b = 0.0, m_c = 0.0, m_d = 0.0;
  double m_ia = 0.0, m_ib = 0.0, m_ic = 0.0, m_id = 0.0;
};

// An element for which compare(key, element) is 0, found by halving a sorted array, or null
// (also for count 0). compare is negative when the key sorts before the element.
void* BinarySearch(const void* key, const void* base, size_t count, size_t width,
                   int (*compare)(const void* key, const void* element));

// Rounds each coordinate with RoundToInt; the arrays must not overlap.
void RoundPoints(size_t count, const jPointD* points, jPoint* out);
