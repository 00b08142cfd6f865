// The library's one source of building models. It keeps the navigator's list of map names,
// finds the ".DC3" model file whose bounds hold the view centre, keeps that one file open for
// reading, and serves one tile at a time: block 1 (models) and block 2 (textures) are read
// whole and the object, section, stream and texture queries are views into them.
//
// Model files are untrusted. Every size is checked against the file before anything is
// allocated, and LoadTile walks block 1 once, refusing a tile whose links, streams, counts or
// indices would let a view leave the block; the views may then trust it. Refusals are quiet
// (the library has no log); the last one is kept for tests and tools (LastRefusal).
#pragma once

#include <cstdint>

#include "relief3d/ByteArray.h"
#include "relief3d/models/DC3Format.h"
#include "relief3d/models/IModelDatabase.h"
#include "relief3d/models/ModelFile.h"
#include "relief3d/models/ModelRefusal.h"

namespace relief3d {

// One map of the navigator's list: its name and, once tried, its model file's bounds.
struct MapModelEntry {
  ByteArray name;  // wide characters with the terminator; empty: no name
  double minX;     // degrees
  double minY;
  double maxX;
  double maxY;
  uint8_t tried;  // bounds were read from its file
};
static_assert(sizeof(MapModelEntry) == 64);

class CModelDatabase : public IModelDatabase {
 public:
  // Map names of this many characters or more are kept without a name (never searched).
  static constexpr size_t kMaxMapNameLength = 254;
  static constexpr uint32_t kMaxBlockBytes = 64u << 20;

  CModelDatabase();
  ~CModelDatabase() override;
  CModelDatabase(const CModelDatabase&) = delete;
  CModelDatabase& operator=(const CModelDatabase&) = delete;

  int GetFileBounds(FileBounds& bounds) override;
  int GetAreaHeader(int area, AreaHeader& header) override;
  int LoadTile(int column, int row, TileBox& box) override;
  int GetTileObjects(int column, int row, uint16_t& objectCount,
                     const uint8_t*& firstObject) override;
  int GetObjectInfo(const uint8_t* object, ObjectInfo& info) override;
  int GetObjectBox(const uint8_t* object, ModelBox& box) override;
  const uint8_t* NextObject(const uint8_t* object) override;
  int GetSectionInfo(const uint8_t* section, SectionInfo& info) override;
  int GetSectionBox(const uint8_t* section, ModelBox& box) override;
  const uint8_t* NextSection(const uint8_t* section) override;
  const uint8_t* GetPositions(const uint8_t* section, uint16_t flags) override;
  const uint8_t* GetNormals(const uint8_t* section, uint16_t flags) override;
  const uint8_t* GetColors(const uint8_t* section, uint16_t flags) override;
  const uint8_t* GetTexCoords(const uint8_t* section, uint16_t flags) override;
  const uint8_t* GetIndices(const uint8_t* section, uint16_t flags) override;
  int GetTexture(uint32_t offset, TextureInfo& texture) override;
  void FreeTileBlocks() override;
  int HasImage() override { return 0; }
  void SetMapNames(int count, const char16_t* const* names) override;
  int SelectModelFile(double longitude, double latitude, int& changed) override;
  void CloseFile() override;
  void ForgetSelection() override { m_selectedMap = -1; }

  // Opens one model file by its own name (the selection does this for each map it tries).
  int OpenModelFile(const char16_t* modelFileName);
  int IsFileOpen() const { return m_file.IsOpen(); }
  int SelectedMap() const { return m_selectedMap; }
  int TileKey() const { return m_tileKey; }
  uint32_t ModelBlockBytes() const { return m_modelBlock.Length(); }
  uint32_t TextureBlockBytes() const { return m_textureBlock.Length(); }
  uint32_t MapCount() const { return m_maps.Length(); }
  const MapModelEntry* Map(uint32_t index) const;
  const ModelRefusal& LastRefusal() const { return m_refusal; }

 private:
  int Refuse(RefusalWhat what, int column = -1, int row = -1, int block = 0, int object = -1,
             int section = -1);
  // As Refuse, with the value found and the limit it broke.
  int Refuse(ModelFound found, RefusalWhat what, int column = -1, int row = -1, int block = 0,
             int object = -1, int section = -1);
  bool ReadBlock(ByteArray& block, uint32_t offset, uint32_t size, int column, int row,
                 int blockNumber);
  bool WalkModelBlock(int column, int row);
  const DC3AreaRecord* CurrentArea(DC3AreaRecord& record) const;
  void FreeMapList();
  bool InModelBlock(const uint8_t* p, size_t bytes) const;
  // Offset of the stream after the 30-byte header: the index list, then the positions.
  const uint8_t* StreamAt(const uint8_t* section, uint16_t flags, uint32_t after) const;

  ByteArray m_areas;         // DC3AreaRecord bytes
  ByteArray m_modelBlock;    // block 1 of the current tile
  ByteArray m_textureBlock;  // block 2 of the current tile
  uint8_t m_headerBytes[sizeof(DC3Header)] = {};
  DC3Header m_header{};
  int32_t m_currentArea = -1;
  int32_t m_tileKey = -1;  // column + row × columns of the loaded tile, -1 none
  DC3TileEntry m_tileEntry{};
  ModelFile m_file;
  int64_t m_fileSize = 0;
  ByteArray m_maps;  // MapModelEntry
  int32_t m_selectedMap = -1;
  ModelRefusal m_refusal;
};

}  // namespace relief3d
