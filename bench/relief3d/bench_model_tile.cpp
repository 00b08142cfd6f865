// The model database's LoadTile of a dense tile (read, checked walk of block 1) and the walk a
// tile builder makes over the loaded tile: every object, section and stream. Bytes per second
// are block-1 bytes.
#include <benchmark/benchmark.h>

#include <string>

#include "relief3d/models/CModelDatabase.h"
#include "tests/support/program/TempFolder.h"
#include "tools/dc3gen/BoxScene.h"

namespace {

// 3000 boxes round one point: about 330 boxes (660 objects) a tile.
class DenseModelFile {
 public:
  DenseModelFile() {
    dc3gen::BoxSceneOptions options;
    options.boxes = 3000;
    options.latitude = 43.73;
    options.longitude = 7.42;
    m_path = m_folder.File(u"dense.DC3");
    dc3writer::WriteSceneFile(dc3gen::BuildBoxScene(options), m_path, nullptr, nullptr);
  }
  const std::u16string& Path() const { return m_path; }

 private:
  testsupport::TempFolder m_folder;
  std::u16string m_path;
};

const DenseModelFile& File() {
  static DenseModelFile file;
  return file;
}

uint64_t WalkTile(relief3d::CModelDatabase& db) {
  uint16_t count = 0;
  const uint8_t* object = nullptr;
  uint64_t sum = 0;
  if (!db.GetTileObjects(1, 1, count, object)) return 0;
  for (; object; object = db.NextObject(object)) {
    relief3d::ObjectInfo info;
    relief3d::ModelBox box;
    if (!db.GetObjectInfo(object, info) || !db.GetObjectBox(object, box)) break;
    for (const uint8_t* s = info.firstSection; s; s = db.NextSection(s)) {
      relief3d::SectionInfo section;
      db.GetSectionInfo(s, section);
      db.GetSectionBox(s, box);
      const uint8_t* positions = db.GetPositions(s, info.flags);
      for (uint32_t v = 0; v < 6u * section.vertexCount; ++v) sum += positions[v];
      if (const uint8_t* normals = db.GetNormals(s, info.flags)) sum += normals[0];
      if (const uint8_t* uv = db.GetTexCoords(s, info.flags)) sum += uv[0];
      if (const uint8_t* indices = db.GetIndices(s, info.flags)) sum += indices[0];
      relief3d::TextureInfo texture;
      if (section.value10 != -1 && db.GetTexture(section.textureOffset, texture)) {
        sum += texture.width;
      }
    }
  }
  return sum;
}

void BM_LoadTile(benchmark::State& state) {
  relief3d::CModelDatabase db;
  db.OpenModelFile(File().Path().c_str());
  relief3d::TileBox box;
  for (auto _ : state) {
    db.FreeTileBlocks();  // so each round reads the tile again
    benchmark::DoNotOptimize(db.LoadTile(1, 1, box));
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * db.ModelBlockBytes());
}
BENCHMARK(BM_LoadTile);

void BM_WalkLoadedTile(benchmark::State& state) {
  relief3d::CModelDatabase db;
  db.OpenModelFile(File().Path().c_str());
  relief3d::TileBox box;
  db.LoadTile(1, 1, box);
  for (auto _ : state) benchmark::DoNotOptimize(WalkTile(db));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * db.ModelBlockBytes());
}
BENCHMARK(BM_WalkLoadedTile);

}  // namespace
