#include "relief3d/models/CModelTile.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cstring>
#include <vector>

#include "tests/relief3d/TileScene.h"

namespace relief3d {
namespace {

using relief3dtest::SmallTile;
using relief3dtest::TileScene;

// A one-tile area over [10, 11] × [50, 51] holding the given tile (0, 0).
dc3writer::SceneSpec OneTile(const dc3writer::TileSpec& tile) {
  dc3writer::SceneSpec scene = relief3dtest::SmallScene(10.0, 50.0, 11.0, 51.0, 1, 1);
  scene.areas[0].tiles = {tile};
  return scene;
}

dc3writer::ObjectSpec Triangles(int vertices, uint8_t kind = 0) {
  dc3writer::ObjectSpec o;
  o.kind = kind;
  dc3writer::SectionSpec s;
  for (int i = 0; i < vertices; ++i) {
    s.positions.insert(s.positions.end(), {static_cast<int16_t>(i % 100),
                                           static_cast<int16_t>(i % 50), static_cast<int16_t>(i % 7)});
  }
  o.sections = {s};
  return o;
}

CModelTile& MiddleTile(TileScene& s) {
  EXPECT_EQ(s.grid.SelectArea(10.5, 50.5, 2000.0), 1);
  return *s.grid.Tile(4);
}

TEST(CModelTile, BuildsModelsPartsAndTextures) {
  TileScene s(OneTile(SmallTile(0, 0)));
  CModelTile& tile = MiddleTile(s);
  ASSERT_TRUE(tile.Loaded());
  ASSERT_EQ(tile.Models().size(), 2u);
  // Without an alpha texture format the alpha-textured part cannot be made and is dropped.
  EXPECT_EQ(tile.Models()[0].drawCount, 1);
  EXPECT_EQ(tile.Models()[1].drawCount, 1);
  const DrawRecord& wall = tile.Draws()[0];
  EXPECT_EQ(wall.format, 3);
  EXPECT_EQ(wall.indexCount, 6);
  EXPECT_EQ(wall.primitiveCount, 2);
  EXPECT_EQ(wall.material.colour, 0xFF808080u);
  EXPECT_EQ(wall.material.specularTenths, 3);
  const DrawRecord& roof = tile.Draws()[1];
  EXPECT_EQ(roof.format, 0);
  EXPECT_EQ(roof.indexCount, 0);
  EXPECT_EQ(roof.primitiveCount, 2);  // a fan of four vertices
  EXPECT_EQ(tile.VertexTotal(), 8);
  EXPECT_EQ(tile.PrimitiveTotal(), 4);
  EXPECT_NEAR(roof.centre.y, 60.0f * 5.0f / 8192.0f, 1e-6f);  // heights scale by the north size
  EXPECT_NEAR(roof.halfSize.x, 50.0f * 5.0f / 8192.0f, 1e-6f);

  // With it, the second part is drawn, its indices moved by nothing (same model, same buffer).
  s.state.SetAlphaTextureFormat(device::kFormatA1R5G5B5);
  tile.Load(0, 0);
  ASSERT_EQ(tile.Models()[0].drawCount, 2);
  EXPECT_EQ(tile.Draws()[1].startVertex, 4);
  EXPECT_EQ(tile.Draws()[1].startIndex, 6);
  const uint8_t* indices = tile.IndexBuffer(0)->Data();
  uint16_t second[6];
  std::memcpy(second, indices + 12, sizeof second);
  EXPECT_EQ(second[0], 4);
  EXPECT_EQ(second[2], 6);
}

TEST(CModelTile, VertexLimitsSkipModelsAndDropParts) {
  // The writer keeps objects below 4000 vertices: the database reports the larger counts.
  dc3writer::TileSpec tile;
  tile.objects = {Triangles(3999), Triangles(3999), Triangles(3)};
  TileScene s(OneTile(tile));
  int objectsSeen = 0;
  s.counting.editSection = [](SectionInfo& info) {
    if (info.vertexCount == 3999) info.vertexCount = 4000;
  };
  // The first model claims 4001 vertices, the second a single part of 4000.
  bool first = true;
  s.counting.editObject = [&](ObjectInfo& info) {
    ++objectsSeen;
    if (info.vertexCount != 3999) return;
    info.vertexCount = first ? 4001 : 4000;
    first = false;
  };
  CModelTile& t = MiddleTile(s);
  ASSERT_TRUE(t.Loaded());
  EXPECT_EQ(objectsSeen, 3);
  ASSERT_EQ(t.Models().size(), 2u);       // the 4001-vertex model is skipped
  EXPECT_EQ(t.Models()[0].drawCount, 0);  // its only part cannot fit below 3999 used
  EXPECT_EQ(t.Models()[1].drawCount, 1);
  EXPECT_EQ(t.Draws()[0].primitiveCount, 1);
}

TEST(CModelTile, FullBuffersOpenNewOnes) {
  dc3writer::TileSpec tile;
  tile.objects = {Triangles(2001), Triangles(1998), Triangles(3)};
  TileScene s(OneTile(tile));
  CModelTile& t = MiddleTile(s);
  ASSERT_EQ(t.Draws().size(), 3u);
  EXPECT_EQ(t.VertexBufferCount(0), 2u);  // 2001 + 1998 = 3999 fits; 3 more do not
  EXPECT_EQ(t.Draws()[1].vertexBuffer, 0);
  EXPECT_EQ(t.Draws()[2].vertexBuffer, 1);
  EXPECT_EQ(t.Draws()[2].startVertex, 0);
}

TEST(CModelTile, IndexBaseFollowsEachModelsOwnBuffer) {
  auto indexed = [](int16_t x, bool colours) {
    dc3writer::ObjectSpec o;
    dc3writer::SectionSpec sec;
    sec.positions = {x, 0, 0, static_cast<int16_t>(x + 10), 0, 0, x, 10, 0};
    if (colours) sec.colors = {0xFF0000FF, 0xFF00FF00, 0xFFFF0000};
    sec.indices = {0, 1, 2};
    o.sections = {sec};
    return o;
  };
  dc3writer::TileSpec tile;
  tile.objects = {indexed(0, false), indexed(20, false), indexed(40, true), indexed(60, false)};
  TileScene s(OneTile(tile));
  CModelTile& t = MiddleTile(s);
  ASSERT_EQ(t.Draws().size(), 4u);
  EXPECT_EQ(t.Draws()[2].format, 1);
  EXPECT_EQ(t.Draws()[3].startVertex, 6);  // after the two earlier plain models
  uint16_t last[3];
  std::memcpy(last, t.IndexBuffer(0)->Data() + t.Draws()[3].startIndex * 2, sizeof last);
  EXPECT_EQ(last[0], 6);
  EXPECT_EQ(last[2], 8);
}

class SizeAndFade : public ::testing::Test {
 protected:
  SizeAndFade() : s(OneTile(SmallTile(0, 0))), tile(MiddleTile(s)) {
    s.Device()->BeginScene();
  }
  ~SizeAndFade() override { s.Device()->EndScene(); }

