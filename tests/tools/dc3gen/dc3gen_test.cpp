#include <gtest/gtest.h>

#include <string>

#include "platform/files/File.h"
#include "tests/support/program/TempFolder.h"
#include "tools/dc3gen/BoxScene.h"
#include "tools/dc3gen/ModelFileCheck.h"

namespace dc3gen {
namespace {

TEST(Dc3gen, ThreeThousandBoxesCheckOk) {
  testsupport::TempFolder folder;
  const std::u16string path = folder.File(u"boxes.DC3");
  BoxSceneOptions options;
  options.boxes = 3000;
  options.latitude = 43.73;
  options.longitude = 7.42;
  std::string error;
  dc3writer::FileLayout layout;
  ASSERT_TRUE(dc3writer::WriteSceneFile(BuildBoxScene(options), path, &layout, &error)) << error;
  const ModelFileReport report = CheckModelFile(path);
  ASSERT_TRUE(report.Ok()) << report.Text();
  ASSERT_EQ(report.tiles.size(), 9u);
  int objects = 0, sections = 0, triangles = 0, vertices = 0;
  for (const TileCount& tile : report.tiles) {
    EXPECT_FALSE(tile.empty);
    EXPECT_GE(tile.textures, 1);
    EXPECT_LE(tile.textures, 4);
    objects += tile.objects;
    sections += tile.sections;
    triangles += tile.triangles;
    vertices += tile.vertices;
  }
  // Each box: walls of four indexed quads, a roof of two triangles.
  EXPECT_EQ(objects, 6000);
  EXPECT_EQ(sections, 6000);
  EXPECT_EQ(triangles, 3000 * 10);
  EXPECT_EQ(vertices, 3000 * (16 + 6));
  const std::string text = report.Text();
  EXPECT_EQ(text.substr(text.size() - 3), "ok\n");
  EXPECT_NE(text.find("tile 1,1: objects "), std::string::npos);
}

TEST(Dc3gen, TheWindowIsSquareOnTheGroundAroundThePoint) {
  BoxSceneOptions options;
  options.boxes = 1;
  options.latitude = 60.0;
  options.longitude = 30.0;
  const dc3writer::SceneSpec scene = BuildBoxScene(options);
  ASSERT_EQ(scene.areas.size(), 1u);
  const dc3writer::AreaSpec& area = scene.areas[0];
  EXPECT_EQ(area.columns, 3);
  EXPECT_EQ(area.rows, 3);
  // cos 60° = 1/2: a tile is twice as wide in map units as it is high.
  EXPECT_NEAR(area.tileWidth, 2.0 * area.tileHeight, 2.0);
  const double unitsPerDegree = 4294967296.0 / 360.0;
  EXPECT_NEAR((area.minX + area.maxX) / 2.0 / unitsPerDegree, 30.0, 1e-6);
  EXPECT_NEAR((area.minY + area.maxY) / 2.0 / unitsPerDegree, 60.0, 1e-6);
  EXPECT_EQ(scene.tileExtentX, 8192);
  // 200 m tiles: a footprint of half extent up to 300 m fits the window.
  EXPECT_EQ(area.maxScale, MaxScaleFittingWindow(200.0));
  EXPECT_NEAR(area.maxScale, 300.0, 1.0);
}

TEST(Dc3gen, CheckNamesTheRefusalAndItsPlace) {
  testsupport::TempFolder folder;
  BoxSceneOptions options;
  options.boxes = 40;
  std::string bytes;
  dc3writer::FileLayout layout;
  ASSERT_TRUE(dc3writer::WriteScene(BuildBoxScene(options), bytes, &layout, nullptr));
  ASSERT_FALSE(layout.tiles.empty());
  const dc3writer::TilePlace& tile = layout.tiles[0];
  ASSERT_TRUE(dc3writer::BreakFile(bytes, tile, dc3writer::Break::kZeroSectionLink, 1, 0));
  const std::u16string path = folder.File(u"broken.DC3");
  ASSERT_TRUE(platform::WriteFileAtomically(path, bytes));
  const ModelFileReport report = CheckModelFile(path);
  EXPECT_FALSE(report.Ok());
  const std::string where = "tile " + std::to_string(tile.column) + "," +
                            std::to_string(tile.row);
  EXPECT_NE(report.Text().find(where + ": refused: zero link at " + where +
                               " block 1 object 1 section 0"),
            std::string::npos)
      << report.Text();
  EXPECT_EQ(report.Text().substr(report.Text().size() - 8), "refused\n");
  // The line the tool writes to standard error names the tile of the first refusal.
  EXPECT_EQ(report.FirstRefusal(),
            where + ": zero link at " + where + " block 1 object 1 section 0");

  const ModelFileReport missing = CheckModelFile(folder.File(u"none.DC3"));
  EXPECT_FALSE(missing.Ok());
  EXPECT_NE(missing.Text().find("file refused: model file cannot be opened"), std::string::npos);
}

TEST(Dc3gen, CheckStopsAtTheFirstTileEntryPastTheFile) {
  testsupport::TempFolder folder;
  BoxSceneOptions options;
  options.boxes = 4;
  std::string bytes;
  ASSERT_TRUE(dc3writer::WriteScene(BuildBoxScene(options), bytes, nullptr, nullptr));
  // The first area record follows the 72-byte header; its columns and rows are at 32 and 34.
  constexpr size_t kGridAt = 72 + 32;
  for (const size_t at : {kGridAt, kGridAt + 2}) {
    bytes[at] = '\xff';
    bytes[at + 1] = '\xff';
  }
  const std::u16string path = folder.File(u"huge-grid.DC3");
  ASSERT_TRUE(platform::WriteFileAtomically(path, bytes));
  // A grid of 65535 x 65535 tiles in a file of a few kilobytes: the first entry past the file
  // ends the check, instead of one refusal per announced tile.
  const ModelFileReport report = CheckModelFile(path);
  EXPECT_FALSE(report.Ok());
  ASSERT_FALSE(report.tiles.empty());
  EXPECT_LT(report.tiles.size(), bytes.size() / 70 + 1);
  EXPECT_NE(report.tiles.back().refusal.find("past"), std::string::npos) << report.Text();
  // With the offset it ends at against the file's size.
  EXPECT_NE(report.tiles.back().refusal.find(", the file has " + std::to_string(bytes.size())),
            std::string::npos)
      << report.Text();
}

}  // namespace
}  // namespace dc3gen
