// The 3 × 3 window of model tiles round the camera. The grid's middle tile is centred on the
// scene origin and every tile spans 5.0 scene units on x (east) and z (north), so the window
// spans −7.5 … 7.5. The area header comes from the model database for the selected model file,
// or is written by SetArea when no file covers the view; its area minimum is the origin of the
// tile numbering. The current tile is none (kNoTile) until an area is selected.
#pragma once

#include <cstdint>

#include "relief3d/DC3Format.h"
#include "relief3d/IModelDatabase.h"
#include "relief3d/Vector3D.h"

namespace relief3d {

class CTileGrid3D {
 public:
  static constexpr int kUnsetTile = 0x3FFFFFFF;
  static constexpr int kNoTile = 0x7FFFFFFF;
  static constexpr uint32_t kNoScale = 0xFFFFFFFFu;
  static constexpr float kTileSize = 5.0f;
  static constexpr double kUnitsPerDegree = 4294967296.0 / 360.0;

  explicit CTileGrid3D(IModelDatabase* database);

  // Selects the model file and area for the centre (degrees) and loads the window round it.
  int SelectArea(double longitude, double latitude, double scale);
  // An area without models centred on the view, for when no model file covers it.
  void SetArea(double longitude, double latitude, double scale);
  void ShiftGrid(int column, int row);

  const AreaHeader& Area() const { return m_area; }
  int CurrentColumn() const { return m_column; }
  int CurrentRow() const { return m_row; }
  const Vec3& CentreOffset() const { return m_centreOffset; }
  uint32_t CurrentScale() const { return m_scale; }
  bool HasData() const { return m_hasData; }

 private:
  IModelDatabase* m_database;
  AreaHeader m_area{};
  int m_column = kUnsetTile;
  int m_row = kUnsetTile;
  Vec3 m_centreOffset{2.5f, 0.0f, 2.5f};
  bool m_hasData = false;
  uint32_t m_scale = kNoScale;
};

}  // namespace relief3d