  // Puts the eye straight north of the roof part at distance d and draws the tile.
  uint8_t FlagsAt(float d) {
    const DrawRecord& roof = tile.Draws()[1];
    const Vec3 offset{-2.5f, 0.0f, -2.5f};
    Frustum3& f = s.camera.Frustum();
    f.points[0] = {roof.centre.x + offset.x, roof.centre.y, roof.centre.z + offset.z + d};
    tile.DrawOpaque(s.camera, offset, false);
    return tile.Draws()[1].frameFlags;
  }

  float MaxHalf() const {
    const Vec3& h = tile.Draws()[1].halfSize;
    return std::max({h.x, h.y, h.z});
  }

  TileScene s;
  CModelTile& tile;
};

TEST_F(SizeAndFade, TinyAndSmallPartsByTheirSizeToDistance) {
  // The roof is the only part drawn without indices.
  auto roofDraws = [&] {
    int n = 0;
    for (const auto& e : s.Device()->DrawLog()) n += e.indexed ? 0 : 1;
    return n;
  };
  EXPECT_EQ(FlagsAt(MaxHalf() / 0.0019f), kDrawTiny);
  EXPECT_EQ(roofDraws(), 0);
  EXPECT_EQ(FlagsAt(MaxHalf() / 0.0021f), kDrawSmall);
  EXPECT_EQ(roofDraws(), 1);
  EXPECT_EQ(FlagsAt(MaxHalf() / 0.5f), 0);
}

TEST_F(SizeAndFade, FadingOnlyWithAFadeStart) {
  EXPECT_EQ(FlagsAt(1.0f), 0);  // FLT_MAX: never fading
  s.grid.SetFade(0.5f, 2.0f, 0x00FFFFFF);
  EXPECT_EQ(FlagsAt(1.0f), kDrawFading);
  EXPECT_EQ(FlagsAt(0.2f), 0);
}

TEST(CModelTile, BudgetRefusalSkipsTheRestOfTheModel) {
  TileScene s(OneTile(SmallTile(0, 0)));
  s.state.SetAlphaTextureFormat(device::kFormatA1R5G5B5);
  CModelTile& t = MiddleTile(s);
  ASSERT_EQ(t.Models()[0].drawCount, 2);
  s.state.SetPrimitiveBudget(1);
  s.Device()->BeginScene();
  Frustum3& f = s.camera.Frustum();
  f.points[0] = {0.0f, 1.0f, -1.0f};
  t.DrawOpaque(s.camera, {-2.5f, 0.0f, -2.5f}, false);
  s.Device()->EndScene();
  // The walls' first indexed part exceeds the budget: its second part is not tried; the roof
  // draws without indices.
  ASSERT_EQ(s.Device()->DrawLog().size(), 1u);
  EXPECT_FALSE(s.Device()->DrawLog()[0].indexed);
}

}  // namespace
}  // namespace relief3d
