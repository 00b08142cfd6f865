#include "relief3d/CTileGrid3D.h"

#include <gtest/gtest.h>

#include <set>
#include <utility>

#include "tests/relief3d/TileScene.h"

namespace relief3d {
namespace {

using relief3dtest::SmallScene;
using relief3dtest::TileScene;

constexpr double kMinLon = 10.0;
constexpr double kMinLat = 50.0;

// The centre of tile (column, row) of a 6 × 6 scene over one degree.
double Lon(int column) { return kMinLon + (column + 0.5) / 6.0; }
double Lat(int row) { return kMinLat + (row + 0.5) / 6.0; }
// Just inside the south-west corner of a tile, where its buildings stand.
double CornerLon(int column) { return kMinLon + column / 6.0 + 0.003; }
double CornerLat(int row) { return kMinLat + row / 6.0 + 0.003; }

std::set<std::pair<int, int>> Loaded(const std::vector<std::pair<int, int>>& loads) {
  return {loads.begin(), loads.end()};
}

TEST(CTileGrid3D, ShiftsReloadOnlyTheTilesThatEnterTheWindow) {
  TileScene s(SmallScene(kMinLon, kMinLat, 11.0, 51.0, 6, 6));
  ASSERT_EQ(s.grid.SelectArea(Lon(2), Lat(2), 2000.0), 1);
  EXPECT_EQ(s.counting.loads.size(), 9u);
  EXPECT_EQ(s.grid.CurrentColumn(), 2);
  EXPECT_EQ(s.grid.CurrentRow(), 2);
  EXPECT_TRUE(s.grid.HasData());
  EXPECT_EQ(s.grid.CurrentScale(), 2000u);

  CModelTile* kept = s.grid.Tile(1 * 3 + 1);  // the middle tile (2, 2)
  s.counting.loads.clear();
  ASSERT_EQ(s.grid.SelectArea(Lon(3), Lat(2), 2000.0), 1);  // one tile east
  EXPECT_EQ(Loaded(s.counting.loads), (std::set<std::pair<int, int>>{{4, 1}, {4, 2}, {4, 3}}));
  EXPECT_EQ(s.grid.Tile(1 * 3 + 0), kept);  // now west of the middle
  for (int i = 0; i < CTileGrid3D::kCells; ++i) {
    EXPECT_EQ(s.grid.Tile(i)->Column(), 3 + i % 3 - 1) << i;
    EXPECT_EQ(s.grid.Tile(i)->Row(), 2 + i / 3 - 1) << i;
  }

  s.counting.loads.clear();
  s.grid.ShiftGrid(0, 5);  // three tiles west
  EXPECT_EQ(s.counting.loads.size(), 9u);

  s.counting.loads.clear();
  Vec3 moved;
  s.grid.MoveGrid(6, {100.0f, 200.0f, 7.0f}, moved);  // east and south
  EXPECT_EQ(s.grid.CurrentColumn(), 1);
  EXPECT_EQ(s.grid.CurrentRow(), 4);
  EXPECT_EQ(s.counting.loads.size(), 5u);
  EXPECT_FLOAT_EQ(moved.x, 100.0f - 8192.0f);
  EXPECT_FLOAT_EQ(moved.y, 200.0f + 8192.0f);
  EXPECT_FLOAT_EQ(moved.z, 7.0f);
  s.counting.loads.clear();
  s.grid.MoveGrid(3, {1.0f, 2.0f, 3.0f}, moved);  // west and east at once: no move
  EXPECT_TRUE(s.counting.loads.empty());
  EXPECT_FLOAT_EQ(moved.x, 1.0f);
}

TEST(CTileGrid3D, NoFileMeansNoTileAndTheFallbackArea) {
  TileScene s(SmallScene(kMinLon, kMinLat, 11.0, 51.0, 6, 6));
  EXPECT_EQ(s.grid.SelectArea(40.0, 10.0, 2000.0), 0);
  EXPECT_EQ(s.grid.CurrentColumn(), CTileGrid3D::kNoTile);
  Vec3 moved{9.0f, 9.0f, 9.0f};
  s.grid.MoveGrid(2, {1.0f, 1.0f, 1.0f}, moved);  // nothing while there is no tile
  EXPECT_FLOAT_EQ(moved.x, 9.0f);
  s.grid.SetArea(40.0, 10.0, 2000.0);
  EXPECT_EQ(s.grid.CurrentColumn(), 0);
  EXPECT_EQ(s.grid.Area().minX, static_cast<int32_t>(40.0 * 1073741824.0 / 90.0));
  EXPECT_NEAR(s.grid.Area().unitsPerDegree, 11930464.711, 1e-3);
}

TEST(CTileGrid3D, OpaquePassDrawsVisibleTilesWithinTheScaleRange) {
  TileScene s(SmallScene(kMinLon, kMinLat, 11.0, 51.0, 6, 6));
  s.counting.failLoadsFrom = 3;  // the window's east column is refused
  ASSERT_EQ(s.Project(CornerLon(2), CornerLat(2), 2000.0, 0.0f, 60.0f), 1);
  for (int i = 0; i < CTileGrid3D::kCells; ++i) {
    if (s.grid.Tile(i)->Column() == 3) {
      EXPECT_FALSE(s.grid.Tile(i)->Loaded());
    }
  }
  auto* dev = s.Device();
  dev->BeginScene();
  s.grid.DrawOpaqueTiles(s.camera);
  const size_t drawn = dev->DrawLog().size();
  EXPECT_GT(drawn, 0u);
  for (const auto& entry : dev->DrawLog()) EXPECT_EQ(entry.alphaBlend, 0u);

  // No alpha texture format: no translucent pass at all.
  s.grid.DrawTranslucentTiles(s.camera);
  EXPECT_EQ(dev->DrawLog().size(), drawn);
  s.state.SetAlphaTextureFormat(device::kFormatA1R5G5B5);
  s.grid.DrawTranslucentTiles(s.camera);
  EXPECT_GT(dev->DrawLog().size(), drawn);
  EXPECT_EQ(dev->DrawLog().back().alphaBlend, 1u);

  // Outside the area's scale range nothing is drawn.
  ASSERT_EQ(s.Project(CornerLon(2), CornerLat(2), 50000.0, 0.0f, 60.0f), 1);
  const size_t before = dev->DrawLog().size();
  s.grid.DrawOpaqueTiles(s.camera);
  EXPECT_EQ(dev->DrawLog().size(), before);
  dev->EndScene();
}

TEST(CTileGrid3D, ZoomingOutPastTheScaleLimitLeavesNeitherWallsNorRoofs) {
  TileScene s(SmallScene(kMinLon, kMinLat, 11.0, 51.0, 6, 6));
  s.state.SetAlphaTextureFormat(device::kFormatA1R5G5B5);
  auto* dev = s.Device();
  struct Frame {
    const char* label;
    double scale;
    bool drawn;
  };
  // Same centre throughout, so the window keeps the tiles the first projection loaded and
  // their stored visibility.
  ASSERT_EQ(s.Project(CornerLon(2), CornerLat(2), 2000.0, 0.0f, 60.0f), 1);
  const Frame frames[] = {{"within", 2000.0, true},
                          {"past the limit", 50000.0, false},
                          {"back within", 19000.0, true},
                          {"just past", 20001.0, false}};
  for (const Frame& frame : frames) {
    s.counting.loads.clear();
    ASSERT_EQ(s.Project(CornerLon(2), CornerLat(2), frame.scale, 0.0f, 60.0f), 1) << frame.label;
    EXPECT_TRUE(s.counting.loads.empty()) << frame.label;
    dev->BeginScene();
    const size_t before = dev->DrawLog().size();
    s.grid.DrawOpaqueTiles(s.camera);
    const size_t opaque = dev->DrawLog().size();
    s.grid.DrawTranslucentTiles(s.camera);
    const size_t translucent = dev->DrawLog().size();
    dev->EndScene();
    EXPECT_EQ(opaque > before, frame.drawn) << frame.label;
    EXPECT_EQ(translucent > opaque, frame.drawn) << frame.label;
  }
}

TEST(CTileGrid3D, TilesBehindTheCameraAreHidden) {
  TileScene s(SmallScene(kMinLon, kMinLat, 11.0, 51.0, 6, 6));
  ASSERT_EQ(s.Project(CornerLon(2), CornerLat(2), 2000.0, 0.0f, 30.0f), 1);
  auto* dev = s.Device();
  dev->BeginScene();
  s.grid.DrawOpaqueTiles(s.camera);
  dev->EndScene();
  // Looking north from just south of the middle tile's buildings.
  EXPECT_NE(s.grid.Tile(4)->Visibility(), kBoxHidden);
  EXPECT_EQ(s.grid.Tile(0)->Visibility(), kBoxHidden);  // south-west, behind the eye
}

}  // namespace
}  // namespace relief3d
