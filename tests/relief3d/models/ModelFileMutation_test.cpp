// Model files are untrusted: a written file with random bytes changed must never let a view of
// the model database leave its block, nor hang or crash the reader (run under ASan in CI).
#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <string>

#include "platform/files/File.h"
#include "relief3d/models/CModelDatabase.h"
#include "tests/relief3d/ModelScenes.h"
#include "tests/support/program/TempFolder.h"

namespace relief3d {
namespace {

constexpr int kRounds = 600;
constexpr int kMaxObjectsWalked = 100000;

// Reads every byte a renderer would read of the loaded tile, checking each range lies in its
// block. Returns a sum so the reads are not optimised away.
uint32_t WalkTile(CModelDatabase& db, int column, int row) {
  uint16_t count = 0;
  const uint8_t* object = nullptr;
  if (!db.GetTileObjects(column, row, count, object)) return 0;
  const uint8_t* blockStart = object;
  const uint8_t* blockEnd = blockStart + db.ModelBlockBytes();
  auto inBlock = [&](const uint8_t* p, size_t bytes) {
    EXPECT_TRUE(p >= blockStart && p + bytes <= blockEnd);
  };
  uint32_t sum = 0;
  int walked = 0;
  for (; object; object = db.NextObject(object)) {
    if (++walked > kMaxObjectsWalked) {
      ADD_FAILURE() << "object chain does not end";
      return sum;
    }
    ObjectInfo info;
    if (!db.GetObjectInfo(object, info)) break;
    ModelBox box;
    db.GetObjectBox(object, box);
    for (const uint8_t* s = info.firstSection; s; s = db.NextSection(s)) {
      SectionInfo section;
      if (!db.GetSectionInfo(s, section)) break;
      db.GetSectionBox(s, box);
      const uint32_t n = section.vertexCount;
      struct Stream {
        const uint8_t* at;
        size_t bytes;
      };
      const Stream streams[] = {
          {db.GetIndices(s, info.flags), 2u * section.indexCount},
          {db.GetPositions(s, info.flags), 6u * n},
          {db.GetNormals(s, info.flags), 3u * n},
          {db.GetTexCoords(s, info.flags), 4u * n},
          {db.GetColors(s, info.flags), 4u * n},
      };
      for (const Stream& stream : streams) {
        if (!stream.at) continue;
        inBlock(stream.at, stream.bytes);
        for (size_t i = 0; i < stream.bytes; ++i) sum += stream.at[i];
      }
      TextureInfo texture;
      if (db.GetTexture(section.textureOffset, texture)) {
        const size_t bytes = size_t{texture.width} * texture.height * 2;
        for (size_t i = 0; i < bytes; ++i) sum += texture.pixels[i];
      }
    }
  }
  return sum;
}

TEST(ModelFileMutation, RandomlyChangedFilesAreReadOrRefusedSafely) {
  dc3writer::SceneSpec scene = relief3dtest::SmallScene(10.0, 50.0, 11.0, 51.0);
  scene.areas[0].tiles.push_back(relief3dtest::SmallTile(1, 0, false));
  std::string bytes;
  ASSERT_TRUE(dc3writer::WriteScene(scene, bytes, nullptr, nullptr));
  testsupport::TempFolder folder;
  const std::u16string path = folder.File(u"m.DC3");
  std::mt19937 random(12345);
  CModelDatabase db;
  int loaded = 0;
  uint32_t sum = 0;
  for (int round = 0; round < kRounds; ++round) {
    std::string mutated = bytes;
    const int changes = 1 + static_cast<int>(random() % 6);
    for (int c = 0; c < changes; ++c) {
      const size_t at = random() % mutated.size();
      static const char kEdges[] = {'\0', '\x01', '\x7F', '\x80', '\xFF'};
      mutated[at] = random() % 2 ? static_cast<char>(random()) : kEdges[random() % 5];
    }
    if (random() % 10 == 0) mutated.resize(random() % mutated.size());
    // A plain write: the atomic writer's sync would cost more than the reading under test.
    std::FILE* file = platform::OpenFile(path, "wb");
    ASSERT_NE(file, nullptr);
    ASSERT_EQ(std::fwrite(mutated.data(), 1, mutated.size(), file), mutated.size());
    std::fclose(file);
    if (!db.OpenModelFile(path.c_str())) continue;
    AreaHeader area;
    FileBounds bounds;
    db.GetFileBounds(bounds);
    if (!db.GetAreaHeader(0, area)) continue;
    // Only the tiles the scene has: a mutated count may announce millions.
    for (int row = 0; row < 2; ++row) {
      for (int column = 0; column < 3; ++column) {
        TileBox box;
        if (db.LoadTile(column, row, box)) {
          ++loaded;
          sum += WalkTile(db, column, row);
        }
        if (random() % 2) db.FreeTileBlocks();
      }
    }
  }
  EXPECT_GT(loaded, kRounds / 4);  // most changes leave most tiles readable
  RecordProperty("checksum", static_cast<int>(sum & 0x7FFFFFFF));
}

}  // namespace
}  // namespace relief3d
