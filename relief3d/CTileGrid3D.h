// The 3 × 3 window of model tiles round the camera. The grid's middle tile is centred on the
// scene origin and every tile spans 5.0 scene units on x (east) and z (north), so the window
// spans −7.5 … 7.5. The area header comes from the model database for the selected model file,
// or is written by SetArea when no file covers the view; its area minimum is the origin of the
// tile numbering. The current tile is none (kNoTile) until an area is selected.
#pragma once

#include <cstdint>

#include "relief3d/models/CModelTile.h"
#include "relief3d/models/DC3Format.h"
#include "relief3d/models/IModelDatabase.h"
#include "relief3d/math/Vector3D.h"

namespace relief3d {

class CCamera3D;
class CDevice3D;

class CTileGrid3D {
 public:
  static constexpr int kUnsetTile = 0x3FFFFFFF;
  static constexpr int kNoTile = 0x7FFFFFFF;
  static constexpr uint32_t kNoScale = 0xFFFFFFFFu;
  static constexpr float kTileSize = 5.0f;
  static constexpr double kUnitsPerDegree = kMapUnitsPerDegree;

  static constexpr int kCells = 9;

  // Without a device the grid selects areas but builds no geometry.
  explicit CTileGrid3D(IModelDatabase* database, CDevice3D* device = nullptr);
  ~CTileGrid3D();
  CTileGrid3D(const CTileGrid3D&) = delete;
  CTileGrid3D& operator=(const CTileGrid3D&) = delete;

  // Selects the model file and area for the centre (degrees) and loads the window round it.
  int SelectArea(double longitude, double latitude, double scale);
  // An area without models centred on the view, for when no model file covers it.
  void SetArea(double longitude, double latitude, double scale);
  void ShiftGrid(int column, int row);
  // Direction bits: 1 west, 2 east, 4 south, 8 north. out = point moved back by the tiles
  // shifted, in model units.
  void MoveGrid(int direction, const Vec3& point, Vec3& out);
  int EnsureTiles();
  void ReleaseTiles();
  // Both passes draw only while the current scale lies within the area's model scales (or no
  // scale is set).
  void DrawOpaqueTiles(const CCamera3D& camera);
  void DrawTranslucentTiles(const CCamera3D& camera);

  void SetFade(float startDistance, float endDistance, uint32_t colour) {
    m_fadeStart = startDistance;
    m_fadeEnd = endDistance;
    m_fadeColour = colour;
  }
  float FadeStart() const { return m_fadeStart; }
  float FadeEnd() const { return m_fadeEnd; }
  uint32_t FadeColour() const { return m_fadeColour; }
  // Row-major, row 0 south, column 0 west; null after ReleaseTiles.
  CModelTile* Tile(int index) const { return m_tiles[index]; }

  const AreaHeader& Area() const { return m_area; }
  int CurrentColumn() const { return m_column; }
  int CurrentRow() const { return m_row; }
  const Vec3& CentreOffset() const { return m_centreOffset; }
  uint32_t CurrentScale() const { return m_scale; }
  bool HasData() const { return m_hasData; }

 private:
  Vec3 TileOffset(const CModelTile& tile) const;
  bool ScaleShowsModels() const;
  void UnloadAll();

  IModelDatabase* m_database;
  CDevice3D* m_device;
  AreaHeader m_area{};
  int m_column = kUnsetTile;
  int m_row = kUnsetTile;
  Vec3 m_centreOffset{2.5f, 0.0f, 2.5f};
  bool m_hasData = false;
  CModelTile* m_tiles[kCells] = {};
  uint32_t m_scale = kNoScale;
  float m_fadeStart = 3.4028235e+38f;
  float m_fadeEnd = 3.4028235e+38f;
  uint32_t m_fadeColour = 0;
};

}  // namespace relief3d
