// One cell of the tile grid: a model file's tile copied into device buffers. Geometry is packed
// into a few shared buffers per vertex format (4000 vertices each) and one index pool (7500
// indices each); a model record keeps each building's box and draw records, a draw record one
// part (mesh section) of it. Positions are in tile scene units: 5.0 across the tile, y up. The
// tile owns its buffers and its texture cache and releases them on Unload.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "relief3d/math/Box3.h"
#include "relief3d/CTextureCache.h"
#include "relief3d/models/DC3Format.h"
#include "relief3d/models/MaterialRecord.h"
#include "relief3d/math/Vector3D.h"
#include "relief3d/device/SoftBuffer.h"

namespace relief3d {

class CCamera3D;
class CDevice3D;
class CTileGrid3D;
class IModelDatabase;
struct SectionInfo;

struct ModelRecord {
  Box3 box;
  uint32_t firstDraw = 0;
  uint16_t drawCount = 0;
  uint16_t flags = 0;  // the model's flags word: kind, excluded bit, streams
  uint8_t visible = 0;
};

struct DrawRecord {
  uint8_t format = 0;
  uint8_t vertexBuffer = 0;
  uint16_t startVertex = 0;
  uint16_t vertexCount = 0;
  uint16_t primitiveCount = 0;
  uint16_t textureId = 0xFFFF;
  MaterialRecord material;
  uint8_t indexBuffer = 0;
  uint8_t frameFlags = 0;  // kDrawSmall, kDrawTiny, kDrawFading
  uint16_t startIndex = 0;
  uint16_t indexCount = 0;  // 0: drawn without indices
  Vec3 centre;
  Vec3 halfSize;
};

constexpr uint8_t kDrawSmall = 1;
constexpr uint8_t kDrawTiny = 2;
constexpr uint8_t kDrawFading = 4;

class CModelTile {
 public:
  static constexpr int kFormats = 6;
  static constexpr uint32_t kBufferVertices = 4000;
  static constexpr uint32_t kBufferIndices = 7500;
  static constexpr uint32_t kMaxUsedVertices = kMaxObjectVertices;
  static constexpr uint32_t kMaxUsedIndices = kMaxObjectIndices;
  static constexpr float kTinyRatio = 0.002f;
  static constexpr float kSmallRatio = 0.02f;

  CModelTile(CTileGrid3D* grid, CDevice3D* device);
  ~CModelTile();
  CModelTile(const CModelTile&) = delete;
  CModelTile& operator=(const CModelTile&) = delete;

  void Load(int column, int row);
  void Unload();
  // With firstRank 0 the models are drawn in their order; else nearest first, model i at draw
  // rank firstRank + i (SoftDevice::SetDrawRank), which gives the pixels of their order.
  void DrawOpaque(const CCamera3D& camera, const Vec3& tileOffset, bool testModels,
                  uint32_t firstRank = 0);
  void DrawTranslucent(const CCamera3D& camera, const Vec3& tileOffset, bool onlyVisible);

  int Column() const { return m_column; }
  int Row() const { return m_row; }
  bool Loaded() const { return m_loaded; }
  bool HasData() const { return m_hasData; }
  int VertexTotal() const { return m_vertexTotal; }
  int PrimitiveTotal() const { return m_primitiveTotal; }
  Box3& Bounds() { return m_bounds.box; }
  int Visibility() const { return m_visibility; }
  void SetVisibility(int result) { m_visibility = result; }
  const std::vector<ModelRecord>& Models() const { return m_models; }
  const std::vector<DrawRecord>& Draws() const { return m_draws; }
  size_t VertexBufferCount(int format) const { return m_vertexPools[format].size(); }
  size_t IndexBufferCount() const { return m_indexPool.size(); }
  const device::SoftBuffer* IndexBuffer(size_t i) const { return m_indexPool[i].buffer; }

 private:
  struct PoolEntry {
    device::SoftBuffer* buffer = nullptr;
    uint32_t used = 0;
  };

  void BuildGeometry(IModelDatabase& database, const uint8_t* firstObject);
  bool BuildModel(IModelDatabase& database, const uint8_t* object);
  bool FillVertices(IModelDatabase& database, const uint8_t* section, uint16_t flags,
                    const SectionInfo& info, int format, uint8_t* out);
  void ScaledBox(const ModelBox& box, Vec3& low, Vec3& high) const;
  bool DrawRecordOnce(const DrawRecord& record, uint16_t modelFlags, device::SoftTexture* texture,
                      MaterialRecord& lastMaterial);

  int m_row = 0;
  int m_column = 0;
  int m_vertexTotal = 0;
  int m_primitiveTotal = 0;
  bool m_loaded = false;
  CTileGrid3D* m_grid;
  CDevice3D* m_device;
  CTextureCache m_textures;
  ModelRecord m_bounds;
  int m_visibility = 0;
  std::vector<ModelRecord> m_models;
  // The order of a frame's opaque pass: (squared distance from the eye, model index), kept
  // between frames so a frame allocates nothing.
  std::vector<std::pair<float, uint32_t>> m_nearestFirst;
  std::vector<DrawRecord> m_draws;
  std::vector<PoolEntry> m_vertexPools[kFormats];
  std::vector<PoolEntry> m_indexPool;
  bool m_hasData = false;
  float m_sx = 0.0f;
  float m_sz = 0.0f;
  uint32_t m_indexBase = 0;
};

}  // namespace relief3d
