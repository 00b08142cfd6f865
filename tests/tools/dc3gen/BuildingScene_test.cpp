#include "tools/dc3gen/BuildingScene.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "tests/support/program/TempFolder.h"
#include "tools/dc3gen/BoxScene.h"
#include "tools/dc3gen/CityScene.h"
#include "tools/dc3gen/ModelFileCheck.h"

namespace dc3gen {
namespace {

constexpr double kLatitude = 43.73;
constexpr double kLongitude = 7.42;

// A rectangle of widthM × depthM metres whose south-west corner is eastM, northM from the point.
BuildingFootprint Rectangle(double eastM, double northM, double widthM, double depthM,
                            double heightM = 12.0) {
  const double cosLat = std::cos(kLatitude * M_PI / 180.0);
  auto at = [&](double e, double n) {
    return GeoDegrees{kLatitude + n / kMetresPerDegree,
                      kLongitude + e / kMetresPerDegree / cosLat};
  };
  BuildingFootprint f;
  f.rings.push_back({at(eastM, northM), at(eastM + widthM, northM),
                     at(eastM + widthM, northM + depthM), at(eastM, northM + depthM)});
  f.heightM = heightM;
  return f;
}

TEST(BuildingScene, TheDemoCityIsTheSameFileEveryTimeAndChecksOk) {
  testsupport::TempFolder folder;
  const std::vector<BuildingFootprint> city = CityFootprints(mapgen::CityOptions{10, 1});
  ASSERT_FALSE(city.empty());
  BuildingSceneStats stats;
  std::string first, second, error;
  ASSERT_TRUE(dc3writer::WriteScene(BuildBuildingScene(city, kDefaultTileEdgeM, &stats), first,
                                    nullptr, &error)) << error;
  ASSERT_TRUE(dc3writer::WriteScene(
      BuildBuildingScene(CityFootprints(mapgen::CityOptions{10, 1}), kDefaultTileEdgeM, nullptr),
      second, nullptr, &error));
  EXPECT_EQ(first, second);
  EXPECT_EQ(stats.buildings, static_cast<int>(city.size()));
  EXPECT_EQ(stats.roofless + stats.skipped + stats.split, 0);

  const std::u16string path = folder.File(u"democity.DC3");
  ASSERT_TRUE(dc3writer::WriteSceneFile(BuildBuildingScene(city, kDefaultTileEdgeM, nullptr), path,
                                        nullptr, &error));
  const ModelFileReport report = CheckModelFile(path);
  EXPECT_TRUE(report.Ok()) << report.Text();
  int objects = 0, textures = 0;
  for (const TileCount& tile : report.tiles) {
    objects += tile.objects;
    textures = std::max(textures, tile.textures);
  }
  // Walls and a roof each, and a glass roof light on some.
  EXPECT_GT(objects, 2 * stats.buildings);
  EXPECT_LT(objects, 3 * stats.buildings);
  EXPECT_EQ(textures, 4);  // three facades and the glass
}

TEST(BuildingScene, ModelsLieInTheTileOfTheirCentroidWithWallsFacingOut) {
  // 1 200 m tiles: the second building's centroid lies in the next tile east.
  const std::vector<BuildingFootprint> footprints = {Rectangle(0, 0, 20, 10, 9.0),
                                                     Rectangle(1190, 0, 30, 10, 30.0)};
  BuildingSceneStats stats;
  const dc3writer::SceneSpec scene = BuildBuildingScene(footprints, 1200.0, &stats);
  ASSERT_EQ(scene.areas.size(), 1u);
  const dc3writer::AreaSpec& area = scene.areas[0];
  EXPECT_EQ(area.columns, 2);
  EXPECT_EQ(area.rows, 1);
  EXPECT_EQ(area.maxScale, MaxScaleFittingWindow(1200.0));
  // Square on the ground: width in map units = height ÷ cos of the latitude.
  EXPECT_NEAR(area.tileWidth * std::cos(kLatitude * M_PI / 180.0), area.tileHeight, 2.0);
  ASSERT_EQ(area.tiles.size(), 2u);
  const dc3writer::TileSpec& east = area.tiles[1];
  EXPECT_EQ(east.column, 1);
  ASSERT_EQ(east.objects.size(), 2u);  // walls and roof
  const dc3writer::SectionSpec& walls = east.objects[0].sections[0];
  const dc3writer::SectionSpec& roof = east.objects[1].sections[0];
  EXPECT_EQ(walls.texture, 2);  // 30 m: the office facade
  EXPECT_EQ(walls.indices.size(), 4u * 6u);
  // Relative to the tile's south-west corner: the building starts 10 m before it.
  const double unitsPerM = kModelUnitsPerTile / 1200.0;
  int16_t minX = INT16_MAX, maxHeight = 0;
  for (size_t v = 0; v < walls.VertexCount(); ++v) {
    minX = std::min(minX, walls.positions[v * 3]);
    maxHeight = std::max(maxHeight, walls.positions[v * 3 + 2]);
  }
  EXPECT_NEAR(minX, -10.0 * unitsPerM, 2.0);
  EXPECT_NEAR(maxHeight, 30.0 * unitsPerM, 1.0);
  // The south wall (first edge of a counter-clockwise outline) faces south.
  EXPECT_EQ(walls.normals[0], 0);
  EXPECT_EQ(walls.normals[1], -127);
  // A storey every 3 m: 30 m is ten texture repeats up the wall.
  EXPECT_EQ(walls.texCoords[1], 10 * 255);
  for (size_t v = 0; v < roof.VertexCount(); ++v) EXPECT_EQ(roof.normals[v * 3 + 2], 127);
}

TEST(BuildingScene, RoofColoursTexturesAndLightsFollowTheirRules) {
  BuildingFootprint lit = Rectangle(0, 0, 40, 40);
  lit.colour = SwapRedBlue(0x00336699);  // the map's 0x00BBGGRR
  lit.roofLight = true;
  const dc3writer::SceneSpec scene = BuildBuildingScene({lit}, kDefaultTileEdgeM, nullptr);
  const dc3writer::TileSpec& tile = scene.areas[0].tiles[0];
  ASSERT_EQ(tile.objects.size(), 3u);
  EXPECT_EQ(tile.objects[1].sections[0].material, 0xFF996633u);
  const dc3writer::SectionSpec& light = tile.objects[2].sections[0];
  ASSERT_GE(light.texture, 0);
  EXPECT_EQ(tile.textures[static_cast<size_t>(light.texture)].pixelType, 2);  // alpha
  for (const dc3writer::TextureSpec& t : tile.textures) {
    uint64_t green = 0;
    for (uint16_t p : t.pixels) {
      green += t.pixelType == 2 ? ((p >> 5 & 31) << 3 | (p >> 5 & 31) >> 2)
                                : ((p >> 5 & 63) << 2 | (p >> 5 & 63) >> 4);
    }
    EXPECT_EQ(t.averageColour >> 8 & 0xFF, green / t.pixels.size());
  }
}

TEST(BuildingScene, BadAndLargeOutlinesAreCountedNotWritten) {
  BuildingFootprint bowTie = Rectangle(0, 0, 20, 20);
  std::swap(bowTie.rings[0][1], bowTie.rings[0][2]);
  BuildingFootprint line = Rectangle(0, 0, 20, 20);
  line.rings[0].resize(2);
  // Wider than the model units of a tile can hold (±32 767 units, about 4.8 km at 1 200 m).
  const BuildingFootprint huge = Rectangle(0, 0, 12000, 50);
  // 2 000 corners: walls in three models.
  BuildingFootprint round;
  auto& ring = round.rings.emplace_back();
  for (int i = 0; i < 2000; ++i) {
    const double a = 2.0 * M_PI * i / 2000;
    ring.push_back({kLatitude + 100.0 * std::sin(a) / kMetresPerDegree,
                    kLongitude + 100.0 * std::cos(a) / kMetresPerDegree /
                                     std::cos(kLatitude * M_PI / 180.0)});
  }
  BuildingSceneStats stats;
  const dc3writer::SceneSpec scene =
      BuildBuildingScene({bowTie, line, huge, round}, kDefaultTileEdgeM, &stats);
  EXPECT_EQ(stats.buildings, 2);
  EXPECT_EQ(stats.roofless, 1);
  EXPECT_EQ(stats.skipped, 2);
  EXPECT_EQ(stats.split, 1);
  std::string bytes, error;
  EXPECT_TRUE(dc3writer::WriteScene(scene, bytes, nullptr, &error)) << error;
}

}  // namespace
}  // namespace dc3gen
