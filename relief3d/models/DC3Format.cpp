/*
 * Decodes the packed little-endian records of a .DC3 model file into their structs, one reader per
 * record type. Each reader zero-initialises the result and then loads each named field from its
 * offsetof position, so no struct is ever copied straight from the bytes. ModelObject and
 * MeshSection reuse ReadModelBox for their nested box. Callers must pass at least sizeof(record)
 * readable bytes; the readers do no bounds checks.
 */
#include "relief3d/models/DC3Format.h"

namespace relief3d {

// Each field is read at its own offset in the packed record; the bytes the library gives no
// meaning stay zero in the decoded record.
#define R3D_LOAD(field) r.field = LoadLE<decltype(r.field)>(p + offsetof(Record, field))

DC3Header ReadDC3Header(const uint8_t* p) {
  using Record = DC3Header;
  Record r{};
  // fileValue starts at byte 6, after six unused bytes; for example, bytes 01 02 00 00 there give
  // 0x0201 = 513.
  R3D_LOAD(fileValue);
  R3D_LOAD(minX);
  R3D_LOAD(minY);
  R3D_LOAD(maxX);
  R3D_LOAD(maxY);
  R3D_LOAD(tileExtentX);
  R3D_LOAD(tileExtentY);
  // areaCount is a single byte at offset 71, so a header can announce at most 255 area records.
  R3D_LOAD(areaCount);
  return r;
}

DC3AreaRecord ReadDC3AreaRecord(const uint8_t* p) {
  using Record = DC3AreaRecord;
  Record r{};
  R3D_LOAD(minScale);
  R3D_LOAD(maxScale);
  R3D_LOAD(minX);
  R3D_LOAD(minY);
  R3D_LOAD(maxX);
  R3D_LOAD(maxY);
  R3D_LOAD(tileWidth);
  R3D_LOAD(tileHeight);
  R3D_LOAD(columns);
  R3D_LOAD(rows);
  R3D_LOAD(tileTableOffset);
  return r;
}

DC3TileEntry ReadDC3TileEntry(const uint8_t* p) {
  using Record = DC3TileEntry;
  Record r{};
  R3D_LOAD(objectCount);
  R3D_LOAD(block1Offset);
  R3D_LOAD(block1Size);
  R3D_LOAD(secondCount);
  R3D_LOAD(block2Offset);
  R3D_LOAD(block2Size);
  R3D_LOAD(column);
  R3D_LOAD(row);
  R3D_LOAD(boxMinX);
  R3D_LOAD(boxMinNorth);
  R3D_LOAD(boxMinHeight);
  R3D_LOAD(boxMaxX);
  R3D_LOAD(boxMaxNorth);
  R3D_LOAD(boxMaxHeight);
  return r;
}

ModelBox ReadModelBox(const uint8_t* p) {
  using Record = ModelBox;
  Record r{};
  R3D_LOAD(minX);
  R3D_LOAD(minHeight);
  R3D_LOAD(minNorth);
  R3D_LOAD(maxX);
  R3D_LOAD(maxHeight);
  R3D_LOAD(maxNorth);
  return r;
}

ModelObject ReadModelObject(const uint8_t* p) {
  using Record = ModelObject;
  Record r{};
  R3D_LOAD(link);
  R3D_LOAD(value5);
  R3D_LOAD(vertexCount);
  R3D_LOAD(indexCount);
  R3D_LOAD(value17);
  R3D_LOAD(flags);
  // The nested box starts at byte 21 of the object record and is read with the same field-by-field
  // loads.
  r.box = ReadModelBox(p + offsetof(Record, box));
  return r;
}

MeshSection ReadMeshSection(const uint8_t* p) {
  using Record = MeshSection;
  Record r{};
  R3D_LOAD(link);
  R3D_LOAD(vertexCount);
  R3D_LOAD(indexCount);
  R3D_LOAD(textureOffset);
  R3D_LOAD(value10);
  R3D_LOAD(textureValue);
  // These one-byte fields are loaded as a single byte each, so byte order does not apply to them.
  R3D_LOAD(textureByte16);
  R3D_LOAD(textureByte17);
  // The section's box starts at byte 18 of the section record.
  r.box = ReadModelBox(p + offsetof(Record, box));
  return r;
}

TextureRecord ReadTextureRecord(const uint8_t* p) {
  using Record = TextureRecord;
  Record r{};
  R3D_LOAD(width);
  R3D_LOAD(height);
  R3D_LOAD(pixelType);
  R3D_LOAD(value5);
  R3D_LOAD(value9);
  return r;
}

#undef R3D_LOAD

}  // namespace relief3d
