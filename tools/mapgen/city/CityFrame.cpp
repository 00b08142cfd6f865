/*
 * Converts city-local metres into rounded chart units with y flipped, reads geographic positions
 * back through a Mercator projection set up at the city's latitude and longitude, and fills the
 * projection fields of a chart stream. ToGeo goes through ToChart first, so a position comes from
 * the rounded chart point rather than from the exact metres.
 */
#include "tools/mapgen/city/CityFrame.h"

#include <cmath>
#include <cstring>

#include "engine/core/geometry/jTrig.h"

namespace mapgen {

namespace {

// Rounds to the nearest unit, halves away from zero: 12.34 m gives 123.4, so 123; -0.05 m gives
// -0.5, so -1.
int32_t ToUnits(double metres) {
  return static_cast<int32_t>(std::lround(metres * kChartUnitsPerMetre));
}

}  // namespace

CityFrame::CityFrame()
    : m_projection(kCityLatitudeDeg * kRadiansPerDegree, kChartScale, kChartPixelsPerMm,
                   kChartDatum) {
  // Both angles are the city's degrees turned into radians, the same values ChartProjection writes
  // as the anchor.
  m_projection.SetParameters(0.0, 0.0, kCityLatitudeDeg * kRadiansPerDegree,
                             kCityLongitudeDeg * kRadiansPerDegree);
}

// Example: 10 m east and 20 m north give (100, -200).
mapwriter::ChartPoint CityFrame::ToChart(LocalPoint p) const {
  // Pixels grow downwards: north is negative y.
  return {ToUnits(p.x), ToUnits(-p.y)};
}

GeoPoint CityFrame::ToGeo(LocalPoint p) const {
  const mapwriter::ChartPoint chart = ToChart(p);
  GeoPoint geo;
  // The inverse starts from the rounded chart point, so the result can sit up to 0.05 m from p in
  // each axis.
  m_projection.Inverse({static_cast<double>(chart.x), static_cast<double>(chart.y)}, geo.latitude,
                       geo.longitude);
  return geo;
}

mapwriter::ChartProjection CityFrame::ChartProjection(LocalPoint min, LocalPoint max) const {
  mapwriter::ChartProjection fields;
  // Zeroing the whole field first leaves every byte after the datum text and its terminator at
  // zero; the copy needs the field to hold at least sizeof kChartDatum bytes.
  std::memset(fields.datum, 0, sizeof fields.datum);
  std::memcpy(fields.datum, kChartDatum, sizeof kChartDatum);
  fields.anchorLatitude = kCityLatitudeDeg * kRadiansPerDegree;
  fields.anchorLongitude = kCityLongitudeDeg * kRadiansPerDegree;
  fields.scale = kChartScale;
  fields.kind = 1;
  fields.trueScaleLatitude = kCityLatitudeDeg * kRadiansPerDegree;
  fields.pixelsPerMm = kChartPixelsPerMm;
  // With y flipped, the local box's north-west corner has the smallest chart y: min (-100, -50)
  // and max (200, 80) give a pixel box from (-1000, -800) to (2000, 500).
  const mapwriter::ChartPoint northWest = ToChart({min.x, max.y});
  const mapwriter::ChartPoint southEast = ToChart({max.x, min.y});
  fields.pixelBox = {static_cast<double>(northWest.x), static_cast<double>(northWest.y),
                     static_cast<double>(southEast.x), static_cast<double>(southEast.y)};
  return fields;
}

}  // namespace mapgen
