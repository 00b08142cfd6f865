/*
 * Turns a chart's projection scale and pixels per millimetre into metres per chart unit.
 */
#include "engine/route/graph/jMetresPerUnit.h"

#include <cmath>

#include "engine/map/chart/jChart.h"

double MetresPerChartUnit(const jChart& chart) {
  const jMercatorProjection* projection = chart.Projection();
  if (projection == nullptr) return 0.0;
  const double ratio = projection->Scale() / (1000.0 * projection->PixelsPerMm());
  // NaN or infinity, as from zero pixels per mm, gives 0.
  return std::isfinite(ratio) && ratio > 0.0 ? ratio : 0.0;
}
