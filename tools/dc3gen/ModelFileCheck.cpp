/*
 * Walks the tiles of area 0 in a model file, row after row, through the 3D library's model
 * database. For each tile it records one of three results: the library's refusal, the fact that
 * the tile is empty, or the counts of its objects, sections, vertices, triangles and distinct
 * textures. Every tile is loaded, counted and then has its blocks freed before the next one is
 * loaded. Ok, FirstRefusal and Text only read the collected report.
 */
#include "tools/dc3gen/ModelFileCheck.h"

#include <set>

#include "relief3d/models/CModelDatabase.h"

namespace dc3gen {

namespace {

// The count comes from indices when kFlagIndices is set, else from vertices. Kind 0 takes three a
// triangle, while kinds 1 and 2 give one triangle for each entry after the first two. For example,
// 10 entries give 3 triangles for kind 0 and 8 for kinds 1 and 2.
int Triangles(uint16_t flags, const relief3d::SectionInfo& section) {
  const int count = (flags & relief3d::kFlagIndices) ? section.indexCount : section.vertexCount;
  switch (flags & relief3d::kPrimitiveKindMask) {
    case 0: return count / 3;
    case 1:
    // The guard keeps a count of 0 or 1 from giving a negative total.
    case 2: return count >= 2 ? count - 2 : 0;
    default: return 0;
  }
}

// Runs only on a tile LoadTile has just accepted. If an object's or section's info cannot be read,
// the loop stops and keeps the counts gathered so far. A refused texture sets the refusal, names
// its object and section by zero-based position, and returns with textures left at 0.
void CountTile(relief3d::CModelDatabase& db, TileCount& tile) {
  uint16_t objectCount = 0;
  const uint8_t* object = nullptr;
  if (!db.GetTileObjects(tile.column, tile.row, objectCount, object)) {
    tile.refusal = "objects of a loaded tile unreachable";
    return;
  }
  std::set<uint32_t> textures;
  for (; object; object = db.NextObject(object)) {
    relief3d::ObjectInfo info;
    if (!db.GetObjectInfo(object, info)) break;
    ++tile.objects;
    for (const uint8_t* s = info.firstSection; s; s = db.NextSection(s)) {
      relief3d::SectionInfo section;
      if (!db.GetSectionInfo(s, section)) break;
      ++tile.sections;
      tile.vertices += section.vertexCount;
      tile.triangles += Triangles(info.flags, section);
      // Only sections of objects with texture coordinates, and whose value10 is not -1, name a
      // texture. Because the set admits each offset once, a texture shared by many sections is
      // fetched and counted once per tile.
      if ((info.flags & relief3d::kFlagTexCoords) && section.value10 != -1 &&
          textures.insert(section.textureOffset).second) {
        relief3d::TextureInfo texture;
        if (!db.GetTexture(section.textureOffset, texture)) {
          tile.refusal = relief3d::DescribeRefusal(db.LastRefusal()) + " object " +
                         std::to_string(tile.objects - 1) + " section " +
                         std::to_string(tile.sections - 1);
          return;
        }
      }
    }
  }
  tile.textures = static_cast<int>(textures.size());
}

}  // namespace

// Empty tiles do not make the report fail; only a file refusal or a tile refusal does.
bool ModelFileReport::Ok() const {
  if (!fileRefusal.empty()) return false;
  for (const TileCount& tile : tiles) {
    if (!tile.refusal.empty()) return false;
  }
  return true;
}

std::string ModelFileReport::FirstRefusal() const {
  if (!fileRefusal.empty()) return fileRefusal;
  for (const TileCount& t : tiles) {
    if (!t.refusal.empty()) {
      return "tile " + std::to_string(t.column) + "," + std::to_string(t.row) + ": " + t.refusal;
    }
  }
  return {};
}

std::string ModelFileReport::Text() const {
  std::string text;
  if (!fileRefusal.empty()) text += "file refused: " + fileRefusal + "\n";
  for (const TileCount& t : tiles) {
    text += "tile " + std::to_string(t.column) + "," + std::to_string(t.row) + ": ";
    if (!t.refusal.empty()) {
      text += "refused: " + t.refusal;
    } else if (t.empty) {
      text += "empty";
    } else {
      text += "objects " + std::to_string(t.objects) + ", sections " + std::to_string(t.sections) +
              ", vertices " + std::to_string(t.vertices) + ", triangles " +
              std::to_string(t.triangles) + ", textures " + std::to_string(t.textures);
    }
    text += "\n";
  }
  // The closing word matches Ok, which decides the exit status in main.
  text += Ok() ? "ok\n" : "refused\n";
  return text;
}

// If the file fails to open or area 0 has no header, the report holds only fileRefusal and no
// tiles.
ModelFileReport CheckModelFile(const std::u16string& path) {
  ModelFileReport report;
  relief3d::CModelDatabase db;
  relief3d::AreaHeader area;
  if (!db.OpenModelFile(path.c_str()) || !db.GetAreaHeader(0, area)) {
    report.fileRefusal = relief3d::DescribeRefusal(db.LastRefusal());
    return report;
  }
  for (uint32_t row = 0; row < area.rows; ++row) {
    for (uint32_t column = 0; column < area.columns; ++column) {
      TileCount tile;
      tile.column = static_cast<int>(column);
      tile.row = static_cast<int>(row);
      relief3d::TileBox box;
      bool tableEnds = false;
      // A failed load is classified by the library's last refusal. An empty tile is only marked as
      // empty, and any other refusal is kept as text for that tile.
      if (!db.LoadTile(tile.column, tile.row, box)) {
        const relief3d::RefusalWhat what = db.LastRefusal().what;
        if (what == relief3d::RefusalWhat::kEmptyTile) {
          tile.empty = true;
        } else {
          tile.refusal = relief3d::DescribeRefusal(db.LastRefusal());
        }
        // Entries lie row after row: every later one lies past the end as well. A grid the
        // file cannot hold (up to 65535 x 65535 announced) is reported once, not per tile.
        tableEnds = what == relief3d::RefusalWhat::kEntryPastFile;
      } else {
        CountTile(db, tile);
      }
      // Blocks are freed after every tile, loaded or not, so they do not pile up across the whole
      // grid.
      db.FreeTileBlocks();
      report.tiles.push_back(std::move(tile));
      // The tile is pushed before returning, so the past-the-file refusal still appears once in
      // the report.
      if (tableEnds) return report;
    }
  }
  return report;
}

}  // namespace dc3gen
