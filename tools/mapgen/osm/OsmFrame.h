// Where an imported map lies and how geographic positions become chart units. The charts use a
// Mercator projection true to scale at the data's middle latitude, with 100 units per map
// millimetre: at 1:10000 (a town's map) a unit is 0.1 m on the ground there, at 1:100000 (the
// overview of a whole country) 1 m; the chart point (0, 0) is the middle of the data's
// box, x grows east and y grows south. Every chart of one import shares this frame, so a
// position written into the address or content entries projects onto the chart point it was
// made from.
#pragma once

#include <cstdint>

#include "engine/core/geometry/jProjection.h"
#include "tools/mapwriter/ChartBuilder.h"

namespace osmimport {

inline constexpr double kOsmChartScale = 10000.0;
inline constexpr double kOsmChartPixelsPerMm = 100.0;
inline constexpr char kOsmChartDatum[] = "W84";

class OsmFrame {
 public:
  // The middle of the data's box, in degrees; the charts' scale denominator.
  OsmFrame(double middleLatitudeDeg, double middleLongitudeDeg, double chartScale = kOsmChartScale);

  // Chart units, rounded: the same position always gives the same chart point. Values beyond
  // the 32-bit range are held at its ends.
  mapwriter::ChartPoint ToChart(double latitudeDeg, double longitudeDeg) const;
  // Degrees of a chart point, through the same projection the engine reads the charts with.
  void ToGeo(mapwriter::ChartPoint point, double* latitudeDeg, double* longitudeDeg) const;
  // The projection fields of a chart stream whose pixel box spans the two chart corners.
  mapwriter::ChartProjection ChartProjection(mapwriter::ChartPoint northWest,
                                             mapwriter::ChartPoint southEast) const;
  // Chart units per metre on the ground near the middle latitude.
  double UnitsPerMetre() const;

 private:
  static constexpr double kMinUnit = -2147483647.0;
  static constexpr double kMaxUnit = 2147483647.0;
  static int32_t ToUnit(double value);

  double m_latitude;   // radians
  double m_longitude;  // radians
  double m_scale;
  jMercatorProjection m_projection;
};

}  // namespace osmimport
