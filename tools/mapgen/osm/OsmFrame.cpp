/*
 * Converts between latitude/longitude degrees and integer chart units through one projection. The
 * projection is fixed at construction by the map's middle and the chart scale. It also fills the
 * projection record a chart carries. ToChart and ToGeo convert degrees to and from the radians the
 * projection uses, and ToUnit rounds and saturates values to the chart's range.
 */
#include "tools/mapgen/osm/OsmFrame.h"

#include <cmath>
#include <cstring>

#include "engine/core/geometry/jTrig.h"

namespace osmimport {

OsmFrame::OsmFrame(double middleLatitudeDeg, double middleLongitudeDeg, double chartScale)
    : m_latitude(middleLatitudeDeg * kRadiansPerDegree),
      m_longitude(middleLongitudeDeg * kRadiansPerDegree),
      m_scale(chartScale),
      m_projection(middleLatitudeDeg * kRadiansPerDegree, chartScale, kOsmChartPixelsPerMm,
                   kOsmChartDatum) {
  // The constructor body runs after every member is initialized, so m_latitude and m_longitude are
  // already in radians here.
  m_projection.SetParameters(0.0, 0.0, m_latitude, m_longitude);
}

mapwriter::ChartPoint OsmFrame::ToChart(double latitudeDeg, double longitudeDeg) const {
  jPointD pixel{};
  m_projection.Forward(latitudeDeg * kRadiansPerDegree, longitudeDeg * kRadiansPerDegree, pixel);
  return {ToUnit(pixel.x), ToUnit(pixel.y)};
}

int32_t OsmFrame::ToUnit(double value) {
  // Saturated: a position beyond the chart's 32-bit range lands on its edge, never wraps.
  if (!(value > kMinUnit)) return static_cast<int32_t>(kMinUnit);
  if (!(value < kMaxUnit)) return static_cast<int32_t>(kMaxUnit);
  return static_cast<int32_t>(std::lround(value));
}

void OsmFrame::ToGeo(mapwriter::ChartPoint point, double* latitudeDeg,
                     double* longitudeDeg) const {
  double latitude = 0.0;
  double longitude = 0.0;
  m_projection.Inverse({static_cast<double>(point.x), static_cast<double>(point.y)}, latitude,
                       longitude);
  *latitudeDeg = latitude / kRadiansPerDegree;
  *longitudeDeg = longitude / kRadiansPerDegree;
}

mapwriter::ChartProjection OsmFrame::ChartProjection(mapwriter::ChartPoint northWest,
                                                     mapwriter::ChartPoint southEast) const {
  mapwriter::ChartProjection fields;
  // Zero-filled first, so any bytes of the field past kOsmChartDatum stay zero.
  std::memset(fields.datum, 0, sizeof fields.datum);
  std::memcpy(fields.datum, kOsmChartDatum, sizeof kOsmChartDatum);
  fields.anchorLatitude = m_latitude;
  fields.anchorLongitude = m_longitude;
  fields.scale = m_scale;
  fields.kind = 1;
  fields.trueScaleLatitude = m_latitude;
  fields.pixelsPerMm = kOsmChartPixelsPerMm;
  fields.pixelBox = {static_cast<double>(northWest.x), static_cast<double>(northWest.y),
                     static_cast<double>(southEast.x), static_cast<double>(southEast.y)};
  return fields;
}

// Pixels per mm times 1000 gives pixels per metre on paper; dividing by the scale gives pixels per
// metre on the ground. At 1:10000 the result is a tenth of kOsmChartPixelsPerMm.
double OsmFrame::UnitsPerMetre() const { return kOsmChartPixelsPerMm * 1000.0 / m_scale; }

}  // namespace osmimport
