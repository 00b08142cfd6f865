/*
 * Serialises a SceneSpec into the little-endian bytes of a model file and records a FileLayout of
 * where each tile, object, section and texture landed. WriteScene first lays down the header, the
 * area records and every area's zero-filled tile table. Then, for each tile with objects, it
 * builds the texture block and, from the texture offsets that yields, the model block. It appends
 * both blocks to the file and fills the tile's table entry with their offsets, sizes, counts and
 * box. WriteSceneFile writes that buffer to a path, and BreakFile uses a TilePlace from the layout
 * to overwrite one field of an already written buffer with a chosen fault.
 */
#include "tools/dc3writer/ModelFileWriter.h"

#include <algorithm>
#include <climits>

#include "platform/files/File.h"

namespace dc3writer {

namespace {

// Record sizes and flags of the model format (DC3Format.h).
constexpr uint32_t kHeaderBytes = sizeof(relief3d::DC3Header);
constexpr uint32_t kAreaBytes = sizeof(relief3d::DC3AreaRecord);
constexpr uint32_t kEntryBytes = sizeof(relief3d::DC3TileEntry);
constexpr uint32_t kObjectHeaderBytes = sizeof(relief3d::ModelObject);
constexpr uint32_t kSectionHeaderBytes = sizeof(relief3d::MeshSection);
constexpr uint32_t kTextureHeaderBytes = sizeof(relief3d::TextureRecord);
constexpr uint16_t kNormals = relief3d::kFlagNormals;
constexpr uint16_t kTexCoords = relief3d::kFlagTexCoords;
constexpr uint16_t kColors = relief3d::kFlagColors;
constexpr uint16_t kIndices = relief3d::kFlagIndices;
constexpr uint16_t kExcluded = relief3d::kFlagExcluded;
using relief3d::kLastObject;
using relief3d::kLastSection;
using relief3d::kSectionLinkMask;

// Writes value at byte at as sizeof(T) bytes, lowest first, through its unsigned counterpart so a
// negative value keeps its two's-complement bits; e.g. int16_t -2 becomes 0xFE then 0xFF. The
// caller must already have sized bytes to hold at + sizeof(T).
template <typename T>
void Put(std::string& bytes, size_t at, T value) {
  using U = std::make_unsigned_t<T>;
  const U v = static_cast<U>(value);
  for (size_t i = 0; i < sizeof(T); ++i) bytes[at + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
}

// Grows the buffer by sizeof(T) and writes value there, so the streams appear in the order of the
// calls.
template <typename T>
void Append(std::string& bytes, T value) {
  const size_t at = bytes.size();
  bytes.resize(at + sizeof(T));
  Put(bytes, at, value);
}

// Model-unit box in position order (x, north, height).
struct Box {
  // Starts inverted (each min above its max) so the first point sets every bound, and Empty()
  // tells a box that has had no point.
  int minX = INT_MAX, minNorth = INT_MAX, minHeight = INT_MAX;
  int maxX = INT_MIN, maxNorth = INT_MIN, maxHeight = INT_MIN;
  bool Empty() const { return minX > maxX; }
  void Add(const std::vector<int16_t>& positions) {
    // Reads whole triples only, so one or two trailing values are ignored; i + 2 < size also keeps
    // a short vector from underflowing the bound.
    for (size_t i = 0; i + 2 < positions.size(); i += 3) {
      minX = std::min<int>(minX, positions[i]);
      maxX = std::max<int>(maxX, positions[i]);
      minNorth = std::min<int>(minNorth, positions[i + 1]);
      maxNorth = std::max<int>(maxNorth, positions[i + 1]);
      minHeight = std::min<int>(minHeight, positions[i + 2]);
      maxHeight = std::max<int>(maxHeight, positions[i + 2]);
    }
  }
  // An empty box adds nothing.
  void Add(const Box& b) {
    if (b.Empty()) return;
    minX = std::min(minX, b.minX);
    maxX = std::max(maxX, b.maxX);
    minNorth = std::min(minNorth, b.minNorth);
    maxNorth = std::max(maxNorth, b.maxNorth);
    minHeight = std::min(minHeight, b.minHeight);
    maxHeight = std::max(maxHeight, b.maxHeight);
  }
};

// Objects and sections store their box as x, height, north.
void PutModelBox(std::string& bytes, size_t at, const Box& b) {
  // An empty box is written as six zeros, since its INT_MAX/INT_MIN sentinels would not fit 16
  // bits; a non-empty box comes from int16_t positions, so the casts keep its bounds.
  Put<int16_t>(bytes, at, static_cast<int16_t>(b.Empty() ? 0 : b.minX));
  Put<int16_t>(bytes, at + 2, static_cast<int16_t>(b.Empty() ? 0 : b.minHeight));
  Put<int16_t>(bytes, at + 4, static_cast<int16_t>(b.Empty() ? 0 : b.minNorth));
  Put<int16_t>(bytes, at + 6, static_cast<int16_t>(b.Empty() ? 0 : b.maxX));
  Put<int16_t>(bytes, at + 8, static_cast<int16_t>(b.Empty() ? 0 : b.maxHeight));
  Put<int16_t>(bytes, at + 10, static_cast<int16_t>(b.Empty() ? 0 : b.maxNorth));
}

// One bit for each optional stream that has any values; positions are always written and have no
// flag. WriteModelBlock compares every section's flags with the first section's.
uint16_t StreamFlags(const SectionSpec& s) {
  uint16_t flags = 0;
  if (!s.normals.empty()) flags |= kNormals;
  if (!s.texCoords.empty()) flags |= kTexCoords;
  if (!s.colors.empty()) flags |= kColors;
  if (!s.indices.empty()) flags |= kIndices;
  return flags;
}

// Stores the reason only when the caller asked for one and returns false, so callers can write
// return Fail(...).
bool Fail(std::string* error, const std::string& reason) {
  if (error) *error = reason;
  return false;
}

// Block 1 of one tile; the places of its objects and sections go to `place`.
bool WriteModelBlock(const TileSpec& tile, const std::vector<uint32_t>& textureOffsets,
                     std::string& block, TilePlace& place, Box& tileBox, uint16_t& sectionCount,
                     std::string* error) {
  // Prefix of every error message for this tile, e.g. "tile 3,5 object 0 section 2: normals".
  const std::string where =
      "tile " + std::to_string(tile.column) + "," + std::to_string(tile.row);
  for (size_t o = 0; o < tile.objects.size(); ++o) {
    const ObjectSpec& object = tile.objects[o];
    const std::string at = where + " object " + std::to_string(o);
    if (object.sections.empty()) return Fail(error, at + ": no sections");
    // The kind is ORed into the same flag word as the stream bits.
    if (object.kind > 2) return Fail(error, at + ": primitive kind above 2");
    // The first section decides the object's streams; every later section must match them.
    const uint16_t streams = StreamFlags(object.sections[0]);
    uint16_t flags = static_cast<uint16_t>(object.kind | streams);
    if (object.excluded) flags |= kExcluded;

    // The object header is reserved now and filled after its sections, once its byte length,
    // counts and box are known; its offset is relative to the start of block 1.
    ObjectPlace objectPlace;
    const size_t objectAt = block.size();
    objectPlace.offset = static_cast<uint32_t>(objectAt);
    block.resize(objectAt + kObjectHeaderBytes);
    uint32_t vertices = 0;
    uint32_t indices = 0;
    Box objectBox;
    for (size_t s = 0; s < object.sections.size(); ++s) {
      const SectionSpec& section = object.sections[s];
      const std::string sat = at + " section " + std::to_string(s);
      // n counts whole triples, so a positions size not divisible by three fails the next check: 7
      // values give n = 2 and 7 != 6.
      const size_t n = section.VertexCount();
      if (section.positions.size() != 3 * n) return Fail(error, sat + ": positions not in threes");
      if (StreamFlags(section) != streams) return Fail(error, sat + ": streams differ from the first section's");
      if ((streams & kNormals) && section.normals.size() != 3 * n) return Fail(error, sat + ": normals");
      if ((streams & kTexCoords) && section.texCoords.size() != 2 * n) return Fail(error, sat + ": texture coordinates");
      if ((streams & kColors) && section.colors.size() != n) return Fail(error, sat + ": colours");
      // Vertex and index counts go into 16-bit header fields.
      if (n > 0xFFFF || section.indices.size() > 0xFFFF) return Fail(error, sat + ": count past 16 bits");
      // A negative texture means none and passes; the int cast keeps the comparison signed.
      if (section.texture >= static_cast<int>(textureOffsets.size())) {
        return Fail(error, sat + ": no such texture");
      }
      SectionPlace sectionPlace;
      const size_t sectionAt = block.size();
      sectionPlace.offset = static_cast<uint32_t>(sectionAt);
      // firstVertex is the vertex total of this object's earlier sections, which is where this
      // section's indices count from.
      sectionPlace.firstVertex = vertices;
      sectionPlace.vertexCount = static_cast<uint32_t>(n);
      sectionPlace.indexCount = static_cast<uint32_t>(section.indices.size());
      // The header is reserved first; the streams follow it in a fixed order: indices, positions,
      // normals, texture coordinates, colours.
      block.resize(sectionAt + kSectionHeaderBytes);
      for (uint16_t index : section.indices) Append<uint16_t>(block, index);
      for (int16_t p : section.positions) Append<int16_t>(block, p);
      if (streams & kNormals) {
        for (int8_t normal : section.normals) Append<int8_t>(block, normal);
      }
      if (streams & kTexCoords) {
        for (int16_t st : section.texCoords) Append<int16_t>(block, st);
      }
      if (streams & kColors) {
        for (uint32_t colour : section.colors) Append<uint32_t>(block, colour);
      }
      // The link is the section's whole size including its header; only a section followed by
      // another stores it, and the last stores kLastSection.
      const size_t sectionBytes = block.size() - sectionAt;
      const bool last = s + 1 == object.sections.size();
      if (!last && sectionBytes > kMaxLinkedSectionBytes) {
        return Fail(error, sat + ": a linked section of 32 768 bytes or more");
      }
      Put<uint16_t>(block, sectionAt, last ? kLastSection : static_cast<uint16_t>(sectionBytes));
      Put<uint16_t>(block, sectionAt + 2, static_cast<uint16_t>(n));
      Put<uint16_t>(block, sectionAt + 4, static_cast<uint16_t>(section.indices.size()));
      const bool textured = section.texture >= 0;
      // Texture offsets are relative to block 2, as WriteTextureBlock recorded them, so the
      // texture block must be built before this one.
      Put<uint32_t>(block, sectionAt + 6, textured ? textureOffsets[section.texture] : 0);
      Put<int16_t>(block, sectionAt + 10, textured ? static_cast<int16_t>(section.texture) : int16_t{-1});
      Put<uint32_t>(block, sectionAt + 12, section.material);
      Put<uint8_t>(block, sectionAt + 16, section.specular);
      Put<uint8_t>(block, sectionAt + 17, section.materialFlags);
      Box sectionBox;
      sectionBox.Add(section.positions);
      PutModelBox(block, sectionAt + 18, sectionBox);
      objectBox.Add(sectionBox);
      vertices += static_cast<uint32_t>(n);
      indices += static_cast<uint32_t>(section.indices.size());
      // Checked before the increment so the tile's 16-bit section count never wraps.
      if (sectionCount == 0xFFFF) return Fail(error, sat + ": over 65535 sections in a tile");
      ++sectionCount;
      objectPlace.sections.push_back(sectionPlace);
    }
    // The limits apply to the object's totals over all its sections.
    if (vertices > kMaxObjectVertices) return Fail(error, at + ": over 3999 vertices");
    if (indices > kMaxObjectIndices) return Fail(error, at + ": over 7499 indices");
    const bool last = o + 1 == tile.objects.size();
    const uint32_t objectBytes = static_cast<uint32_t>(block.size() - objectAt);
    // The object's link is its size from its header to the end of its last section; the last
    // object stores kLastObject instead.
    Put<uint32_t>(block, objectAt, last ? kLastObject : objectBytes);
    Put<uint8_t>(block, objectAt + 4, 0);
    Put<uint32_t>(block, objectAt + 5, object.value5);
    // The counts are stored as signed 32-bit values; the limits above keep them small.
    Put<int32_t>(block, objectAt + 9, static_cast<int32_t>(vertices));
    Put<int32_t>(block, objectAt + 13, static_cast<int32_t>(indices));
    Put<int16_t>(block, objectAt + 17, object.value17);
    Put<uint16_t>(block, objectAt + 19, flags);
    PutModelBox(block, objectAt + 21, objectBox);
    Put<uint32_t>(block, objectAt + 33, 0);
    tileBox.Add(objectBox);
    place.objects.push_back(std::move(objectPlace));
  }
  return true;
}

// Builds block 2 for one tile and appends each texture's offset in it to offsets, in texture
// order, so a section's texture index selects its offset. A record is its header followed by width
// × height 16-bit pixels; e.g. 4 × 2 pixels add 16 bytes after the header.
bool WriteTextureBlock(const TileSpec& tile, std::string& block, std::vector<uint32_t>& offsets,
                       std::string* error) {
  for (size_t t = 0; t < tile.textures.size(); ++t) {
    const TextureSpec& texture = tile.textures[t];
    // size_t{width} makes the product be taken in size_t, so 65535 × 65535 cannot overflow int.
    if (texture.pixels.size() != size_t{texture.width} * texture.height) {
      return Fail(error, "tile " + std::to_string(tile.column) + "," + std::to_string(tile.row) +
                             " texture " + std::to_string(t) + ": pixel count");
    }
    const size_t at = block.size();
    offsets.push_back(static_cast<uint32_t>(at));
    block.resize(at + kTextureHeaderBytes);
    Put<uint16_t>(block, at, texture.width);
    Put<uint16_t>(block, at + 2, texture.height);
    Put<uint8_t>(block, at + 4, texture.pixelType);
    Put<uint32_t>(block, at + 5, 0);
    Put<uint32_t>(block, at + 9, texture.averageColour);
    for (uint16_t pixel : texture.pixels) Append<uint16_t>(block, pixel);
  }
  return true;
}

}  // namespace

// Linear search over the written tiles; the pointer is into tiles and holds only while the layout
// is unchanged.
const TilePlace* FileLayout::Find(int area, int column, int row) const {
  for (const TilePlace& tile : tiles) {
    if (tile.area == area && tile.column == column && tile.row == row) return &tile;
  }
  return nullptr;
}

bool WriteScene(const SceneSpec& scene, std::string& bytes, FileLayout* layout,
                std::string* error) {
  // The area count goes into a single header byte.
  if (scene.areas.empty() || scene.areas.size() > 255) return Fail(error, "1 to 255 areas");
  // Places are gathered locally and moved out only on success, so a failing call leaves *layout as
  // it was.
  FileLayout places;
  // The header and area table start zeroed; any field not written stays zero.
  bytes.assign(kHeaderBytes + kAreaBytes * scene.areas.size(), '\0');
  const AreaSpec& first = scene.areas[0];
  Put<uint32_t>(bytes, 6, scene.fileValue);
  Put<int32_t>(bytes, 12, first.minX);
  Put<int32_t>(bytes, 16, first.minY);
  Put<int32_t>(bytes, 20, first.maxX);
  Put<int32_t>(bytes, 24, first.maxY);
  Put<int32_t>(bytes, 28, scene.tileExtentX);
  Put<int32_t>(bytes, 32, scene.tileExtentY);
  Put<uint8_t>(bytes, 71, static_cast<uint8_t>(scene.areas.size()));

  // Tile tables first, blocks after all of them.
  for (size_t a = 0; a < scene.areas.size(); ++a) {
    const AreaSpec& area = scene.areas[a];
    // Each area's table is appended right after the previous one; its file offset goes both into
    // the area record and into tileTableOffsets.
    const size_t tableAt = bytes.size();
    places.tileTableOffsets.push_back(static_cast<uint32_t>(tableAt));
    const size_t at = kHeaderBytes + kAreaBytes * a;
    Put<uint32_t>(bytes, at, area.minScale);
    Put<uint32_t>(bytes, at + 4, area.maxScale);
    Put<int32_t>(bytes, at + 8, area.minX);
    Put<int32_t>(bytes, at + 12, area.minY);
    Put<int32_t>(bytes, at + 16, area.maxX);
    Put<int32_t>(bytes, at + 20, area.maxY);
    Put<int32_t>(bytes, at + 24, area.tileWidth);
    Put<int32_t>(bytes, at + 28, area.tileHeight);
    Put<uint16_t>(bytes, at + 32, area.columns);
    Put<uint16_t>(bytes, at + 34, area.rows);
    Put<uint32_t>(bytes, at + 36, static_cast<uint32_t>(tableAt));
    // One entry per column and row, row after row; with 3 columns and 2 rows there are 6 entries,
    // and column 1 of row 1 is entry 1 + 1 × 3 = 4.
    bytes.resize(tableAt + size_t{kEntryBytes} * area.columns * area.rows, '\0');
    for (uint32_t r = 0; r < area.rows; ++r) {
      for (uint32_t c = 0; c < area.columns; ++c) {
        const size_t entryAt = tableAt + (c + size_t{r} * area.columns) * kEntryBytes;
        // Every entry carries its own column and row, even for a tile that stays empty.
        Put<uint16_t>(bytes, entryAt + 54, static_cast<uint16_t>(c));
        Put<uint16_t>(bytes, entryAt + 56, static_cast<uint16_t>(r));
      }
    }
  }
  // Blocks are appended only after all tables exist, so the table offsets taken above stay fixed.
  for (size_t a = 0; a < scene.areas.size(); ++a) {
    const AreaSpec& area = scene.areas[a];
    for (const TileSpec& tile : area.tiles) {
      if (tile.column >= area.columns || tile.row >= area.rows) {
        return Fail(error, "tile " + std::to_string(tile.column) + "," + std::to_string(tile.row) +
                               " outside its area");
      }
      // A tile without objects keeps its zeroed entry and gets no blocks and no TilePlace, so Find
      // returns null for it.
      if (tile.objects.empty()) continue;
      if (tile.objects.size() > 0xFFFF) return Fail(error, "over 65535 objects in a tile");
      TilePlace place;
      place.area = static_cast<int>(a);
      place.column = tile.column;
      place.row = tile.row;
      place.entryOffset = static_cast<uint32_t>(
          places.tileTableOffsets[a] + (tile.column + size_t{tile.row} * area.columns) * kEntryBytes);
      std::string textures;
      // Textures come first because the model block needs their offsets.
      if (!WriteTextureBlock(tile, textures, place.textureOffsets, error)) return false;
      std::string models;
      Box box;
      // Counts this tile's sections across all its objects, for the entry's 16-bit field.
      uint16_t sections = 0;
      if (!WriteModelBlock(tile, place.textureOffsets, models, place, box, sections, error)) {
        return false;
      }
      // Block 1 is appended directly before block 2; block 2's offset stays 0 when the tile has no
      // textures.
      place.block1Offset = static_cast<uint32_t>(bytes.size());
      place.block1Size = static_cast<uint32_t>(models.size());
      bytes += models;
      place.block2Offset = textures.empty() ? 0 : static_cast<uint32_t>(bytes.size());
      place.block2Size = static_cast<uint32_t>(textures.size());
      bytes += textures;
      // File offsets and sizes are stored in 32 bits.
      if (bytes.size() > 0xFFFFFFFFu) return Fail(error, "file past 4 GiB");

      const size_t e = place.entryOffset;
      Put<uint16_t>(bytes, e, static_cast<uint16_t>(tile.objects.size()));
      Put<uint32_t>(bytes, e + 2, place.block1Offset);
      Put<uint32_t>(bytes, e + 10, place.block1Size);
      Put<uint16_t>(bytes, e + 14, sections);
      Put<uint32_t>(bytes, e + 30, place.block2Offset);
      Put<uint32_t>(bytes, e + 38, place.block2Size);
      // The maximum x and north are stored relative to the tile extent.
      const int maxX = box.Empty() ? 0 : box.maxX - scene.tileExtentX;
      const int maxNorth = box.Empty() ? 0 : box.maxNorth - scene.tileExtentY;
      // E.g. maxX 9000 with the default extent 8192 stores 808; a value outside int16_t fails.
      if (maxX < INT16_MIN || maxX > INT16_MAX || maxNorth < INT16_MIN || maxNorth > INT16_MAX) {
        return Fail(error, "tile box does not fit beside the tile extent");
      }
      // The entry stores its box as x, north, height, unlike the object and section boxes.
      Put<int16_t>(bytes, e + 58, static_cast<int16_t>(box.Empty() ? 0 : box.minX));
      Put<int16_t>(bytes, e + 60, static_cast<int16_t>(box.Empty() ? 0 : box.minNorth));
      Put<int16_t>(bytes, e + 62, static_cast<int16_t>(box.Empty() ? 0 : box.minHeight));
      Put<int16_t>(bytes, e + 64, static_cast<int16_t>(maxX));
      Put<int16_t>(bytes, e + 66, static_cast<int16_t>(maxNorth));
      Put<int16_t>(bytes, e + 68, static_cast<int16_t>(box.Empty() ? 0 : box.maxHeight));
      places.tiles.push_back(std::move(place));
    }
  }
  // Only a whole scene reaches here, so the layout always matches the bytes.
  if (layout) *layout = std::move(places);
  return true;
}

// The whole buffer is built in memory first, so nothing is written for a scene that fails.
bool WriteSceneFile(const SceneSpec& scene, std::u16string_view path, FileLayout* layout,
                    std::string* error) {
  std::string bytes;
  if (!WriteScene(scene, bytes, layout, error)) return false;
  if (!platform::WriteFileAtomically(path, bytes)) return Fail(error, "cannot write the file");
  return true;
}

// object and section pick the target through place; absent ones leave the pointers null and the
// object and section faults return false. For the texture faults, object is the texture's index
// instead.
bool BreakFile(std::string& bytes, const TilePlace& place, Break fault, size_t object,
               size_t section) {
  const size_t e = place.entryOffset;
  const ObjectPlace* o = object < place.objects.size() ? &place.objects[object] : nullptr;
  const SectionPlace* s = o && section < o->sections.size() ? &o->sections[section] : nullptr;
  // Place offsets are relative to block 1, so the block's file offset is added.
  const size_t objectAt = o ? place.block1Offset + o->offset : 0;
  const size_t sectionAt = s ? place.block1Offset + s->offset : 0;
  switch (fault) {
    case Break::kZeroObjectLink:
      if (!o) return false;
      Put<uint32_t>(bytes, objectAt, 0);
      return true;
    case Break::kOverlongObjectLink:
      if (!o) return false;
      // The next object would start at the block's very end.
      Put<uint32_t>(bytes, objectAt, place.block1Size - o->offset);
      return true;
    case Break::kZeroSectionLink:
      if (!s) return false;
      Put<uint16_t>(bytes, sectionAt, 0);
      return true;
    case Break::kOverlongSectionLink: {
      if (!s) return false;
      // The section link is 16-bit, so a distance above kSectionLinkMask cannot be stored and the
      // fault is refused.
      const uint32_t link = place.block1Size - s->offset;
      if (link > kSectionLinkMask) return false;
      Put<uint16_t>(bytes, sectionAt, static_cast<uint16_t>(link));
      return true;
    }
    case Break::kEntryNamesOtherTile:
      // Writes a different column into the entry's column field.
      Put<uint16_t>(bytes, e + 54, static_cast<uint16_t>(place.column + 1));
      return true;
    case Break::kBothCountsZero:
      Put<uint16_t>(bytes, e, 0);
      Put<uint16_t>(bytes, e + 14, 0);
      return true;
    case Break::kEmptyModelBlock:
      Put<uint32_t>(bytes, e + 10, 0);
      return true;
    case Break::kModelBlockPastFile:
      // E.g. block 1 at 1000 in a 1500-byte file: size 501 makes the block end one byte past the
      // file.
      Put<uint32_t>(bytes, e + 10, static_cast<uint32_t>(bytes.size() - place.block1Offset + 1));
      return true;
    case Break::kTextureBlockPastFile:
      if (place.block2Size == 0) return false;
      Put<uint32_t>(bytes, e + 38, static_cast<uint32_t>(bytes.size() - place.block2Offset + 1));
      return true;
    case Break::kModelBlockSizeMax:
      Put<uint32_t>(bytes, e + 10, 0xFFFFFFFFu);
      return true;
    case Break::kTextureType1:
    case Break::kTextureType4:
      // object selects the texture; block 2's file offset plus the texture's offset plus 4 reaches
      // its pixel type byte.
      if (object >= place.textureOffsets.size()) return false;
      Put<uint8_t>(bytes, place.block2Offset + place.textureOffsets[object] + 4,
                   fault == Break::kTextureType1 ? 1 : 4);
      return true;
    case Break::kIndexOutsideSection:
      if (!s || s->indexCount == 0) return false;
      // The first index sits right after the section header; firstVertex + vertexCount is the
      // first vertex past this section.
      Put<uint16_t>(bytes, sectionAt + kSectionHeaderBytes,
                    static_cast<uint16_t>(s->firstVertex + s->vertexCount));
      return true;
    case Break::kNegativeVertexCount:
      if (!o) return false;
      // The vertex count field sits 9 bytes into the object header, as WriteModelBlock writes it.
      Put<int32_t>(bytes, objectAt + 9, -1);
      return true;
    case Break::kTruncated:
      // Cuts the buffer halfway into block 1, dropping everything after that point.
      bytes.resize(place.block1Offset + place.block1Size / 2);
      return true;
  }
  // Reached only for a value outside the enum's named cases.
  return false;
}

}  // namespace dc3writer
