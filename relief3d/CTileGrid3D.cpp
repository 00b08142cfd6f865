/*
 * Keeps nine CModelTile objects in a 3 × 3 window, where cell (c, r) holds tile column + c − 1,
 * row + r − 1 of the area's numbering. SelectArea gets a model file and area header from the
 * database, turns the centre's degrees into a tile index and passes it to ShiftGrid, which reuses
 * tiles still inside the window and reloads the rest. DrawOpaqueTiles culls each tile and stores
 * the result on it, and DrawTranslucentTiles reads that result back, so the opaque pass has to run
 * first in a frame.
 */
#include "relief3d/CTileGrid3D.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>
#include <limits>

#include "relief3d/CCamera3D.h"
#include "relief3d/CDevice3D.h"
#include "relief3d/math/Angles.h"
#include "relief3d/math/Frustum3.h"
#include "relief3d/math/Saturate.h"

namespace relief3d {

namespace {

constexpr double kMaxScale = 4294967295.0;
constexpr double kEarthCircumferenceM = 40000000.0;
// Cameras looking down less than this (radians, 25 degrees) draw the models nearest first.
constexpr float kNearestFirstTilt = 0.43633232f;

// Saturating conversion: NaN and non-positive values give 0, values from kMaxScale up give
// 0xFFFFFFFF, and others are truncated.
uint32_t ToUint32(double value) {
  if (!(value > 0.0)) return 0;
  if (value >= kMaxScale) return 0xFFFFFFFFu;
  return static_cast<uint32_t>(value);
}

// A saturated tile index next to a saturated one must not overflow.
int Neighbour(int index, int step) {
  return static_cast<int>(std::clamp<int64_t>(static_cast<int64_t>(index) + step,
                                              std::numeric_limits<int32_t>::min(),
                                              std::numeric_limits<int32_t>::max()));
}

double TileIndex(double degrees, double unitsPerDegree, int32_t origin, uint32_t tileSize) {
  // Fractional tile index: with 100 units per degree, origin 500 and tiles of 250, 10° gives (1000
  // − 500) / 250 = 2. A zero tile size gives 0.
  if (tileSize == 0) return 0.0;
  return (degrees * unitsPerDegree - origin) / tileSize;
}

}  // namespace

CTileGrid3D::CTileGrid3D(IModelDatabase* database, CDevice3D* device)
    : m_database(database), m_device(device) {
  EnsureTiles();
}

CTileGrid3D::~CTileGrid3D() { ReleaseTiles(); }

int CTileGrid3D::EnsureTiles() {
  for (CModelTile*& tile : m_tiles) {
    if (tile == nullptr) tile = new CModelTile(this, m_device);
  }
  if (m_database != nullptr) m_database->ForgetSelection();
  return 1;
}

void CTileGrid3D::ReleaseTiles() {
  for (CModelTile*& tile : m_tiles) {
    delete tile;
    tile = nullptr;
  }
}

void CTileGrid3D::UnloadAll() {
  for (CModelTile* tile : m_tiles) {
    if (tile != nullptr) tile->Unload();
  }
}

int CTileGrid3D::SelectArea(double longitude, double latitude, double scale) {
  int changed = 0;
  const int found = m_database->SelectModelFile(longitude, latitude, changed);
  // A missing or changed model file unloads every tile and sets the current tile to kNoTile, so
  // the next ShiftGrid almost always sees a jump of more than two and reloads all nine cells.
  if (!found || changed) {
    m_hasData = false;
    m_column = kNoTile;
    m_row = kNoTile;
    UnloadAll();
  }
  if (!found) return 0;
  if (!m_database->GetAreaHeader(0, m_area)) return 0;
  // std::fmin returns the other argument when scale is NaN, so a NaN scale becomes 0xFFFFFFFF,
  // which equals kNoScale, and the models then show whatever the area's scale range is.
  m_scale = ToUint32(std::fmin(scale, kMaxScale));
  const int column = SaturateToInt32(TileIndex(longitude, m_area.unitsPerDegree, m_area.minX,
                                       m_area.tileWidth));
  const int row = SaturateToInt32(TileIndex(latitude, m_area.unitsPerDegree, m_area.minY,
                                    m_area.tileHeight));
  ShiftGrid(column, row);
  return 1;
}

void CTileGrid3D::SetArea(double longitude, double latitude, double scale) {
  // The zeroed header leaves minScale and maxScale at 0, so models show only while m_scale is
  // kNoScale or 0; no tile is reloaded here.
  std::memset(&m_area, 0, sizeof(m_area));
  const double toUnits = 1073741824.0 / 90.0;
  m_area.minX = SaturateToInt32(longitude * toUnits);
  m_area.minY = SaturateToInt32(latitude * toUnits);
  // Scale 1000 gives 1000 × 360 / 40 000 000 = 0.009° of latitude; longitude widens by 1 /
  // cos(latitude), to 0.018° at 60°, and is 0 where the cosine is 0.
  const double halfLatitude = scale * 360.0 / kEarthCircumferenceM;
  const double cosine = std::cos(latitude * kRadiansPerDegree);
  const double halfLongitude = cosine != 0.0 ? halfLatitude / cosine : 0.0;
  m_area.tileWidth = static_cast<uint32_t>(SaturateToInt32(halfLongitude * toUnits));
  m_area.tileHeight = static_cast<uint32_t>(SaturateToInt32(halfLatitude * toUnits));
  m_area.unitsPerDegree = kUnitsPerDegree;
  m_column = 0;
  m_row = 0;
}

void CTileGrid3D::ShiftGrid(int column, int row) {
  // In 64 bits: the first shift starts from the "none" tile.
  const int64_t dc = static_cast<int64_t>(column) - m_column;
  const int64_t dr = static_cast<int64_t>(row) - m_row;
  if (dc == 0 && dr == 0) return;
  m_hasData = false;
  auto reload = [&](CModelTile* tile, int c, int r) {
    if (tile != nullptr) tile->Load(Neighbour(column, c - 1), Neighbour(row, r - 1));
  };
  // Within two tiles on both axes, new cell (r, c) takes old cell ((r + dr) mod 3, (c + dc) mod
  // 3), and the + 3 keeps % non-negative for steps down to −2. A tile whose source index lies in 0
  // … 2 already covers its new place; one that wrapped round is reloaded. For dc = 1, new columns
  // 0 and 1 keep old columns 1 and 2, and new column 2 reuses old column 0 to load column + 1.
  if (dc >= -2 && dc <= 2 && dr >= -2 && dr <= 2) {
    CModelTile* old[kCells];
    std::copy(std::begin(m_tiles), std::end(m_tiles), old);
    for (int r = 0; r < 3; ++r) {
      for (int c = 0; c < 3; ++c) {
        const int fromRow = static_cast<int>((dr + r + 3) % 3);
        const int fromColumn = static_cast<int>((dc + c + 3) % 3);
        CModelTile* tile = old[fromRow * 3 + fromColumn];
        m_tiles[r * 3 + c] = tile;
        if (dr + r < 0 || dr + r > 2 || dc + c < 0 || dc + c > 2) reload(tile, c, r);
      }
    }
  } else {
    // A jump of three or more tiles on either axis reloads every cell.
    for (int r = 0; r < 3; ++r) {
      for (int c = 0; c < 3; ++c) reload(m_tiles[r * 3 + c], c, r);
    }
  }
  for (const CModelTile* tile : m_tiles) {
    if (tile != nullptr && tile->HasData()) m_hasData = true;
  }
  m_column = column;
  m_row = row;
}

void CTileGrid3D::MoveGrid(int direction, const Vec3& point, Vec3& out) {
  // While the current column is kNoTile, as after a failed or changed SelectArea, nothing moves
  // and out is left unwritten.
  if (m_column == kNoTile) return;
  int dc = 0;
  int dr = 0;
  // Bits combine: 5 is west + south and 10 is east + north. Any other value, such as 3 or 0,
  // shifts nothing, and out then equals point.
  switch (direction) {
    case 1: dc = -1; break;
    case 2: dc = 1; break;
    case 4: dr = -1; break;
    case 5: dc = -1; dr = -1; break;
    case 6: dc = 1; dr = -1; break;
    case 8: dr = 1; break;
    case 9: dc = -1; dr = 1; break;
    case 10: dc = 1; dr = 1; break;
    default: break;
  }
  ShiftGrid(Neighbour(m_column, dc), Neighbour(m_row, dr));
  out = {point.x - static_cast<float>(m_area.tileExtentX) * dc,
         point.y - static_cast<float>(m_area.tileExtentY) * dr, point.z};
}

Vec3 CTileGrid3D::TileOffset(const CModelTile& tile) const {
  return {kTileSize * static_cast<float>(tile.Column() - m_column) - m_centreOffset.x, 0.0f,
          kTileSize * static_cast<float>(tile.Row() - m_row) - m_centreOffset.z};
}

bool CTileGrid3D::ScaleShowsModels() const {
  return m_scale == kNoScale || (m_scale >= m_area.minScale && m_scale <= m_area.maxScale);
}

void CTileGrid3D::DrawOpaqueTiles(const CCamera3D& camera) {
  if (m_device == nullptr || m_device->Device() == nullptr) return;
  if (!ScaleShowsModels()) return;
  device::SoftDevice* dev = m_device->Device();
  const device::DeviceMatrix view = ToDeviceMatrix(camera.View());
  dev->SetTransform(device::kTransformView, &view, device::kValueFloat);
  const FrustumTests tests(camera.Frustum());
  // A camera looking along the ground sees walls behind walls: the models go nearest first, each
  // tile's taking the ranks after the tile before (CModelTile::DrawOpaque). From higher up few
  // hide others, and ranking them would cost more than it saves.
  const bool nearestFirst = camera.Tilt() < kNearestFirstTilt;
  // Ranks advance past each loaded tile's models before culling, so a tile's ranks do not depend
  // on which earlier tiles are hidden. Tiles of 4 and 6 models start at ranks 1 and 5, and the
  // next one starts at 11.
  uint32_t firstRank = 1;
  for (CModelTile* tile : m_tiles) {
    if (tile == nullptr || !tile->Loaded()) continue;
    const uint32_t tileRank = firstRank;
    firstRank += static_cast<uint32_t>(tile->Models().size());
    const Vec3 offset = TileOffset(*tile);
    SetBoxOffset(tile->Bounds(), offset);
    // The bounds are moved to this frame's placement before the test, and the result is stored
    // even for a hidden tile.
    const int result = tests.BoxInside(tile->Bounds());
    tile->SetVisibility(result);
    if (result == kBoxHidden) continue;
    Matrix4 world;
    MatrixTranslation(world, offset.x, offset.y, offset.z);
    const device::DeviceMatrix worldMatrix = ToDeviceMatrix(world);
    dev->SetTransform(device::kTransformWorld, &worldMatrix, device::kValueFloat);
    tile->DrawOpaque(camera, offset, result == kBoxPartly, nearestFirst ? tileRank : 0);
  }
}

void CTileGrid3D::DrawTranslucentTiles(const CCamera3D& camera) {
  if (m_device == nullptr || m_device->Device() == nullptr) return;
  // The visibility the opaque pass stored belongs to the last frame it drew, not to this one
  // when the scale left the models' range: the same rule keeps the roofs away with the walls.
  if (!ScaleShowsModels()) return;
  if (m_device->AlphaTextureFormat() == 0) return;
  // No view transform is set here, so the one DrawOpaqueTiles set stays in effect.
  device::SoftDevice* dev = m_device->Device();
  for (CModelTile* tile : m_tiles) {
    if (tile == nullptr || !tile->Loaded() || tile->Visibility() == kBoxHidden) continue;
    const Vec3 offset = TileOffset(*tile);
    Matrix4 world;
    MatrixTranslation(world, offset.x, offset.y, offset.z);
    const device::DeviceMatrix worldMatrix = ToDeviceMatrix(world);
    dev->SetTransform(device::kTransformWorld, &worldMatrix, device::kValueFloat);
    tile->DrawTranslucent(camera, offset, tile->Visibility() == kBoxPartly);
  }
}

}  // namespace relief3d
