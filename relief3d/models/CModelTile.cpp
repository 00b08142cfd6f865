/*
 * Builds one tile's buildings from the model database into pooled device buffers and draws them in
 * an opaque pass and a translucent pass. Load asks the database for the tile and walks its objects
 * and their sections. Each section's int16 positions, packed normals, colours and texture
 * coordinates become one of six vertex layouts, appended to that layout's newest pool buffer, with
 * indices rebased into the index pool. Load then frees the database's tile blocks, so nothing kept
 * afterwards points into them. DrawOpaque stores each draw record's per-frame class (tiny, small,
 * fading) in frameFlags, which DrawTranslucent reads, so within a frame the opaque pass must run
 * first.
 */
#include "relief3d/models/CModelTile.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>

#include "relief3d/CCamera3D.h"
#include "relief3d/CDevice3D.h"
#include "relief3d/CTileGrid3D.h"
#include "relief3d/math/Frustum3.h"
#include "relief3d/models/IModelDatabase.h"
#include "relief3d/ResourceLocks.h"

namespace relief3d {

namespace {

// The low two bits pick the primitive: 0 list, 1 fan, 2 strip; kind 3 yields no primitives, so its
// sections get no draw records.
constexpr uint16_t kKindMask = 0x3;
// Models with this bit are still built but are skipped by both draw passes.
constexpr uint16_t kExcluded = 0x4;
constexpr uint16_t kHasIndices = 0x200;
constexpr int kNoFormat = -1;
// Ends the object walk even if NextObject never returns null.
constexpr int kMaxModelsWalked = 65536;

struct VertexFormat {
  uint32_t stride;
  uint32_t code;
};
// Strides follow FillVertices' layout: 12 position bytes, then 12 normal bytes (formats 3-5), 4
// colour bytes (1 and 5) and 8 texture-coordinate bytes (2 and 3); e.g. format 3 is 12+12+8 = 32.
constexpr VertexFormat kVertexFormats[CModelTile::kFormats] = {
    {12, 0}, {16, 64}, {20, 256}, {32, 264}, {24, 8}, {28, 72}};

// Bits 6-8 of the flags word to the vertex format.
int FormatOf(uint16_t flags) {
  // Values 3 and 7 have no layout; BuildModel then returns false and the rest of the tile is not
  // built.
  switch ((flags >> 6) & 0x7) {
    case 0: return 0;
    case 2: return 1;
    case 1: return 2;
    case 5: return 3;
    case 4: return 4;
    case 6: return 5;
    default: return kNoFormat;
  }
}

uint32_t PrimitiveType(uint16_t flags) {
  switch (flags & kKindMask) {
    case 1: return device::kTriangleFan;
    case 2: return device::kTriangleStrip;
    default: return device::kTriangleList;
  }
}

// 0 drops the part (kind 3, or too few vertices for one triangle).
uint32_t Primitives(uint16_t flags, uint32_t count) {
  // Examples: a list of 9 vertices gives 3 triangles; a fan or strip of 5 gives 3.
  switch (flags & kKindMask) {
    case 0: return count / 3;
    case 1:
    case 2: return count >= 3 ? count - 2 : 0;
    default: return 0;
  }
}

// Reads through memcpy, so the value may sit unaligned in the block; index counts in units of T,
// e.g. ReadAt<int16_t>(p, 4) reads bytes 8 and 9.
template <typename T>
T ReadAt(const uint8_t* p, size_t index) {
  T value;
  std::memcpy(&value, p + index * sizeof(T), sizeof(T));
  return value;
}

void PutFloat(uint8_t*& out, float value) {
  std::memcpy(out, &value, 4);
  out += 4;
}

void PutUint(uint8_t*& out, uint32_t value) {
  std::memcpy(out, &value, 4);
  out += 4;
}

// Linear blend clamped to 0..255; e.g. f 0.25, a 200, b 40 gives 0.75×200 + 0.25×40 = 160.
uint32_t BlendChannel(float f, uint32_t a, uint32_t b) {
  const float value = (1.0f - f) * static_cast<float>(a) + f * static_cast<float>(b);
  return std::min(255u, static_cast<uint32_t>(std::max(0.0f, value)));
}

// The low 24 bits blended; the material's alpha byte is kept.
uint32_t BlendColour(float f, uint32_t a, uint32_t b, uint32_t alphaFrom) {
  uint32_t out = alphaFrom & 0xFF000000u;
  for (int shift = 0; shift <= 16; shift += 8) {
    out |= BlendChannel(f, (a >> shift) & 0xFF, (b >> shift) & 0xFF) << shift;
  }
  return out;
}

float Distance(const Vec3& a, const Vec3& b) {
  Vec3 d;
  Vec3Sub(d, a, b);
  return std::sqrt(Vec3LengthSq(d));
}

}  // namespace

// The texture cache creates its textures on the same device that owns the buffers.
CModelTile::CModelTile(CTileGrid3D* grid, CDevice3D* device)
    : m_grid(grid), m_device(device), m_textures(device) {}

CModelTile::~CModelTile() { Unload(); }

// Called by Load and the destructor; every pooled buffer is released before its pool is cleared,
// and both flags drop so the tile reads as empty.
void CModelTile::Unload() {
  for (auto& pool : m_vertexPools) {
    for (PoolEntry& e : pool) e.buffer->Release();
    pool.clear();
  }
  for (PoolEntry& e : m_indexPool) e.buffer->Release();
  m_indexPool.clear();
  m_models.clear();
  m_draws.clear();
  m_textures.Clear();
  m_loaded = false;
  m_hasData = false;
}

void CModelTile::ScaledBox(const ModelBox& box, Vec3& low, Vec3& high) const {
  // Height and north both scale by m_sz, and the output order is x, height, north, so y is up in
  // scene units.
  low = {box.minX * m_sx, box.minHeight * m_sz, box.minNorth * m_sz};
  high = {box.maxX * m_sx, box.maxHeight * m_sz, box.maxNorth * m_sz};
}

void CModelTile::Load(int column, int row) {
  Unload();
  m_column = column;
  m_row = row;
  m_vertexTotal = 0;
  m_primitiveTotal = 0;
  // Without a device or database the tile stays empty and not loaded.
  IModelDatabase* database = m_device != nullptr ? m_device->Database() : nullptr;
  if (database == nullptr) return;
  const AreaHeader& area = m_grid->Area();
  // A zero extent gives a zero scale instead of a division by zero, collapsing the geometry to the
  // origin.
  m_sx = area.tileExtentX != 0 ? CTileGrid3D::kTileSize / static_cast<float>(area.tileExtentX) : 0.0f;
  m_sz = area.tileExtentY != 0 ? CTileGrid3D::kTileSize / static_cast<float>(area.tileExtentY) : 0.0f;
  TileBox box;
  if (database->LoadTile(column, row, box)) {
    SetBoxCorners(m_bounds.box, {box.minX * m_sx, box.minHeight * m_sz, box.minNorth * m_sz},
                  {box.maxX * m_sx, box.maxHeight * m_sz, box.maxNorth * m_sz});
    uint16_t objects = 0;
    const uint8_t* first = nullptr;
    if (database->GetTileObjects(column, row, objects, first)) {
      m_hasData = true;
      BuildGeometry(*database, first);
      m_loaded = true;
    }
  }
  // Runs whether or not the load worked; everything BuildGeometry needed from the blocks has been
  // copied into device buffers by now.
  database->FreeTileBlocks();
}

void CModelTile::BuildGeometry(IModelDatabase& database, const uint8_t* firstObject) {
  // What is built before a failure or an exception stays drawable.
  try {
    // Any exception leaves the models built so far in place; a false from BuildModel stops the
    // walk the same way.
    int walked = 0;
    for (const uint8_t* object = firstObject; object != nullptr && walked < kMaxModelsWalked;
         object = database.NextObject(object), ++walked) {
      if (!BuildModel(database, object)) return;
    }
  } catch (...) {
  }
}

// False stops the whole build.
bool CModelTile::BuildModel(IModelDatabase& database, const uint8_t* object) {
  ObjectInfo info;
  // An object the database cannot describe is skipped, not fatal.
  if (!database.GetObjectInfo(object, info)) return true;
  // Counts beyond what one buffer holds skip the model, since a model's vertices must share one
  // buffer for its indices to be rebased.
  if (info.vertexCount < 0 || info.vertexCount > static_cast<int32_t>(kBufferVertices) ||
      info.indexCount < 0 || info.indexCount > static_cast<int32_t>(kBufferIndices)) {
    return true;
  }
  ModelRecord model;
  model.flags = info.flags;
  model.firstDraw = static_cast<uint32_t>(m_draws.size());
  ModelBox objectBox{};
  database.GetObjectBox(object, objectBox);
  Vec3 low;
  Vec3 high;
  ScaledBox(objectBox, low, high);
  SetBoxCorners(model.box, low, high);

  const int format = FormatOf(info.flags);
  if (format == kNoFormat) return false;
  const VertexFormat& vf = kVertexFormats[format];
  auto& vertexPool = m_vertexPools[format];
  // A new buffer starts when the model's whole vertex count would pass the limit, so a model never
  // spans buffers.
  if (vertexPool.empty() ||
      vertexPool.back().used + static_cast<uint32_t>(info.vertexCount) > kMaxUsedVertices) {
    device::SoftBuffer* buffer = m_device->NewVertexBuffer(vf.stride * kBufferVertices, vf.code);
    if (buffer == nullptr) return false;
    vertexPool.push_back({buffer, 0});
  }
  if (m_indexPool.empty() ||
      m_indexPool.back().used + static_cast<uint32_t>(info.indexCount) > kMaxUsedIndices) {
    device::SoftBuffer* buffer = m_device->NewIndexBuffer(kBufferIndices * 2);
    if (buffer == nullptr) return false;
    m_indexPool.push_back({buffer, 0});
  }
  // Taken only after both possible push_backs, so the references stay valid while sections are
  // added.
  PoolEntry& vertices = vertexPool.back();
  PoolEntry& indices = m_indexPool.back();
  // Indices count from the model's first vertex in its own buffer, whatever format the model
  // before it had.
  m_indexBase = vertices.used;

  for (const uint8_t* section = info.firstSection; section != nullptr;
       section = database.NextSection(section)) {
    SectionInfo si;
    database.GetSectionInfo(section, si);
    ModelBox sectionBox{};
    database.GetSectionBox(section, sectionBox);
    DrawRecord draw;
    ScaledBox(sectionBox, low, high);
    Vec3Add(draw.centre, low, high);
    Vec3Scale(draw.centre, draw.centre, 0.5f);
    Vec3Sub(draw.halfSize, high, low);
    Vec3Scale(draw.halfSize, draw.halfSize, 0.5f);
    // Stops this model's remaining sections; the sections already added are kept and the model is
    // still recorded.
    if (vertices.used + si.vertexCount > kMaxUsedVertices) break;
    CBufferLock lock;
    auto* out = static_cast<uint8_t*>(
        lock.Lock(vertices.buffer, vertices.used * vf.stride, si.vertexCount * vf.stride, 0));
    draw.format = static_cast<uint8_t>(format);
    draw.vertexBuffer = static_cast<uint8_t>(vertexPool.size() - 1);
    draw.startVertex = static_cast<uint16_t>(vertices.used);
    draw.vertexCount = si.vertexCount;
    draw.textureId = static_cast<uint16_t>(si.value10);
    draw.material.colour = si.textureValue;
    draw.material.specularTenths = si.textureByte16;
    draw.material.flags = si.textureByte17;
    // The space is counted before the lock and fill are known to succeed, so a section that fails
    // below leaves its vertex space unused.
    vertices.used += si.vertexCount;
    if (out == nullptr) return false;
    // A section with a missing stream gets no draw record.
    if (!FillVertices(database, section, info.flags, si, format, out)) continue;
    lock.Unlock();
    uint32_t primitives = Primitives(info.flags, si.vertexCount);
    // Indexed sections count primitives from the indices: 12 list indices give 4 triangles
    // whatever the vertex count.
    if ((info.flags & kHasIndices) != 0 && si.indexCount != 0) {
      primitives = Primitives(info.flags, si.indexCount);
      const uint8_t* source = database.GetIndices(section, info.flags);
      if (indices.used + si.indexCount > kMaxUsedIndices) break;
      if (source == nullptr || primitives == 0) continue;
      auto* target = static_cast<uint8_t*>(lock.Lock(indices.buffer, indices.used * 2,
                                                     si.indexCount * 2u, 0));
      if (target == nullptr) return false;
      for (uint32_t i = 0; i < si.indexCount; ++i) {
        // Rebases each index onto the model's start in the shared buffer, e.g. index 5 with base
        // 120 becomes 125; the sum is kept to 16 bits.
        const auto index = static_cast<uint16_t>(ReadAt<uint16_t>(source, i) + m_indexBase);
        std::memcpy(target + i * 2, &index, 2);
      }
      lock.Unlock();
      draw.indexBuffer = static_cast<uint8_t>(m_indexPool.size() - 1);
      draw.startIndex = static_cast<uint16_t>(indices.used);
      draw.indexCount = si.indexCount;
      indices.used += si.indexCount;
    }
    // Kind 3 or too few vertices: no draw record, though the vertices were written.
    if (primitives == 0) continue;
    draw.primitiveCount = static_cast<uint16_t>(primitives);
    m_draws.push_back(draw);
    ++model.drawCount;
    m_vertexTotal += si.vertexCount;
    m_primitiveTotal += static_cast<int>(primitives);
  }
  // Reset so the next model starts its indices from its own first vertex.
  m_indexBase = vertices.used;
  m_models.push_back(model);
  return true;
}

bool CModelTile::FillVertices(IModelDatabase& database, const uint8_t* section, uint16_t flags,
                              const SectionInfo& info, int format, uint8_t* out) {
  const uint8_t* positions = database.GetPositions(section, flags);
  if (positions == nullptr) return false;
  // Formats 3, 4 and 5 carry normals, 1 and 5 colours, 2 and 3 texture coordinates, matching the
  // strides in kVertexFormats.
  const bool normals = format >= 3;
  const bool colours = format == 1 || format == 5;
  const bool texCoords = format == 2 || format == 3;
  const uint8_t* normalData = normals ? database.GetNormals(section, flags) : nullptr;
  const uint8_t* colourData = colours ? database.GetColors(section, flags) : nullptr;
  const bool hasTexture = info.value10 != -1;
  const uint8_t* texData = (format == 2 || (format == 3 && hasTexture))
                               ? database.GetTexCoords(section, flags)
                               : nullptr;
  if ((normals && normalData == nullptr) || (colours && colourData == nullptr) ||
      (format == 2 && texData == nullptr) || (format == 3 && hasTexture && texData == nullptr)) {
    return false;
  }
  const float scaleX = m_sx;
  // Format 3 scales height and north by m_sx instead of m_sz.
  const float scaleRest = format == 3 ? m_sx : m_sz;
  for (uint32_t i = 0; i < info.vertexCount; ++i) {
    const auto x = ReadAt<int16_t>(positions, i * 3);
    const auto north = ReadAt<int16_t>(positions, i * 3 + 1);
    const auto height = ReadAt<int16_t>(positions, i * 3 + 2);
    PutFloat(out, x * scaleX);
    // The file's (x, north, height) order is written as (x, height, north), making y up.
    PutFloat(out, height * scaleRest);
    PutFloat(out, north * scaleRest);
    if (normals) {
      const auto a = static_cast<int8_t>(normalData[i * 3]);
      const auto b = static_cast<int8_t>(normalData[i * 3 + 1]);
      const auto c = static_cast<int8_t>(normalData[i * 3 + 2]);
      // Normals are written as (a, c, b) to match the swapped axes; 127 maps to 1.0, while format
      // 5 writes the raw bytes.
      const float divisor = format == 5 ? 1.0f : 127.0f;
      PutFloat(out, a / divisor);
      PutFloat(out, c / divisor);
      PutFloat(out, b / divisor);
    }
    if (colours) PutUint(out, ReadAt<uint32_t>(colourData, i));
    if (texCoords) {
      float u = 0.0f;
      float v = 0.0f;
      if (texData != nullptr) {
        // Format 2 coordinates divide by 65535 and format 3 by 255, e.g. 255 in format 3 gives
        // 1.0; an untextured format 3 section gets zeros.
        const float divisor = format == 2 ? 65535.0f : 255.0f;
        u = ReadAt<int16_t>(texData, i * 2) / divisor;
        v = ReadAt<int16_t>(texData, i * 2 + 1) / divisor;
      }
      PutFloat(out, u);
      PutFloat(out, v);
    }
  }
  // The texture is cached under the section's id; failing to make it drops only format 3 sections,
  // while format 2 keeps drawing without a texture.
  if (texCoords && hasTexture) {
    TextureInfo texture;
    const bool made =
        database.GetTexture(info.textureOffset, texture) &&
        m_textures.GetOrCreate(static_cast<uint16_t>(info.value10), texture.format,
                               texture.width, texture.height, texture.value9, texture.pixels);
    if (!made && format == 3) return false;
  }
  return true;
}

namespace {

// The squared distance from the eye to the nearest point of a model's box moved by the tile's
// offset (0 inside it).
float SquaredGap(const Box3& box, const Vec3& offset, const Vec3& eye) {
  // Per axis, the distance from the eye to the interval shifted by the offset, or 0 inside it;
  // e.g. box 1..3, shift 10, eye 15 gives max(11−15, 15−13, 0) = 2.
  const auto gap = [](float a, float b, float shift, float at) {
    return std::max({std::min(a, b) + shift - at, at - std::max(a, b) - shift, 0.0f});
  };
  const float gx = gap(box.corner1.x, box.corner2.x, offset.x, eye.x);
  const float gy = gap(box.corner1.y, box.corner2.y, offset.y, eye.y);
  const float gz = gap(box.corner1.z, box.corner2.z, offset.z, eye.z);
  return gx * gx + gy * gy + gz * gz;
}

}  // namespace

bool CModelTile::DrawRecordOnce(const DrawRecord& record, uint16_t modelFlags,
                                device::SoftTexture* texture, MaterialRecord& lastMaterial) {
  const auto& pool = m_vertexPools[record.format];
  // A record whose buffer index is out of range is skipped quietly; true lets the caller go on.
  if (record.vertexBuffer >= pool.size()) return true;
  device::SoftDevice* dev = m_device->Device();
  const uint32_t type = PrimitiveType(modelFlags);
  // The device material is set only when it differs from the last one set in this pass.
  if (!SameMaterial(record.material, lastMaterial)) {
    m_device->SetMaterialRecord(record.material);
    lastMaterial = record.material;
  }
  dev->SetTexture(0, texture);
  dev->SetStreamSource(0, pool[record.vertexBuffer].buffer, kVertexFormats[record.format].stride);
  if (record.indexCount == 0) {
    dev->DrawPrimitive(type, record.startVertex, record.primitiveCount);
    return true;
  }
  if (record.indexBuffer >= m_indexPool.size()) return true;
  dev->SetIndices(m_indexPool[record.indexBuffer].buffer);
  // Base vertex 0, because the indices already carry m_indexBase; a failed indexed draw returns
  // false, and the caller stops that model's remaining records.
  return m_device->DrawIndexed(type, 0, record.startVertex, record.vertexCount,
                               record.startIndex, record.primitiveCount) != 0;
}

void CModelTile::DrawOpaque(const CCamera3D& camera, const Vec3& tileOffset, bool testModels,
                            uint32_t firstRank) {
  device::SoftDevice* dev = m_device->Device();
  // Opaque state: no blending, lit, with normals normalised.
  dev->SetRenderState(device::kStateAlphaBlend, 0);
  dev->SetRenderState(device::kStateLighting, 1);
  dev->SetRenderState(device::kStateNormalizeNormals, 1);
  dev->SetTexture(0, nullptr);
  const Frustum3& frustum = camera.Frustum();
  const FrustumTests view(frustum);
  const Vec3& eye = frustum.points[0];
  const float fadeStart = m_grid->FadeStart();
  const float fadeEnd = m_grid->FadeEnd();
  MaterialRecord lastMaterial;
  // Nearer models first (when ranked): the walls they hide then fail the depth test, most of them
  // whole behind the depth buffer's tiles before a pixel is read. Each model keeps the rank of
  // its place in the tile, so where faces of two models meet at exactly the same depth the later
  // one still takes the pixel: the picture is the one the tile's own order gives.
  m_nearestFirst.clear();
  for (uint32_t index = 0; index < m_models.size(); ++index) {
    ModelRecord& model = m_models[index];
    if ((model.flags & kExcluded) != 0) continue;
    if (testModels) {
      // The visibility kept here is what DrawTranslucent checks when onlyVisible is set.
      SetBoxOffset(model.box, tileOffset);
      model.visible = static_cast<uint8_t>(view.BoxVisible(model.box));
      if (!model.visible) continue;
    }
    // Without ranking every gap is 0 and no sort happens, so models keep tile order.
    m_nearestFirst.emplace_back(firstRank != 0 ? SquaredGap(model.box, tileOffset, eye) : 0.0f,
                                index);
  }
  // Pairs with equal gaps sort by index, so ties keep tile order.
  if (firstRank != 0) std::sort(m_nearestFirst.begin(), m_nearestFirst.end());
  for (const auto& [squared, index] : m_nearestFirst) {
    const ModelRecord& model = m_models[index];
    // The rank comes from the model's tile index, not from its sorted place.
    if (firstRank != 0) dev->SetDrawRank(firstRank + index);
    for (uint32_t i = 0; i < model.drawCount; ++i) {
      DrawRecord& record = m_draws[model.firstDraw + i];
      Vec3 centre;
      Vec3Add(centre, record.centre, tileOffset);
      const float d = Distance(centre, eye);
      record.frameFlags = 0;
      const Vec3& h = record.halfSize;
      const Vec3 ratio{h.x / d, h.y / d, h.z / d};
      // Tiny when every half-size is under 0.002 of the distance, e.g. half-size 0.01 at distance
      // 10 is 0.001; the record is then skipped in both passes this frame.
      if (ratio.x < kTinyRatio && ratio.y < kTinyRatio && ratio.z < kTinyRatio) {
        record.frameFlags = kDrawTiny;
        continue;
      }
      float fade = 0.0f;
      // Fading once even the nearest half-size offsets pass fadeStart; e.g. start 20, end 30,
      // distance 25 gives fade 0.5, and a span of 0 or less fades fully.
      if (fadeStart != FLT_MAX && d - h.x / 2 > fadeStart && d - h.y / 2 > fadeStart &&
          d - h.z / 2 > fadeStart) {
        const float span = fadeEnd - fadeStart;
        fade = span > 0.0f ? std::clamp((d - fadeStart) / span, 0.0f, 1.0f) : 1.0f;
        record.frameFlags = kDrawFading;
      } else if (ratio.x < kSmallRatio && ratio.y < kSmallRatio && ratio.z < kSmallRatio) {
        record.frameFlags = kDrawSmall;
      }
      device::SoftTexture* texture = nullptr;
      MaterialRecord material = record.material;
      if (record.format == 2) {
        const auto entry = m_textures.Find(record.textureId);
        if (entry) texture = entry->texture;
      } else if (record.format == 3) {
        const auto entry = m_textures.Find(record.textureId);
        if (entry && entry->alpha) continue;
        if (record.frameFlags & kDrawFading) {
          const uint32_t from = entry ? entry->averageColour : material.colour;
          material.colour = BlendColour(fade, from, m_grid->FadeColour(), material.colour);
        } else if ((record.frameFlags & kDrawSmall) && entry) {
          material.colour = (material.colour & 0xFF000000u) | (entry->averageColour & 0xFFFFFFu);
        } else if (entry) {
          texture = entry->texture;
        }
      }
      // The copy carries this frame's colour, so the stored material stays unchanged for later
      // frames.
      DrawRecord shown = record;
      shown.material = material;
      if (!DrawRecordOnce(shown, model.flags, texture, lastMaterial)) break;
    }
  }
}

void CModelTile::DrawTranslucent(const CCamera3D& camera, const Vec3& tileOffset,
                                 bool onlyVisible) {
  (void)camera;
  (void)tileOffset;
  device::SoftDevice* dev = m_device->Device();
  // Translucent parts all take the last draw rank and blend.
  dev->SetDrawRank(device::kLastDrawRank);
  dev->SetRenderState(device::kStateAlphaBlend, 1);
  dev->SetRenderState(device::kStateLighting, 1);
  dev->SetRenderState(device::kStateNormalizeNormals, 1);
  MaterialRecord lastMaterial;
  for (const ModelRecord& model : m_models) {
    if ((model.flags & kExcluded) != 0) continue;
    if (onlyVisible && !model.visible) continue;
    for (uint32_t i = 0; i < model.drawCount; ++i) {
      const DrawRecord& record = m_draws[model.firstDraw + i];
      // Reads the flags the opaque pass just set, so it must follow DrawOpaque in the same frame.
      if (record.frameFlags & (kDrawTiny | kDrawFading)) continue;
      device::SoftTexture* texture = nullptr;
      if (record.format == 2 || record.format == 3) {
        const auto entry = m_textures.Find(record.textureId);
        // The counterpart of the opaque pass: a format 3 record draws here only when its cached
        // texture has alpha.
        if (record.format == 3 && (!entry || !entry->alpha)) continue;
        if (entry) texture = entry->texture;
      }
      if (!DrawRecordOnce(record, model.flags, texture, lastMaterial)) break;
    }
  }
}

}  // namespace relief3d
