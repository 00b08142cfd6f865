// The ".DC3" building-model file, described once. Every integer is little-endian and read byte
// by byte at the offsets of the packed records below (nothing in a file is aligned). Map units
// are signed 32-bit with 2^32 units per 360 degrees (x longitude, y latitude); model units are
// the file's own signed 16-bit coordinates.
//
// Layout: DC3Header at 0; its area count of DC3AreaRecord right after it; per area a tile table
// of columns × rows DC3TileEntry, row after row; per tile block 1 (a chain of ModelObject, each
// followed by its chain of MeshSection and their streams) and block 2 (TextureRecord at the
// offsets the sections name). The `unused` fields carry bytes the library gives no meaning.
//
// Streams after a MeshSection header (n vertices, m indices, flags of the owning object):
// 0x200 indices m × u16; positions n × 3 × i16 (x, north, height); 0x100 normals n × 3 × i8;
// 0x40 texture coordinates n × 2 × i16; 0x80 colours n × u32.
#pragma once

#include <cstddef>
#include <cstdint>
#include <type_traits>

namespace relief3d {

#pragma pack(push, 1)

// An object's or a section's box in model units, in the file's order (height before north).
struct ModelBox {
  int16_t minX;
  int16_t minHeight;
  int16_t minNorth;
  int16_t maxX;
  int16_t maxHeight;
  int16_t maxNorth;
};

struct DC3Header {
  uint8_t unused0[6];
  uint32_t fileValue;
  uint8_t unused10[2];
  int32_t minX;
  int32_t minY;
  int32_t maxX;
  int32_t maxY;
  int32_t tileExtentX;  // model units of a tile edge in x (5 scene units)
  int32_t tileExtentY;  // model units of a tile edge north, also the vertical model scale
  uint8_t unused36[35];
  uint8_t areaCount;
};

struct DC3AreaRecord {
  uint32_t minScale;  // map-scale denominators between which the area's models are drawn
  uint32_t maxScale;
  int32_t minX;
  int32_t minY;
  int32_t maxX;
  int32_t maxY;
  int32_t tileWidth;   // map units
  int32_t tileHeight;  // map units
  uint16_t columns;
  uint16_t rows;
  uint32_t tileTableOffset;
};

struct DC3TileEntry {
  uint16_t objectCount;
  uint32_t block1Offset;
  uint8_t unused6[4];
  uint32_t block1Size;
  uint16_t secondCount;  // a tile whose two counts are 0 is empty
  uint8_t unused16[14];
  uint32_t block2Offset;
  uint8_t unused34[4];
  uint32_t block2Size;  // 0: no textures
  uint8_t unused42[12];
  uint16_t column;
  uint16_t row;
  int16_t boxMinX;
  int16_t boxMinNorth;
  int16_t boxMinHeight;
  int16_t boxMaxX;      // relative to the header's tile extent x
  int16_t boxMaxNorth;  // relative to the header's tile extent y
  int16_t boxMaxHeight;
};

struct ModelObject {
  uint32_t link;  // bit 31: last object; else the next starts (link & 0x7FFFFFFF) bytes on
  uint8_t unused4;
  uint32_t value5;
  int32_t vertexCount;
  int32_t indexCount;
  int16_t value17;
  uint16_t flags;
  ModelBox box;
  uint8_t unused33[4];
};

struct MeshSection {
  uint16_t link;  // bit 15: last section; else the next starts (link & 0x7FFF) bytes on
  uint16_t vertexCount;
  uint16_t indexCount;
  uint32_t textureOffset;  // of its TextureRecord in block 2
  int16_t value10;         // the texture id, 0xFFFF none
  uint32_t textureValue;   // material colour 0xAARRGGBB
  uint8_t textureByte16;   // specular level in tenths
  uint8_t textureByte17;   // material flag byte
  ModelBox box;
};

struct TextureRecord {
  uint16_t width;
  uint16_t height;
  uint8_t pixelType;  // 2 A1R5G5B5, 3 R5G6B5
  uint32_t value5;
  uint32_t value9;  // average colour 0x00RRGGBB
};

// The 64-byte area description handed to the renderer.
struct AreaHeader {
  uint32_t minScale;
  uint32_t maxScale;
  int32_t centreX;
  int32_t centreY;
  int32_t minX;
  int32_t minY;
  int32_t maxX;
  int32_t maxY;
  int32_t tileExtentX;
  int32_t tileExtentY;
  uint32_t columns;
  uint32_t rows;
  uint32_t tileWidth;  // map units
  uint32_t tileHeight;
  double unitsPerDegree;
};

#pragma pack(pop)

static_assert(sizeof(ModelBox) == 12);
static_assert(sizeof(DC3Header) == 72);
static_assert(sizeof(DC3AreaRecord) == 40);
static_assert(sizeof(DC3TileEntry) == 70);
static_assert(sizeof(ModelObject) == 37);
static_assert(sizeof(MeshSection) == 30);
static_assert(sizeof(TextureRecord) == 13);
static_assert(sizeof(AreaHeader) == 64);
static_assert(offsetof(DC3Header, fileValue) == 6 && offsetof(DC3Header, areaCount) == 71);
static_assert(offsetof(DC3AreaRecord, tileTableOffset) == 36);
static_assert(offsetof(DC3TileEntry, block2Offset) == 30 && offsetof(DC3TileEntry, column) == 54);
static_assert(offsetof(ModelObject, flags) == 19 && offsetof(ModelObject, box) == 21);
static_assert(offsetof(MeshSection, textureValue) == 12 && offsetof(MeshSection, box) == 18);

// Object flags.
constexpr uint16_t kPrimitiveKindMask = 0x3;  // 0 list, 1 fan, 2 strip, 3 not drawn
constexpr uint16_t kFlagExcluded = 0x4;
constexpr uint16_t kFlagTexCoords = 0x40;
constexpr uint16_t kFlagColors = 0x80;
constexpr uint16_t kFlagNormals = 0x100;
constexpr uint16_t kFlagIndices = 0x200;

// What the tile builder (CModelTile) places: an object of at most this many vertices and
// indices. A section that is not its object's last must stay under kSectionLinkMask + 1 bytes.
constexpr uint32_t kMaxObjectVertices = 3999;
constexpr uint32_t kMaxObjectIndices = 7499;

constexpr uint32_t kLastObject = 0x80000000u;
constexpr uint32_t kObjectLinkMask = 0x7FFFFFFFu;
constexpr uint16_t kLastSection = 0x8000u;
constexpr uint16_t kSectionLinkMask = 0x7FFFu;

constexpr uint8_t kPixelTypeA1R5G5B5 = 2;
constexpr uint8_t kPixelTypeR5G6B5 = 3;
// The device's format codes for the two pixel types.
constexpr uint32_t kFormatA1R5G5B5 = 6;
constexpr uint32_t kFormatR5G6B5 = 4;

constexpr double kMapUnitsPerDegree = 4294967296.0 / 360.0;  // 11930464.711111112
constexpr double kDegreesPerMapUnit = 360.0 / 4294967296.0;
// Metres per degree of latitude the models and the view agree on (a 40 000 km meridian).
constexpr double kMetresPerDegree = 111111.11111111111;

// Bytes of one vertex's streams for the object flags.
constexpr uint32_t VertexStreamBytes(uint16_t flags) {
  return 6 + ((flags & kFlagNormals) ? 3 : 0) + ((flags & kFlagTexCoords) ? 4 : 0) +
         ((flags & kFlagColors) ? 4 : 0);
}

// A little-endian integer of T's width at p.
template <typename T>
T LoadLE(const uint8_t* p) {
  using U = std::make_unsigned_t<T>;
  U v = 0;
  for (size_t i = 0; i < sizeof(T); ++i) v = static_cast<U>(v | (U(p[i]) << (8 * i)));
  return static_cast<T>(v);
}

// Decoded records from their bytes (which must hold sizeof(record) bytes).
DC3Header ReadDC3Header(const uint8_t* p);
DC3AreaRecord ReadDC3AreaRecord(const uint8_t* p);
DC3TileEntry ReadDC3TileEntry(const uint8_t* p);
ModelBox ReadModelBox(const uint8_t* p);
ModelObject ReadModelObject(const uint8_t* p);
MeshSection ReadMeshSection(const uint8_t* p);
TextureRecord ReadTextureRecord(const uint8_t* p);

}  // namespace relief3d
