#include "relief3d/CTileGrid3D.h"

#include <cmath>
#include <cstring>
#include <limits>

namespace relief3d {

namespace {

constexpr double kMaxScale = 4294967295.0;
constexpr double kEarthCircumferenceM = 40000000.0;
constexpr double kPi = 3.14159265358979323846;

// Saturating, so a hostile header or a far-away centre cannot make an out-of-range conversion.
int32_t ToInt32(double value) {
  if (std::isnan(value)) return 0;
  if (value >= 2147483647.0) return std::numeric_limits<int32_t>::max();
  if (value <= -2147483648.0) return std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(value);
}

uint32_t ToUint32(double value) {
  if (!(value > 0.0)) return 0;
  if (value >= kMaxScale) return 0xFFFFFFFFu;
  return static_cast<uint32_t>(value);
}

double TileIndex(double degrees, double unitsPerDegree, int32_t origin, uint32_t tileSize) {
  if (tileSize == 0) return 0.0;
  return (degrees * unitsPerDegree - origin) / tileSize;
}

}  // namespace

CTileGrid3D::CTileGrid3D(IModelDatabase* database) : m_database(database) {}

int CTileGrid3D::SelectArea(double longitude, double latitude, double scale) {
  int changed = 0;
  const int found = m_database->SelectModelFile(longitude, latitude, changed);
  if (!found || changed) {
    m_hasData = false;
    m_column = kNoTile;
    m_row = kNoTile;
  }
  if (!found) return 0;
  if (!m_database->GetAreaHeader(0, m_area)) return 0;
  m_scale = ToUint32(std::fmin(scale, kMaxScale));
  const int column = ToInt32(TileIndex(longitude, m_area.unitsPerDegree, m_area.minX,
                                       m_area.tileWidth));
  const int row = ToInt32(TileIndex(latitude, m_area.unitsPerDegree, m_area.minY,
                                    m_area.tileHeight));
  ShiftGrid(column, row);
  return 1;
}

void CTileGrid3D::SetArea(double longitude, double latitude, double scale) {
  std::memset(&m_area, 0, sizeof(m_area));
  const double toUnits = 1073741824.0 / 90.0;
  m_area.minX = ToInt32(longitude * toUnits);
  m_area.minY = ToInt32(latitude * toUnits);
  const double halfLatitude = scale * 360.0 / kEarthCircumferenceM;
  const double cosine = std::cos(latitude * kPi / 180.0);
  const double halfLongitude = cosine != 0.0 ? halfLatitude / cosine : 0.0;
  m_area.tileWidth = static_cast<uint32_t>(ToInt32(halfLongitude * toUnits));
  m_area.tileHeight = static_cast<uint32_t>(ToInt32(halfLatitude * toUnits));
  m_area.unitsPerDegree = kUnitsPerDegree;
  m_column = 0;
  m_row = 0;
}

void CTileGrid3D::ShiftGrid(int column, int row) {
  if (column == m_column && row == m_row) return;
  m_hasData = false;
  m_column = column;
  m_row = row;
}

}  // namespace relief3d
