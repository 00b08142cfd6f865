// Writes ".DC3" building-model files from a scene of areas, tiles, model objects, mesh sections
// and textures. It computes every offset, link, count and box itself, and reports where each
// record landed (FileLayout), so tests can break one field on purpose and expect its refusal.
//
// File layout written: the 72-byte header, the area table (40 bytes an area), each area's tile
// table (70 bytes an entry, every column × row, row after row), then for each tile that has
// objects its block 1 (objects, each with its sections and their streams) and block 2 (its
// texture records). All integers little-endian.
//
// Limits kept so the renderer's tile builder can place everything: an object of at most 3999
// vertices and 7499 indices, a section that is not its object's last under 32 768 bytes; a
// tile of at most 65535 objects and 65535 sections (16-bit counts).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "relief3d/models/DC3Format.h"

namespace dc3writer {

// The limits are the model format's (DC3Format.h).
using relief3d::kMaxObjectIndices;
using relief3d::kMaxObjectVertices;
inline constexpr uint32_t kMaxLinkedSectionBytes = relief3d::kSectionLinkMask;

struct SectionSpec {
  std::vector<int16_t> positions;  // x, north, height per vertex (model units)
  std::vector<int8_t> normals;     // x, north, height per vertex, in 127ths
  std::vector<int16_t> texCoords;  // s, t per vertex
  std::vector<uint32_t> colors;    // one per vertex
  std::vector<uint16_t> indices;   // counted from the object's first vertex
  int texture = -1;                // index into the tile's textures, -1 none
  uint32_t material = 0xFFC0C0C0;  // 0xAARRGGBB
  uint8_t specular = 0;            // tenths
  uint8_t materialFlags = 0;

  size_t VertexCount() const { return positions.size() / 3; }
};

struct ObjectSpec {
  uint8_t kind = 0;  // 0 list, 1 fan, 2 strip
  bool excluded = false;
  uint32_t value5 = 0;
  int16_t value17 = 0;
  // The streams present (normals, texture coordinates, colours, indices) must be the same in
  // every section: they become the object's flags.
  std::vector<SectionSpec> sections;
};

struct TextureSpec {
  uint16_t width = 0;
  uint16_t height = 0;
  uint8_t pixelType = relief3d::kPixelTypeR5G6B5;  // or kPixelTypeA1R5G5B5
  uint32_t averageColour = 0;      // 0x00RRGGBB
  std::vector<uint16_t> pixels;    // width × height
};

struct TileSpec {
  uint16_t column = 0;
  uint16_t row = 0;
  std::vector<ObjectSpec> objects;
  std::vector<TextureSpec> textures;
};

struct AreaSpec {
  uint32_t minScale = 0;
  uint32_t maxScale = 0xFFFFFFFFu;
  int32_t minX = 0;  // map units, 2^32 per 360 degrees
  int32_t minY = 0;
  int32_t maxX = 0;
  int32_t maxY = 0;
  int32_t tileWidth = 0;  // map units
  int32_t tileHeight = 0;
  uint16_t columns = 0;
  uint16_t rows = 0;
  std::vector<TileSpec> tiles;  // tiles not listed are written empty
};

// Model units of a tile edge in x and north: the scenes' resolution.
inline constexpr int32_t kModelUnitsPerTile = 8192;

struct SceneSpec {
  uint32_t fileValue = 0;
  int32_t tileExtentX = kModelUnitsPerTile;  // model units of a tile edge
  int32_t tileExtentY = kModelUnitsPerTile;
  std::vector<AreaSpec> areas;  // the header bounds are the first area's
};

// Where things landed: offsets in the file unless said otherwise.
struct SectionPlace {
  uint32_t offset = 0;       // in block 1
  uint32_t firstVertex = 0;  // in its object
  uint32_t vertexCount = 0;
  uint32_t indexCount = 0;
};

struct ObjectPlace {
  uint32_t offset = 0;  // in block 1
  std::vector<SectionPlace> sections;
};

struct TilePlace {
  int area = 0;
  uint16_t column = 0;
  uint16_t row = 0;
  uint32_t entryOffset = 0;
  uint32_t block1Offset = 0;
  uint32_t block1Size = 0;
  uint32_t block2Offset = 0;
  uint32_t block2Size = 0;
  std::vector<ObjectPlace> objects;
  std::vector<uint32_t> textureOffsets;  // in block 2
};

struct FileLayout {
  std::vector<uint32_t> tileTableOffsets;  // per area
  std::vector<TilePlace> tiles;            // the tiles that have objects
  // Null when the tile was written empty or is not in the file.
  const TilePlace* Find(int area, int column, int row) const;
};

// False, with a reason, for a scene the format or the limits above cannot hold.
bool WriteScene(const SceneSpec& scene, std::string& bytes, FileLayout* layout,
                std::string* error);
// Written whole or not at all.
bool WriteSceneFile(const SceneSpec& scene, std::u16string_view path, FileLayout* layout,
                    std::string* error);

// Faults a file can carry, each put into a written file by BreakFile.
enum class Break {
  kZeroObjectLink,
  kOverlongObjectLink,
  kZeroSectionLink,
  kOverlongSectionLink,
  kEntryNamesOtherTile,
  kBothCountsZero,
  kEmptyModelBlock,
  kModelBlockPastFile,
  kTextureBlockPastFile,
  kModelBlockSizeMax,  // 0xFFFFFFFF
  kTextureType1,
  kTextureType4,
  kIndexOutsideSection,
  kNegativeVertexCount,
  kTruncated,  // the file cut inside the tile's block 1
};

// Breaks the tile at `place` (object and section numbers where the fault needs one). False when
// the tile has nothing the fault can go into.
bool BreakFile(std::string& bytes, const TilePlace& place, Break fault, size_t object = 0,
               size_t section = 0);

}  // namespace dc3writer
