// ".DC3" building-model files: opened by the model database, the first area's tiles loaded
// and every object, section and texture of each walked, as the renderer walks them.
#include "fuzz/FuzzInput.h"
#include "relief3d/models/CModelDatabase.h"

namespace {

// A file may announce any grid; the tiles walked per input are bounded so an input stays fast.
constexpr uint32_t kMostTilesWalked = 64;

// Every object and section of a loaded tile, and the textures textured sections name.
void WalkTile(relief3d::CModelDatabase& db, int column, int row) {
  uint16_t objectCount = 0;
  const uint8_t* object = nullptr;
  if (!db.GetTileObjects(column, row, objectCount, object)) return;
  for (; object != nullptr; object = db.NextObject(object)) {
    relief3d::ObjectInfo info;
    relief3d::ModelBox box;
    if (!db.GetObjectInfo(object, info) || !db.GetObjectBox(object, box)) break;
    for (const uint8_t* s = info.firstSection; s != nullptr; s = db.NextSection(s)) {
      relief3d::SectionInfo section;
      if (!db.GetSectionInfo(s, section) || !db.GetSectionBox(s, box)) break;
      if ((info.flags & relief3d::kFlagTexCoords) && section.value10 != -1) {
        relief3d::TextureInfo texture;
        db.GetTexture(section.textureOffset, texture);
      }
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::u16string path = fuzz::WriteScratchFile(u"city.DC3", data, size);
  relief3d::CModelDatabase db;
  relief3d::AreaHeader area{};
  if (!db.OpenModelFile(path.c_str()) || !db.GetAreaHeader(0, area)) return 0;
  relief3d::FileBounds bounds{};
  db.GetFileBounds(bounds);
  uint32_t walked = 0;
  for (uint32_t row = 0; row < area.rows && walked < kMostTilesWalked; ++row) {
    for (uint32_t column = 0; column < area.columns && walked < kMostTilesWalked; ++column) {
      ++walked;
      relief3d::TileBox box{};
      const int c = static_cast<int>(column);
      const int r = static_cast<int>(row);
      if (db.LoadTile(c, r, box)) WalkTile(db, c, r);
      db.FreeTileBlocks();
    }
  }
  return 0;
}
