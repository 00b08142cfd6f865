// Where the demo city lies on the globe and how its metres become chart units. The charts use a
// Mercator projection that is true to scale at the city's latitude, at 1:10000 with 100 units
// per map millimetre, so one chart unit is 0.1 m on the ground there; the chart's anchor pixel
// (0, 0) is the city centre, x grows east and y grows south. Geographic positions are read back
// through the same projection, so a position written into the address or content entries
// projects onto the chart point it was made from.
#pragma once

#include <cstdint>

#include "engine/core/geometry/jProjection.h"
#include "tools/mapwriter/ChartBuilder.h"
#include "tools/mapgen/city/CityGeometry.h"

namespace mapgen {

// A made-up city near a real latitude, so the projection behaves as it would for a real map.
inline constexpr double kCityLatitudeDeg = 55.75;
inline constexpr double kCityLongitudeDeg = 37.62;

inline constexpr double kChartScale = 10000.0;       // scale denominator of the charts
inline constexpr double kChartPixelsPerMm = 100.0;   // chart units per map millimetre
inline constexpr double kChartUnitsPerMetre = 10.0;  // at the true-scale latitude
inline constexpr char kChartDatum[] = "W84";

struct GeoPoint {
  double latitude = 0.0;   // radians
  double longitude = 0.0;  // radians
};

class CityFrame {
 public:
  CityFrame();

  // Chart units, rounded; the same metres always give the same chart point.
  mapwriter::ChartPoint ToChart(LocalPoint p) const;
  GeoPoint ToGeo(LocalPoint p) const;
  // The projection fields of a chart stream whose pixel box holds the local box given.
  mapwriter::ChartProjection ChartProjection(LocalPoint min, LocalPoint max) const;

 private:
  jMercatorProjection m_projection;
};

}  // namespace mapgen
