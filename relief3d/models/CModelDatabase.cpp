/*
 * Reads a tiled model file and hands out checked views into it. OpenModelFile reads the header and
 * the area table, and makes area 0 current. LoadTile reads one tile's table entry, its model block
 * (block 1) and its texture block (block 2). It then walks block 1 once, so the pointer getters
 * that follow only need to check a record's bounds again. Views stay valid until another tile is
 * loaded or FreeTileBlocks runs. Failures return 0 and leave their kind, place and the figures
 * found in m_refusal. SetMapNames and SelectModelFile choose which file is open from a list of map
 * names and a position.
 */
#include "relief3d/models/CModelDatabase.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <string>

#include "platform/Text.h"
#include "relief3d/models/ModelFileName.h"

namespace relief3d {

namespace {
// The growth step shared by the area table, both blocks and the map list.
constexpr uint32_t kGrowStep = 256;
constexpr uint32_t kNameGrowStep = 8;
// Room beyond the name's own characters in its buffer (the model file name needs 4 more).
constexpr uint32_t kNameSlack = 5;

// All four edges are inclusive, so a point on a map's border counts as inside it.
bool Contains(const MapModelEntry& map, double x, double y) {
  return map.minX <= x && x <= map.maxX && map.minY <= y && y <= map.maxY;
}

// A hostile header's tile extent must not overflow the box.
int32_t SaturatedSum(int32_t extent, int16_t relative) {
  // The sum is taken in 64 bits, then clamped. For example, an extent of INT32_MAX plus 10 gives
  // INT32_MAX.
  const int64_t sum = int64_t{extent} + relative;
  return static_cast<int32_t>(std::clamp<int64_t>(sum, INT32_MIN, INT32_MAX));
}

// Two bytes for each 16-bit index. Without the flag a section has no index stream, so its vertex
// streams start right after its header.
uint32_t IndexBytes(uint16_t flags, uint32_t indexCount) {
  return (flags & kFlagIndices) ? 2 * indexCount : 0;
}
}  // namespace

// The area table holds raw records of the file's area size, which are decoded on each read. The
// blocks are byte arrays. Map entries are constructed in place by SetMapNames.
CModelDatabase::CModelDatabase() {
  m_areas.Init(sizeof(DC3AreaRecord), kGrowStep);
  m_modelBlock.Init(1, kGrowStep);
  m_textureBlock.Init(1, kGrowStep);
  m_maps.Init(sizeof(MapModelEntry), kGrowStep);
}

// Map entries were built with placement new, so FreeMapList must run their destructors.
CModelDatabase::~CModelDatabase() {
  CloseFile();
  FreeMapList();
}

// Always returns 0, so a caller can write return Refuse(...). This overload leaves the found
// figures empty.
int CModelDatabase::Refuse(RefusalWhat what, int column, int row, int block, int object,
                           int section) {
  m_refusal = {what, column, row, block, object, section, {}};
  return 0;
}

int CModelDatabase::Refuse(ModelFound found, RefusalWhat what, int column, int row, int block,
                           int object, int section) {
  m_refusal = {what, column, row, block, object, section, found};
  return 0;
}

const MapModelEntry* CModelDatabase::Map(uint32_t index) const {
  return static_cast<const MapModelEntry*>(m_maps.Get(index));
}

// Decodes into the caller's record and returns its address. It returns null when no area is
// current or the table gives no record there.
const DC3AreaRecord* CModelDatabase::CurrentArea(DC3AreaRecord& record) const {
  if (m_currentArea < 0) return nullptr;
  const auto* bytes = static_cast<const uint8_t*>(m_areas.Get(static_cast<uint32_t>(m_currentArea)));
  if (!bytes) return nullptr;
  record = ReadDC3AreaRecord(bytes);
  return &record;
}

// --- the file -------------------------------------------------------------------------------

int CModelDatabase::OpenModelFile(const char16_t* modelFileName) {
  // Closing first means a failed open leaves no file open.
  CloseFile();
  // Another file's tile must never answer for this one's.
  m_tileKey = -1;
  if (!m_file.Open(modelFileName)) return Refuse(RefusalWhat::kFileUnreadable);
  m_fileSize = m_file.Size();
  // A negative size means the size could not be taken.
  if (m_fileSize < 0) {
    CloseFile();
    return Refuse(RefusalWhat::kFileUnreadable);
  }
  // The header is decoded from a local buffer. It is stored in m_headerBytes and m_header only
  // after the area table has been read, so any failure leaves the zeroed header that CloseFile
  // set.
  uint8_t header[sizeof(DC3Header)];
  if (!m_file.Read(header, sizeof header)) {
    const int64_t size = m_fileSize;
    CloseFile();
    return Refuse({size, static_cast<int64_t>(sizeof header)}, RefusalWhat::kShortHeader);
  }
  const DC3Header decoded = ReadDC3Header(header);
  // Computed in 64 bits, so a large area count cannot wrap. For example, 3 areas need the header
  // plus 3 records within the file.
  const uint64_t tableBytes = uint64_t{decoded.areaCount} * sizeof(DC3AreaRecord);
  if (sizeof(DC3Header) + tableBytes > static_cast<uint64_t>(m_fileSize)) {
    const int64_t size = m_fileSize;
    CloseFile();
    return Refuse({size, static_cast<int64_t>(sizeof(DC3Header) + tableBytes)},
                  RefusalWhat::kShortHeader);
  }
  m_areas.Clear();
  if (decoded.areaCount) {
    // The table is read straight into the array's storage, so records stay as file bytes.
    void* table = m_areas.Resize(decoded.areaCount, nullptr);
    if (!table) {
      CloseFile();
      return Refuse(RefusalWhat::kNoMemory);
    }
    if (!m_file.Read(table, static_cast<uint32_t>(tableBytes))) {
      m_areas.Clear();
      CloseFile();
      return Refuse(RefusalWhat::kShortHeader);
    }
  }
  std::memcpy(m_headerBytes, header, sizeof header);
  m_header = decoded;
  // Later tile calls read area 0 until something else changes m_currentArea.
  m_currentArea = 0;
  return 1;
}

// Leaves the area table, the blocks and m_tileKey as they are; OpenModelFile resets the tile key
// itself.
void CModelDatabase::CloseFile() {
  std::memset(m_headerBytes, 0, sizeof m_headerBytes);
  m_header = {};
  m_file.Close();
  m_fileSize = 0;
}

// The header's map units are converted to degrees. The call is refused when the file has no area.
int CModelDatabase::GetFileBounds(FileBounds& bounds) {
  if (!m_file.IsOpen()) return Refuse(RefusalWhat::kNoFile);
  if (m_areas.Length() == 0) return Refuse(RefusalWhat::kNoArea);
  bounds.fileValue = m_header.fileValue;
  bounds.minX = m_header.minX * kDegreesPerMapUnit;
  bounds.minY = m_header.minY * kDegreesPerMapUnit;
  bounds.maxX = m_header.maxX * kDegreesPerMapUnit;
  bounds.maxY = m_header.maxY * kDegreesPerMapUnit;
  return 1;
}

int CModelDatabase::GetAreaHeader(int area, AreaHeader& header) {
  if (!m_file.IsOpen()) return Refuse(RefusalWhat::kNoFile);
  if (area < 0) return Refuse(RefusalWhat::kNoArea);
  const auto* bytes = static_cast<const uint8_t*>(m_areas.Get(static_cast<uint32_t>(area)));
  if (!bytes) return Refuse(RefusalWhat::kNoArea);
  const DC3AreaRecord a = ReadDC3AreaRecord(bytes);
  header = {};
  header.minScale = a.minScale;
  header.maxScale = a.maxScale;
  // Each bound halved first: the sum of two halves cannot overflow.
  header.centreX = a.minX / 2 + a.maxX / 2;
  header.centreY = a.minY / 2 + a.maxY / 2;
  header.minX = a.minX;
  header.minY = a.minY;
  header.maxX = a.maxX;
  header.maxY = a.maxY;
  header.tileExtentX = m_header.tileExtentX;
  header.tileExtentY = m_header.tileExtentY;
  header.columns = a.columns;
  header.rows = a.rows;
  header.tileWidth = static_cast<uint32_t>(a.tileWidth);
  header.tileHeight = static_cast<uint32_t>(a.tileHeight);
  header.unitsPerDegree = kMapUnitsPerDegree;
  return 1;
}

// --- tiles ----------------------------------------------------------------------------------

bool CModelDatabase::ReadBlock(ByteArray& block, uint32_t offset, uint32_t size, int column,
                               int row, int blockNumber) {
  // Clearing first means every refusal leaves the block empty. The checks run in this order: size
  // cap, end of file, memory, then seek and read.
  block.Clear();
  if (size > kMaxBlockBytes) {
    Refuse({size, kMaxBlockBytes}, RefusalWhat::kBlockTooLarge, column, row, blockNumber);
    return false;
  }
  // The sum is taken in 64 bits, so an offset near the top of uint32 plus a size cannot wrap past
  // the file-size test.
  if (uint64_t{offset} + size > static_cast<uint64_t>(m_fileSize)) {
    Refuse({static_cast<int64_t>(uint64_t{offset} + size), m_fileSize},
           RefusalWhat::kBlockPastFile, column, row, blockNumber);
    return false;
  }
  void* bytes = block.Resize(size, nullptr);
  if (!bytes) {
    Refuse(RefusalWhat::kNoMemory, column, row, blockNumber);
    return false;
  }
  if (!m_file.Seek(offset) || !m_file.Read(bytes, size)) {
    block.Clear();
    Refuse(RefusalWhat::kShortRead, column, row, blockNumber);
    return false;
  }
  return true;
}

// One pass over block 1 that proves every view the renderer will take stays inside it: each
// header and stream lies in the block, each link moves forward past its own record (so the walk
// ends), counts are not negative and every index names a vertex of its own section.
bool CModelDatabase::WalkModelBlock(int column, int row) {
  const auto* base = static_cast<const uint8_t*>(m_modelBlock.Data());
  const uint64_t size = m_modelBlock.Length();
  auto refuse = [&](RefusalWhat what, int object, int section, ModelFound found = {}) {
    Refuse(found, what, column, row, 1, object, section);
    return false;
  };
  const auto blockSize = static_cast<int64_t>(size);
  auto past = [&](uint64_t end) { return ModelFound{static_cast<int64_t>(end), blockSize}; };
  uint64_t objectAt = 0;
  // The loop ends only through a return. Each link must land at or beyond the end of its record,
  // so the offsets strictly grow inside a finite block.
  for (int object = 0;; ++object) {
    if (objectAt + sizeof(ModelObject) > size) {
      return refuse(RefusalWhat::kRecordLeavesBlock, object, -1,
                    past(objectAt + sizeof(ModelObject)));
    }
    const ModelObject o = ReadModelObject(base + objectAt);
    if (o.link == 0) return refuse(RefusalWhat::kZeroLink, object, -1);
    if (o.vertexCount < 0 || o.indexCount < 0) {
      return refuse(RefusalWhat::kNegativeCount, object, -1, {o.vertexCount, o.indexCount});
    }
    const uint32_t vertexBytes = VertexStreamBytes(o.flags);
    uint64_t sectionAt = objectAt + sizeof(ModelObject);
    // Indices are relative to the object, not the section. If section 0 has 4 vertices and section
    // 1 has 3, section 0 accepts indices 0 to 3 and section 1 accepts 4 to 6.
    uint64_t firstVertex = 0;  // indices count from the object's first vertex
    for (int section = 0;; ++section) {
      if (sectionAt + sizeof(MeshSection) > size) {
        return refuse(RefusalWhat::kRecordLeavesBlock, object, section,
                      past(sectionAt + sizeof(MeshSection)));
      }
      const MeshSection s = ReadMeshSection(base + sectionAt);
      if (s.link == 0) return refuse(RefusalWhat::kZeroLink, object, section);
      const uint64_t streamsAt = sectionAt + sizeof(MeshSection);
      // The record ends after the header, the index stream and vertexBytes per vertex. For
      // example, 10 indices and 4 vertices of 12 bytes end 20 + 48 bytes past the section header.
      const uint64_t end =
          streamsAt + IndexBytes(o.flags, s.indexCount) + uint64_t{vertexBytes} * s.vertexCount;
      if (end > size) return refuse(RefusalWhat::kStreamLeavesBlock, object, section, past(end));
      if (o.flags & kFlagIndices) {
        const uint8_t* indices = base + streamsAt;
        for (uint32_t i = 0; i < s.indexCount; ++i) {
          const uint16_t index = LoadLE<uint16_t>(indices + 2 * i);
          if (index < firstVertex || index >= firstVertex + s.vertexCount) {
            return refuse(RefusalWhat::kIndexOutsideSection, object, section,
                          {index, static_cast<int64_t>(firstVertex + s.vertexCount)});
          }
        }
      }
      firstVertex += s.vertexCount;
      if (s.link & kLastSection) {
        if (o.link & kLastObject) return true;
        // An object's link is an offset from its own start. It must clear the streams of its last
        // section and leave room for a whole object header.
        const uint64_t next = objectAt + (o.link & kObjectLinkMask);
        if (next < end) {
          return refuse(RefusalWhat::kLinkInsideRecord, object, -1,
                        {static_cast<int64_t>(next), static_cast<int64_t>(end)});
        }
        if (next + sizeof(ModelObject) > size) {
          return refuse(RefusalWhat::kLinkLeavesBlock, object, -1, past(next));
        }
        objectAt = next;
        break;
      }
      // A section's link is an offset from the section's start, bound by the same two rules as the
      // object link.
      const uint64_t next = sectionAt + (s.link & kSectionLinkMask);
      if (next < end) {
        return refuse(RefusalWhat::kLinkInsideRecord, object, section,
                      {static_cast<int64_t>(next), static_cast<int64_t>(end)});
      }
      if (next + sizeof(MeshSection) > size) {
        return refuse(RefusalWhat::kLinkLeavesBlock, object, section, past(next));
      }
      sectionAt = next;
    }
  }
}

int CModelDatabase::LoadTile(int column, int row, TileBox& box) {
  // Reset so that a successful call leaves no refusal behind.
  m_refusal = {};
  if (!m_file.IsOpen()) return Refuse(RefusalWhat::kNoFile, column, row);
  DC3AreaRecord area;
  if (!CurrentArea(area)) return Refuse(RefusalWhat::kNoArea, column, row);
  if (column < 0 || row < 0) {
    m_tileKey = -1;
    return Refuse(RefusalWhat::kNegativeTile, column, row);
  }
  // Range first, so a column past the end never aliases another tile's key.
  if (column >= area.columns || row >= area.rows) {
    m_tileKey = -1;
    return Refuse({area.columns, area.rows}, RefusalWhat::kTileOutsideArea, column, row);
  }
  // Row-major key. With 10 columns, column 3 of row 2 gives 23. The range check above keeps each
  // tile's key distinct.
  const int64_t key = int64_t{column} + int64_t{row} * area.columns;
  if (key > INT32_MAX) {
    m_tileKey = -1;
    return Refuse(RefusalWhat::kTileOutsideArea, column, row);
  }
  if (key != m_tileKey) {
    // Reading a new entry ends the views into the old tile, whatever comes of it.
    m_tileKey = -1;
    m_modelBlock.Clear();
    m_textureBlock.Clear();
    // The entry sits key entries into the area's tile table. For key 23 that is tileTableOffset +
    // 23 × sizeof(DC3TileEntry).
    const uint64_t entryAt = uint64_t{area.tileTableOffset} + uint64_t(key) * sizeof(DC3TileEntry);
    if (entryAt + sizeof(DC3TileEntry) > static_cast<uint64_t>(m_fileSize)) {
      return Refuse({static_cast<int64_t>(entryAt + sizeof(DC3TileEntry)), m_fileSize},
                    RefusalWhat::kEntryPastFile, column, row);
    }
    uint8_t entryBytes[sizeof(DC3TileEntry)];
    if (!m_file.Seek(entryAt) || !m_file.Read(entryBytes, sizeof entryBytes)) {
      return Refuse(RefusalWhat::kShortRead, column, row);
    }
    const DC3TileEntry entry = ReadDC3TileEntry(entryBytes);
    if (entry.column != column || entry.row != row) {
      return Refuse({entry.column, entry.row}, RefusalWhat::kEntryNamesOtherTile, column, row);
    }
    // On this refusal and every later one, the blocks stay cleared and the key stays -1, so the
    // next call tries the read again.
    if (entry.objectCount == 0 && entry.secondCount == 0) {
      return Refuse(RefusalWhat::kEmptyTile, column, row);
    }
    if (entry.block1Size == 0) return Refuse(RefusalWhat::kEmptyModelBlock, column, row, 1);
    if (!ReadBlock(m_modelBlock, entry.block1Offset, entry.block1Size, column, row, 1)) return 0;
    // Block 2 of size 0: the tile has no textures (and serves none of the previous tile's).
    if (entry.block2Size != 0 &&
        !ReadBlock(m_textureBlock, entry.block2Offset, entry.block2Size, column, row, 2)) {
      m_modelBlock.Clear();
      return 0;
    }
    // The walk runs only after both reads succeed. A tile is cached by setting entry and key only
    // when everything passed.
    if (!WalkModelBlock(column, row)) {
      m_modelBlock.Clear();
      m_textureBlock.Clear();
      return 0;
    }
    m_tileEntry = entry;
    m_tileKey = static_cast<int32_t>(key);
  }
  box.minX = m_tileEntry.boxMinX;
  box.minNorth = m_tileEntry.boxMinNorth;
  box.minHeight = m_tileEntry.boxMinHeight;
  // The minimum corner comes straight from the entry. The maximum is the file's tile extent plus
  // the entry's signed offset.
  box.maxX = SaturatedSum(m_header.tileExtentX, m_tileEntry.boxMaxX);
  box.maxNorth = SaturatedSum(m_header.tileExtentY, m_tileEntry.boxMaxNorth);
  box.maxHeight = m_tileEntry.boxMaxHeight;
  return 1;
}

// Answers only for the tile the last successful LoadTile cached, checking the key and the entry's
// own column and row again. It records no refusal. firstObject is the start of block 1, where the
// walk began.
int CModelDatabase::GetTileObjects(int column, int row, uint16_t& objectCount,
                                   const uint8_t*& firstObject) {
  DC3AreaRecord area;
  if (!m_file.IsOpen() || m_tileKey < 0 || column < 0 || row < 0 || !CurrentArea(area)) return 0;
  if (int64_t{column} + int64_t{row} * area.columns != m_tileKey) return 0;
  if (m_tileEntry.column != column || m_tileEntry.row != row) return 0;
  if (m_tileEntry.objectCount == 0 && m_tileEntry.secondCount == 0) return 0;
  if (m_modelBlock.Length() == 0) return 0;
  objectCount = m_tileEntry.objectCount;
  firstObject = static_cast<const uint8_t*>(m_modelBlock.Data());
  return 1;
}

void CModelDatabase::FreeTileBlocks() {
  m_modelBlock.Clear();
  m_textureBlock.Clear();
  // The next LoadTile of the same tile reads it again instead of finding no blocks.
  m_tileKey = -1;
}

// --- views into block 1 ---------------------------------------------------------------------

bool CModelDatabase::InModelBlock(const uint8_t* p, size_t bytes) const {
  const auto* base = static_cast<const uint8_t*>(m_modelBlock.Data());
  if (!p || !base) return false;
  const auto at = reinterpret_cast<uintptr_t>(p);
  const auto start = reinterpret_cast<uintptr_t>(base);
  return at >= start && at - start + bytes <= m_modelBlock.Length();
}

int CModelDatabase::GetObjectInfo(const uint8_t* object, ObjectInfo& info) {
  if (!InModelBlock(object, sizeof(ModelObject))) return 0;
  const ModelObject o = ReadModelObject(object);
  if (o.link == 0) return 0;
  info.value5 = o.value5;
  info.flags = o.flags;
  info.vertexCount = o.vertexCount;
  info.indexCount = o.indexCount;
  info.value17 = o.value17;
  // A section header follows its object header directly.
  info.firstSection = object + sizeof(ModelObject);
  return 1;
}

int CModelDatabase::GetObjectBox(const uint8_t* object, ModelBox& box) {
  if (!InModelBlock(object, sizeof(ModelObject))) return 0;
  const ModelObject o = ReadModelObject(object);
  if (o.link == 0) return 0;
  box = o.box;
  return 1;
}

const uint8_t* CModelDatabase::NextObject(const uint8_t* object) {
  if (!InModelBlock(object, sizeof(ModelObject))) return nullptr;
  // The object link is the object's first four bytes; the section link is the section's first two.
  const uint32_t link = LoadLE<uint32_t>(object);
  if (link & kLastObject) return nullptr;
  const uint8_t* next = object + (link & kObjectLinkMask);
  return InModelBlock(next, sizeof(ModelObject)) ? next : nullptr;
}

int CModelDatabase::GetSectionInfo(const uint8_t* section, SectionInfo& info) {
  if (!InModelBlock(section, sizeof(MeshSection))) return 0;
  const MeshSection s = ReadMeshSection(section);
  info.vertexCount = s.vertexCount;
  info.textureValue = s.textureValue;
  info.textureByte16 = s.textureByte16;
  info.textureByte17 = s.textureByte17;
  info.indexCount = s.indexCount;
  info.textureOffset = s.textureOffset;
  info.value10 = s.value10;
  return 1;
}

int CModelDatabase::GetSectionBox(const uint8_t* section, ModelBox& box) {
  if (!InModelBlock(section, sizeof(MeshSection))) return 0;
  box = ReadMeshSection(section).box;
  return 1;
}

const uint8_t* CModelDatabase::NextSection(const uint8_t* section) {
  if (!InModelBlock(section, sizeof(MeshSection))) return nullptr;
  const uint16_t link = LoadLE<uint16_t>(section);
  if (link & kLastSection) return nullptr;
  const uint8_t* next = section + (link & kSectionLinkMask);
  return InModelBlock(next, sizeof(MeshSection)) ? next : nullptr;
}

// Layout after a section header: the index stream when flagged, then the vertex streams in the
// order positions, normals, texture coordinates, colours. after is the byte offset into the vertex
// streams.
const uint8_t* CModelDatabase::StreamAt(const uint8_t* section, uint16_t flags,
                                        uint32_t after) const {
  if (!InModelBlock(section, sizeof(MeshSection))) return nullptr;
  if (LoadLE<uint16_t>(section) == 0) return nullptr;
  const uint32_t indexCount = LoadLE<uint16_t>(section + offsetof(MeshSection, indexCount));
  return section + sizeof(MeshSection) + IndexBytes(flags, indexCount) + after;
}

const uint8_t* CModelDatabase::GetIndices(const uint8_t* section, uint16_t flags) {
  if (!(flags & kFlagIndices)) return nullptr;
  if (!InModelBlock(section, sizeof(MeshSection)) || LoadLE<uint16_t>(section) == 0) {
    return nullptr;
  }
  return section + sizeof(MeshSection);
}

const uint8_t* CModelDatabase::GetPositions(const uint8_t* section, uint16_t flags) {
  return StreamAt(section, flags, 0);
}

const uint8_t* CModelDatabase::GetNormals(const uint8_t* section, uint16_t flags) {
  if (!(flags & kFlagNormals) || !InModelBlock(section, sizeof(MeshSection))) return nullptr;
  const uint32_t n = LoadLE<uint16_t>(section + offsetof(MeshSection, vertexCount));
  // Normals start 6·n bytes into the vertex streams; with n = 4 that is 24.
  return StreamAt(section, flags, 6 * n);
}

const uint8_t* CModelDatabase::GetTexCoords(const uint8_t* section, uint16_t flags) {
  if (!(flags & kFlagTexCoords) || !InModelBlock(section, sizeof(MeshSection))) return nullptr;
  const uint32_t n = LoadLE<uint16_t>(section + offsetof(MeshSection, vertexCount));
  // Texture coordinates start after 6·n bytes, or 9·n when normals are present. With n = 4 and
  // normals that is 36.
  return StreamAt(section, flags, ((flags & kFlagNormals) ? 9 : 6) * n);
}

const uint8_t* CModelDatabase::GetColors(const uint8_t* section, uint16_t flags) {
  if (!(flags & kFlagColors) || !InModelBlock(section, sizeof(MeshSection))) return nullptr;
  const uint32_t n = LoadLE<uint16_t>(section + offsetof(MeshSection, vertexCount));
  // Colours also skip 4·n bytes of texture coordinates when those are present. With n = 4, normals
  // and texture coordinates, that is 36 + 16 = 52.
  const uint32_t before = ((flags & kFlagNormals) ? 9 : 6) * n + ((flags & kFlagTexCoords) ? 4 * n : 0);
  return StreamAt(section, flags, before);
}

// --- block 2 --------------------------------------------------------------------------------

int CModelDatabase::GetTexture(uint32_t offset, TextureInfo& texture) {
  const auto* base = static_cast<const uint8_t*>(m_textureBlock.Data());
  const uint64_t size = m_textureBlock.Length();
  auto refuse = [&](RefusalWhat what, ModelFound found) {
    return Refuse(found, what, m_tileEntry.column, m_tileEntry.row, 2);
  };
  if (!base || uint64_t{offset} + sizeof(TextureRecord) > size) {
    return refuse(RefusalWhat::kTextureLeavesBlock,
                  {static_cast<int64_t>(uint64_t{offset} + sizeof(TextureRecord)),
                   static_cast<int64_t>(size)});
  }
  const TextureRecord t = ReadTextureRecord(base + offset);
  uint32_t format = 0;
  if (t.pixelType == kPixelTypeA1R5G5B5) {
    format = kFormatA1R5G5B5;
  } else if (t.pixelType == kPixelTypeR5G6B5) {
    format = kFormatR5G6B5;
  } else {
    return refuse(RefusalWhat::kTextureType, {t.pixelType, -1});
  }
  // Computed in 64 bits. For example, 256 × 128 × 2 = 65536 bytes.
  const uint64_t pixelBytes = uint64_t{t.width} * t.height * 2;
  if (uint64_t{offset} + sizeof(TextureRecord) + pixelBytes > size) {
    return refuse(RefusalWhat::kTextureLeavesBlock,
                  {static_cast<int64_t>(uint64_t{offset} + sizeof(TextureRecord) + pixelBytes),
                   static_cast<int64_t>(size)});
  }
  texture.format = format;
  texture.width = t.width;
  texture.height = t.height;
  texture.value9 = t.value9;
  texture.value5 = t.value5;
  texture.pixels = base + offset + sizeof(TextureRecord);
  return 1;
}

// --- the map list and the selection ---------------------------------------------------------

void CModelDatabase::FreeMapList() {
  for (uint32_t i = 0; i < m_maps.Length(); ++i) {
    // The entries live in raw storage, so their destructors run here by hand before Clear.
    static_cast<MapModelEntry*>(m_maps.Get(i))->~MapModelEntry();
  }
  m_maps.Clear();
}

void CModelDatabase::SetMapNames(int count, const char16_t* const* names) {
  // A negative count, or names missing for a positive count, empties the list.
  if (count < 0 || (count > 0 && !names)) count = 0;
  // The same names in the same order keep the list as it is, with its stored bounds, tried flags
  // and selection.
  if (static_cast<uint32_t>(count) == m_maps.Length()) {
    bool same = true;
    for (int i = 0; i < count && same; ++i) {
      const auto* stored = static_cast<const char16_t*>(Map(i)->name.Data());
      same = stored && names[i] &&
             std::u16string_view(stored) == std::u16string_view(names[i]);
    }
    if (same) return;
  }
  ForgetSelection();
  FreeMapList();
  if (count == 0) return;
  auto* entries = static_cast<MapModelEntry*>(m_maps.Append(static_cast<uint32_t>(count), nullptr));
  if (!entries) return;
  for (int i = 0; i < count; ++i) {
    MapModelEntry* entry = new (&entries[i]) MapModelEntry();
    // The element size is set even for entries whose name is skipped, so those keep an empty name.
    entry->name.SetElementSize(sizeof(char16_t), kNameGrowStep);
    if (!names[i]) continue;
    // Bounded scan: a name this long is dropped whatever its length.
    size_t length = 0;
    while (length <= kMaxMapNameLength && names[i][length]) ++length;
    if (length > kMaxMapNameLength) continue;
    auto* buffer = static_cast<char16_t*>(
        entry->name.Append(static_cast<uint32_t>(length) + kNameSlack, nullptr));
    if (buffer) std::memcpy(buffer, names[i], length * sizeof(char16_t));
  }
}

// Keeps the open file while the selected map still contains the point, with changed left at 0.
// Otherwise it opens each map's model file in list order, stores its bounds and marks it tried.
// The first map containing the point is selected and its file stays open. When no map contains the
// point it returns 0 with no map selected.
int CModelDatabase::SelectModelFile(double longitude, double latitude, int& changed) {
  changed = 0;
  if (m_file.IsOpen() && m_selectedMap >= 0) {
    const MapModelEntry* selected = Map(static_cast<uint32_t>(m_selectedMap));
    if (selected && Contains(*selected, longitude, latitude)) return 1;
  }
  CloseFile();
  m_selectedMap = -1;
  for (uint32_t i = 0; i < m_maps.Length(); ++i) {
    auto* map = static_cast<MapModelEntry*>(m_maps.Get(i));
    std::u16string modelFileName;
    if (!ModelFileNameOf(static_cast<const char16_t*>(map->name.Data()), modelFileName)) continue;
    if (!OpenModelFile(modelFileName.c_str())) continue;
    // Bounds are taken from each file's header in degrees, overwriting any earlier values.
    map->minX = m_header.minX * kDegreesPerMapUnit;
    map->minY = m_header.minY * kDegreesPerMapUnit;
    map->maxX = m_header.maxX * kDegreesPerMapUnit;
    map->maxY = m_header.maxY * kDegreesPerMapUnit;
    map->tried = 1;
    if (Contains(*map, longitude, latitude)) {
      m_selectedMap = static_cast<int32_t>(i);
      changed = 1;
      return 1;
    }
  }
  return 0;
}

}  // namespace relief3d
