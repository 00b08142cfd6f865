// The turn list of the current route: a start row, the first road once the route changes road,
// a row at every junction where the street name changes or the route turns back, the end rows
// and the finish. Build walks the map set's found route (read under LockRoute into a copy, so a
// re-route on the GPS thread cannot change it under the walk) and hands each row to AddRow,
// which derived screens override; the base keeps one geographic point per row.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/geometry/jGeoPoint.h"

class jChart;
class jDrawContext;
class jRouter;

namespace screens {

// Row kinds handed to AddRow.
inline constexpr int32_t kLegendTail = -1;
inline constexpr int32_t kLegendStart = 0;
inline constexpr int32_t kLegendFinish = 1;
inline constexpr int32_t kLegendGoOn = 2;
inline constexpr int32_t kLegendMerge = 3;
inline constexpr int32_t kLegendRight = 4;
inline constexpr int32_t kLegendLeft = 5;
inline constexpr int32_t kLegendUturn = 6;
inline constexpr int32_t kLegendRoutePoint = 7;

// The junction between two path entries a and b: -1 (not joined, or a road too short), 3 merge,
// 4 right, 5 left, 6 U-turn; vertex receives the shared point in chart units ((0, 0) when a road
// is missing or too short).
int32_t ClassifyJunction(const jChart& chart, int32_t a, int32_t b, double& vertexX,
                         double& vertexY);
// The class of two direction vectors: cos^2 above 0.8 is a merge or (backwards) a U-turn, else
// the cross value picks right (positive) or left. A zero vector gives its cross value's answer.
int32_t ClassifyVectors(double d1x, double d1y, double d2x, double d2y);

// "%d:%02d'" of a travel time, "--:--'" for 0 seconds.
std::u16string LegendTimeText(int32_t seconds);

class CRouteLegend {
 public:
  CRouteLegend();
  virtual ~CRouteLegend();
  CRouteLegend(const CRouteLegend&) = delete;
  CRouteLegend& operator=(const CRouteLegend&) = delete;

  // route: the router of the current map set; start and finish null when not both set. 1 when
  // it ran, 0 without a route or chart (no row).
  virtual int Build(jRouter* route, const jGeoPoint* start, const jGeoPoint* finish);
  // distanceKm and timeH -1.0 when the row has none; point null for none.
  virtual void AddRow(int32_t row, const std::u16string& text, int32_t kind, double distanceKm,
                      const jGeoPoint* point, double timeH);
  virtual std::u16string FormatDistance(double km) const;

  // The point of a row; a zero point outside 0..count-1.
  jGeoPoint RowPoint(int32_t row) const;
  size_t RowCount() const { return m_rowPoints.size(); }
  void ClearRows() { m_rowPoints.clear(); }

  // 1251 picks the Russian fixed texts; the caller sets the interface code page.
  int32_t codePage = 0;
  // The last row before the first row-making junction ahead of the position; -1 none.
  int32_t firstRowAhead = -1;
  // The context that supplies LockRoute, the via points and the point labels; the document's
  // when the constructor finds one.
  jDrawContext* context = nullptr;

 private:
  std::u16string PointLabel(const jGeoPoint& point, const jChart& chart) const;

  std::vector<jGeoPoint> m_rowPoints;
};

}  // namespace screens
