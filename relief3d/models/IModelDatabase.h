// What the renderer sees of the model database: 22 operations in a fixed slot order, so tests
// can stand a wrapper or a fake in its place. Object, section and texture pointers are views
// into the loaded tile's blocks, valid until the next LoadTile that reads another tile,
// FreeTileBlocks, or the database's end. Results are 1 (success) or 0.
#pragma once

#include <cstdint>

#include "relief3d/models/DC3Format.h"

namespace relief3d {

// Degrees.
struct FileBounds {
  uint32_t fileValue = 0;
  double minX = 0.0;
  double minY = 0.0;
  double maxX = 0.0;
  double maxY = 0.0;
};

// A tile's box in model units, height last.
struct TileBox {
  int32_t minX = 0;
  int32_t minNorth = 0;
  int32_t minHeight = 0;
  int32_t maxX = 0;
  int32_t maxNorth = 0;
  int32_t maxHeight = 0;
};

struct ObjectInfo {
  uint32_t value5 = 0;
  uint16_t flags = 0;
  int32_t vertexCount = 0;
  int32_t indexCount = 0;
  int16_t value17 = 0;
  const uint8_t* firstSection = nullptr;
};

struct SectionInfo {
  uint16_t vertexCount = 0;
  uint32_t textureValue = 0;  // material colour 0xAARRGGBB
  uint8_t textureByte16 = 0;
  uint8_t textureByte17 = 0;
  uint16_t indexCount = 0;
  uint32_t textureOffset = 0;
  int16_t value10 = 0;  // texture id, -1 (0xFFFF) none
};

struct TextureInfo {
  uint32_t format = 0;  // kFormatA1R5G5B5 or kFormatR5G6B5
  uint16_t width = 0;
  uint16_t height = 0;
  uint32_t value9 = 0;  // average colour 0x00RRGGBB
  uint32_t value5 = 0;
  const uint8_t* pixels = nullptr;  // width × height 16-bit little-endian pixels
};

class IModelDatabase {
 public:
  virtual ~IModelDatabase() = default;

  /* 0 */ virtual int GetFileBounds(FileBounds& bounds) = 0;
  /* 1 */ virtual int GetAreaHeader(int area, AreaHeader& header) = 0;
  /* 2 */ virtual int LoadTile(int column, int row, TileBox& box) = 0;
  /* 3 */ virtual int GetTileObjects(int column, int row, uint16_t& objectCount,
                                     const uint8_t*& firstObject) = 0;
  /* 4 */ virtual int GetObjectInfo(const uint8_t* object, ObjectInfo& info) = 0;
  /* 5 */ virtual int GetObjectBox(const uint8_t* object, ModelBox& box) = 0;
  /* 6 */ virtual const uint8_t* NextObject(const uint8_t* object) = 0;
  /* 7 */ virtual int GetSectionInfo(const uint8_t* section, SectionInfo& info) = 0;
  /* 8 */ virtual int GetSectionBox(const uint8_t* section, ModelBox& box) = 0;
  /* 9 */ virtual const uint8_t* NextSection(const uint8_t* section) = 0;
  /* 10 */ virtual const uint8_t* GetPositions(const uint8_t* section, uint16_t flags) = 0;
  /* 11 */ virtual const uint8_t* GetNormals(const uint8_t* section, uint16_t flags) = 0;
  /* 12 */ virtual const uint8_t* GetColors(const uint8_t* section, uint16_t flags) = 0;
  /* 13 */ virtual const uint8_t* GetTexCoords(const uint8_t* section, uint16_t flags) = 0;
  /* 14 */ virtual const uint8_t* GetIndices(const uint8_t* section, uint16_t flags) = 0;
  /* 15 */ virtual int GetTexture(uint32_t offset, TextureInfo& texture) = 0;
  /* 16 */ virtual void FreeTileBlocks() = 0;
  /* 17 */ virtual int HasImage() = 0;
  /* 18 */ virtual void SetMapNames(int count, const char16_t* const* names) = 0;
  /* 19 */ virtual int SelectModelFile(double longitude, double latitude, int& changed) = 0;
  /* 20 */ virtual void CloseFile() = 0;
  /* 21 */ virtual void ForgetSelection() = 0;
};

}  // namespace relief3d
