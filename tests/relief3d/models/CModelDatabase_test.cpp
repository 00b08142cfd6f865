/*
 * Checks CModelDatabase, which keeps a list of map names, selects the first listed model file
 * whose bounds hold a longitude and latitude, and opens it. It loads one tile at a time, whose
 * objects, sections, vertex arrays and textures are then read through accessors. Test files come
 * from dc3writer's SmallScene, some with a fault put in by BreakFile or with bytes patched. Every
 * failure is checked for the ModelRefusal it records and, where listed, the text of
 * DescribeRefusal. The tests call SetMapNames, then SelectModelFile (or OpenModelFile directly),
 * then LoadTile, then the accessors, which answer only for the tile currently loaded.
 */
#include "relief3d/models/CModelDatabase.h"

#include <gtest/gtest.h>

#include <map>

#include <string>
#include <vector>

#include "platform/files/File.h"
#include "relief3d/Heap.h"
#include "tests/relief3d/ModelScenes.h"
#include "tests/support/program/TempFolder.h"

namespace relief3d {
namespace {

using dc3writer::Break;
using relief3dtest::SmallScene;

// The database is declared after the folder, so it is destroyed first.
class ModelDatabaseTest : public ::testing::Test {
 protected:
  // Writes the scene as the model file of map `name` ("<name>.DC3" beside "<name>.dcm") and
  // returns the map's name.
  std::u16string WriteMap(const std::u16string& name, const dc3writer::SceneSpec& scene,
                          dc3writer::FileLayout* layout = nullptr) {
    std::string error;
    EXPECT_TRUE(dc3writer::WriteSceneFile(scene, m_folder.File(name + u".DC3"), layout, &error))
        << error;
    // The model file is written as .DC3, but the database is given the .dcm name beside it and
    // must find the model file itself.
    return m_folder.File(name + u".dcm");
  }

  void SetMaps(const std::vector<std::u16string>& names) {
    std::vector<const char16_t*> pointers;
    // The pointers borrow from names and are valid only during the call; the database keeps its
    // own copies of the names.
    for (const auto& n : names) pointers.push_back(n.c_str());
    m_db.SetMapNames(static_cast<int>(pointers.size()), pointers.data());
  }

  int Select(double lon, double lat, int& changed) {
    return m_db.SelectModelFile(lon, lat, changed);
  }

  testsupport::TempFolder m_folder;
  CModelDatabase m_db;
};

TEST_F(ModelDatabaseTest, SelectionTakesTheFirstListedFileHoldingThePoint) {
  const std::u16string a = WriteMap(u"a", SmallScene(10.0, 50.0, 11.0, 51.0));
  const std::u16string b = WriteMap(u"b", SmallScene(10.5, 50.5, 12.0, 52.0));
  // A listed file that does not exist, put first so that selection has to pass over it.
  const std::u16string missing = m_folder.File(u"none.dcm");
  SetMaps({missing, a, b});
  struct Case {
    const char* label;
    double lon, lat;
    int result;
    int selected;
  };
  const Case cases[] = {
      {"only in b", 11.5, 51.5, 1, 2},
      {"in both: the earlier wins", 10.7, 50.7, 1, 1},
      {"in neither", 20.0, 20.0, 0, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    // Forgetting the selection makes every successful case a change, so changed equals the result.
    m_db.ForgetSelection();
    int changed = -1;
    EXPECT_EQ(Select(c.lon, c.lat, changed), c.result);
    EXPECT_EQ(m_db.SelectedMap(), c.selected);
    EXPECT_EQ(changed, c.result);
  }
  // Entry 1 was opened; entry 0, whose file does not exist, keeps tried at 0.
  EXPECT_EQ(m_db.Map(1)->tried, 1);
  EXPECT_EQ(m_db.Map(0)->tried, 0);
}

TEST_F(ModelDatabaseTest, APointOnTheFileBoundsSelectsIt) {
  const std::u16string a = WriteMap(u"a", SmallScene(10.0, 50.0, 11.0, 51.0));
  SetMaps({a});
  int changed = 0;
  ASSERT_EQ(Select(10.5, 50.5, changed), 1);
  const MapModelEntry* map = m_db.Map(0);
  // The maximum corner counts as inside. The same map stays selected, so changed is 0.
  EXPECT_EQ(Select(map->maxX, map->maxY, changed), 1);
  EXPECT_EQ(changed, 0);
  EXPECT_EQ(Select(map->minX, map->minY, changed), 1);
  m_db.ForgetSelection();
  // After forgetting the selection, the same map counts as a change again.
  EXPECT_EQ(Select(map->maxX, map->maxY, changed), 1);
  EXPECT_EQ(changed, 1);
}

TEST_F(ModelDatabaseTest, ReselectionAfterClosingReportsAChange) {
  const std::u16string a = WriteMap(u"a", SmallScene(10.0, 50.0, 11.0, 51.0));
  SetMaps({a});
  int changed = 0;
  ASSERT_EQ(Select(10.5, 50.5, changed), 1);
  EXPECT_EQ(changed, 1);
  EXPECT_EQ(Select(10.6, 50.6, changed), 1);
  EXPECT_EQ(changed, 0);
  m_db.CloseFile();  // as a power resume does
  EXPECT_FALSE(m_db.IsFileOpen());
  // Reopening the same map after a close still reports a change.
  EXPECT_EQ(Select(10.6, 50.6, changed), 1);
  EXPECT_EQ(changed, 1);
  EXPECT_EQ(m_db.SelectedMap(), 0);
}

TEST_F(ModelDatabaseTest, MapNamesChangeOnlyWhenTheListDoes) {
  const std::u16string a = WriteMap(u"a", SmallScene(10.0, 50.0, 11.0, 51.0));
  SetMaps({a});
  int changed = 0;
  ASSERT_EQ(Select(10.5, 50.5, changed), 1);
  // An identical list keeps both the selection and the open file.
  SetMaps({a});
  EXPECT_EQ(m_db.SelectedMap(), 0);
  EXPECT_TRUE(m_db.IsFileOpen());
  std::u16string upper = a;
  upper.back() = u'M';
  // Changing only the case of the last letter makes the list differ, which drops the selection.
  SetMaps({upper});
  EXPECT_EQ(m_db.SelectedMap(), -1);
  EXPECT_TRUE(m_db.IsFileOpen());  // the open file is left to the next selection

  // The folder path is padded with n's to exactly 254 characters; tooLong adds one more.
  const std::u16string longest = m_folder.File(u"") + std::u16string(254 - m_folder.Path().size(), u'n');
  const std::u16string tooLong = longest + u"n";
  ASSERT_EQ(longest.size(), 254u);
  SetMaps({longest, tooLong});
  ASSERT_EQ(m_db.MapCount(), 2u);
  EXPECT_NE(m_db.Map(0)->name.Data(), nullptr);
  // The longest name is stored, 5 units longer than given. The name past it still gets an entry,
  // but with no name.
  EXPECT_EQ(m_db.Map(0)->name.Length(), 254u + 5u);
  EXPECT_EQ(m_db.Map(1)->name.Data(), nullptr);
  // An entry without a name never compares equal, so the same list is a change again.
  SetMaps({longest, tooLong});
  EXPECT_EQ(m_db.Map(1)->name.Data(), nullptr);
}

TEST_F(ModelDatabaseTest, AreaHeaderAndFileBoundsComeFromTheFile) {
  FileBounds bounds;
  AreaHeader header;
  // With no file open, both queries fail, and the bounds query reports kNoFile.
  EXPECT_EQ(m_db.GetFileBounds(bounds), 0);
  EXPECT_EQ(m_db.LastRefusal().what, RefusalWhat::kNoFile);
  EXPECT_EQ(m_db.GetAreaHeader(0, header), 0);
  // The bounds run −1..1 by −2..2, so (0, 0) is inside.
  dc3writer::SceneSpec scene = SmallScene(-1.0, -2.0, 1.0, 2.0);
  const std::u16string a = WriteMap(u"a", scene);
  SetMaps({a});
  int changed = 0;
  ASSERT_EQ(Select(0.0, 0.0, changed), 1);
  ASSERT_EQ(m_db.GetFileBounds(bounds), 1);
  EXPECT_EQ(bounds.fileValue, 0x01020304u);
  EXPECT_NEAR(bounds.minX, -1.0, 1e-7);
  EXPECT_NEAR(bounds.maxY, 2.0, 1e-7);
  ASSERT_EQ(m_db.GetAreaHeader(0, header), 1);
  const dc3writer::AreaSpec& area = scene.areas[0];
  EXPECT_EQ(header.minScale, 100u);
  EXPECT_EQ(header.maxScale, 20000u);
  // The expected centre halves each bound before adding.
  EXPECT_EQ(header.centreX, area.minX / 2 + area.maxX / 2);
  EXPECT_EQ(header.centreY, area.minY / 2 + area.maxY / 2);
  EXPECT_EQ(header.minX, area.minX);
  EXPECT_EQ(header.maxY, area.maxY);
  EXPECT_EQ(header.tileExtentX, 8192);
  // The area has 3 columns and 2 rows; the refusal tests below rely on these limits.
  EXPECT_EQ(header.columns, 3u);
  EXPECT_EQ(header.rows, 2u);
  EXPECT_EQ(header.tileWidth, static_cast<uint32_t>(area.tileWidth));
  EXPECT_EQ(header.unitsPerDegree, 11930464.711111112);
  // Only area 0 exists, so both index 1 and index −1 fail.
  EXPECT_EQ(m_db.GetAreaHeader(1, header), 0);
  EXPECT_EQ(m_db.GetAreaHeader(-1, header), 0);
}

// A loaded tile read back through every view.
TEST_F(ModelDatabaseTest, LoadedTileReadsBackThroughTheViews) {
  dc3writer::FileLayout layout;
  const std::u16string a = WriteMap(u"a", SmallScene(10.0, 50.0, 11.0, 51.0), &layout);
  SetMaps({a});
  int changed = 0;
  ASSERT_EQ(Select(10.5, 50.5, changed), 1);
  TileBox box;
  ASSERT_EQ(m_db.LoadTile(1, 1, box), 1) << DescribeRefusal(m_db.LastRefusal());
  EXPECT_EQ(box.minX, 0);
  EXPECT_EQ(box.minNorth, 0);
  EXPECT_EQ(box.minHeight, 0);
  EXPECT_EQ(box.maxX, 300);
  EXPECT_EQ(box.maxNorth, 300);
  EXPECT_EQ(box.maxHeight, 60);

  uint16_t count = 0;
  const uint8_t* object = nullptr;
  // Tile (0, 0) is not the loaded one, so it is refused.
  EXPECT_EQ(m_db.GetTileObjects(0, 0, count, object), 0);
  ASSERT_EQ(m_db.GetTileObjects(1, 1, count, object), 1);
  EXPECT_EQ(count, 2);
  ObjectInfo info;
  // object points into the loaded tile's bytes, and the accessors read through such pointers.
  ASSERT_EQ(m_db.GetObjectInfo(object, info), 1);
  EXPECT_EQ(info.value5, 77u);
  EXPECT_EQ(info.value17, -5);
  EXPECT_EQ(info.flags, kFlagNormals | kFlagTexCoords | kFlagIndices);
  EXPECT_EQ(info.vertexCount, 8);
  EXPECT_EQ(info.indexCount, 12);
  ModelBox objectBox;
  ASSERT_EQ(m_db.GetObjectBox(object, objectBox), 1);
  EXPECT_EQ(objectBox.minX, 10);
  EXPECT_EQ(objectBox.maxX, 300);
  EXPECT_EQ(objectBox.minNorth, 20);
  EXPECT_EQ(objectBox.maxHeight, 50);

  const uint8_t* section = info.firstSection;
  SectionInfo s;
  ASSERT_EQ(m_db.GetSectionInfo(section, s), 1);
  EXPECT_EQ(s.vertexCount, 4);
  EXPECT_EQ(s.indexCount, 6);
  EXPECT_EQ(s.value10, 0);
  EXPECT_EQ(s.textureValue, 0xFF808080u);
  EXPECT_EQ(s.textureByte16, 3);
  EXPECT_EQ(s.textureByte17, 1);
  // Each array is found by the flags passed in, not by the object's own. With kFlagNormals alone
  // there are no indices, and colours are absent because their flag is not set.
  const uint8_t* indices = m_db.GetIndices(section, info.flags);
  const uint8_t* positions = m_db.GetPositions(section, info.flags);
  const uint8_t* normals = m_db.GetNormals(section, info.flags);
  const uint8_t* uv = m_db.GetTexCoords(section, info.flags);
  ASSERT_TRUE(indices && positions && normals && uv);
  EXPECT_EQ(m_db.GetColors(section, info.flags), nullptr);
  EXPECT_EQ(m_db.GetIndices(section, kFlagNormals), nullptr);
  // Indices are little-endian 16-bit values, so index 5 sits at byte 10.
  EXPECT_EQ(LoadLE<uint16_t>(indices + 2 * 5), 3);
  // Positions are 16-bit triples, 6 bytes per vertex.
  EXPECT_EQ(LoadLE<int16_t>(positions + 6), 110);  // second vertex x
  // Normals follow the positions directly: 4 vertices × 6 bytes = 24 bytes.
  EXPECT_EQ(normals, positions + 6 * 4);
  // Normal components are signed bytes.
  EXPECT_EQ(static_cast<int8_t>(normals[1]), -127);
  // Texture coordinates are 16-bit pairs, 4 bytes per vertex. Byte 2 holds vertex 0's second value
  // and byte 10 holds vertex 2's.
  EXPECT_EQ(LoadLE<int16_t>(uv + 4 * 2 + 2), 0);
  EXPECT_EQ(LoadLE<int16_t>(uv + 2), 255);

  // The object has two sections; NextSection returns null after the last one.
  const uint8_t* second = m_db.NextSection(section);
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(m_db.NextSection(second), nullptr);
  ModelBox sectionBox;
  ASSERT_EQ(m_db.GetSectionBox(second, sectionBox), 1);
  EXPECT_EQ(sectionBox.minX, 200);
  EXPECT_EQ(sectionBox.minNorth, 300);
  ASSERT_EQ(m_db.GetSectionInfo(second, s), 1);
  TextureInfo texture;
  ASSERT_EQ(m_db.GetTexture(s.textureOffset, texture), 1);
  EXPECT_EQ(texture.format, kFormatA1R5G5B5);
  EXPECT_EQ(texture.width, 2);
  EXPECT_EQ(texture.value9, 0x00405060u);
  EXPECT_EQ(texture.value5, 0u);
  EXPECT_EQ(LoadLE<uint16_t>(texture.pixels + 6), 0x4444);
  // Offset 0 in block 2 is the first texture, which has another format.
  ASSERT_EQ(m_db.GetTexture(0, texture), 1);
  EXPECT_EQ(texture.format, kFormatR5G6B5);

  const uint8_t* fan = m_db.NextObject(object);
  ASSERT_NE(fan, nullptr);
  EXPECT_EQ(m_db.NextObject(fan), nullptr);
  ASSERT_EQ(m_db.GetObjectInfo(fan, info), 1);
  EXPECT_EQ(info.flags, 1);
  // Byte 6·3 + 4 is the third coordinate of vertex 3.
  EXPECT_EQ(LoadLE<int16_t>(m_db.GetPositions(info.firstSection, info.flags) + 6 * 3 + 4), 60);
}

TEST_F(ModelDatabaseTest, ATileLoadsAgainAfterItsBlocksAreFreed) {
  const std::u16string a = WriteMap(u"a", SmallScene(10.0, 50.0, 11.0, 51.0));
  SetMaps({a});
  int changed = 0;
  ASSERT_EQ(Select(10.5, 50.5, changed), 1);
  TileBox box;
  ASSERT_EQ(m_db.LoadTile(2, 0, box), 1);
  ASSERT_EQ(m_db.LoadTile(2, 0, box), 1);  // same key: nothing read again
  m_db.FreeTileBlocks();
  // −1 marks that no tile is loaded.
  EXPECT_EQ(m_db.TileKey(), -1);
  uint16_t count = 0;
  const uint8_t* object = nullptr;
  // After freeing, the accessors refuse until the tile is loaded again.
  EXPECT_EQ(m_db.GetTileObjects(2, 0, count, object), 0);
  ASSERT_EQ(m_db.LoadTile(2, 0, box), 1);
  EXPECT_EQ(m_db.GetTileObjects(2, 0, count, object), 1);
  EXPECT_EQ(count, 2);
}

TEST_F(ModelDatabaseTest, OpeningAnotherFileForgetsTheLoadedTile) {
  const std::u16string a = WriteMap(u"a", SmallScene(10.0, 50.0, 11.0, 51.0));
  const std::u16string b = WriteMap(u"b", SmallScene(20.0, 50.0, 21.0, 51.0));
  SetMaps({a, b});
  int changed = 0;
  ASSERT_EQ(Select(10.5, 50.5, changed), 1);
  TileBox box;
  ASSERT_EQ(m_db.LoadTile(0, 0, box), 1);
  ASSERT_EQ(Select(20.5, 50.5, changed), 1);
  // Selecting another file drops the loaded tile.
  EXPECT_EQ(m_db.TileKey(), -1);
  uint16_t count = 0;
  const uint8_t* object = nullptr;
  EXPECT_EQ(m_db.GetTileObjects(0, 0, count, object), 0);
  // Loading (0, 0) afresh works in the new file.
  EXPECT_EQ(m_db.LoadTile(0, 0, box), 1);
}

TEST_F(ModelDatabaseTest, TilesThatMustNotLoad) {
  TileBox box;
  // Before any file is open, the load is refused with kNoFile.
  EXPECT_EQ(m_db.LoadTile(0, 0, box), 0);
  EXPECT_EQ(m_db.LastRefusal().what, RefusalWhat::kNoFile);
  const std::u16string a = WriteMap(u"a", SmallScene(10.0, 50.0, 11.0, 51.0));
  SetMaps({a});
  int changed = 0;
  ASSERT_EQ(Select(10.5, 50.5, changed), 1);
  struct Case {
    const char* label;
    int column, row;
    RefusalWhat what;
  };
  // In SmallScene, tile (1, 0) has both counts 0, and column 3 and row 2 lie past the 3 × 2 area.
  const Case cases[] = {
      {"negative column", -1, 0, RefusalWhat::kNegativeTile},
      {"negative row", 0, -1, RefusalWhat::kNegativeTile},
      {"column past the area", 3, 0, RefusalWhat::kTileOutsideArea},
      {"row past the area", 0, 2, RefusalWhat::kTileOutsideArea},
      {"both counts 0", 1, 0, RefusalWhat::kEmptyTile},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    // Loading a good tile first shows that each refusal also unloads it.
    ASSERT_EQ(m_db.LoadTile(0, 0, box), 1);
    EXPECT_EQ(m_db.LoadTile(c.column, c.row, box), 0);
    EXPECT_EQ(m_db.LastRefusal().what, c.what);
    uint16_t count = 0;
    const uint8_t* object = nullptr;
    EXPECT_EQ(m_db.GetTileObjects(0, 0, count, object), 0);
  }
  // Column 4 of row 0 has the key of (1, 1): it must not answer for it.
  ASSERT_EQ(m_db.LoadTile(1, 1, box), 1);
  // The column must be checked against the area's 3 columns before the key is used, or the loaded
  // tile would answer.
  EXPECT_EQ(m_db.LoadTile(4, 0, box), 0);
  EXPECT_EQ(m_db.LastRefusal().what, RefusalWhat::kTileOutsideArea);
}

// Every fault the writer can put into a tile, with the refusal it must give.
TEST_F(ModelDatabaseTest, EachBrokenTileGivesItsOwnRefusal) {
  struct Case {
    const char* label;
    Break fault;
    size_t object, section;
    RefusalWhat what;
    // block is the block the refusal names; refusedObject and refusedSection are the indexes it
    // names, −1 where it names none.
    int block, refusedObject, refusedSection;
  };
  // object and section say where BreakFile puts the fault inside the tile.
  const Case cases[] = {
      {"zero object link", Break::kZeroObjectLink, 0, 0, RefusalWhat::kZeroLink, 1, 0, -1},
      {"overlong object link", Break::kOverlongObjectLink, 0, 0, RefusalWhat::kLinkLeavesBlock, 1, 0, -1},
      {"overlong last object link", Break::kOverlongObjectLink, 1, 0, RefusalWhat::kLinkLeavesBlock, 1, 1, -1},
      {"zero section link", Break::kZeroSectionLink, 0, 1, RefusalWhat::kZeroLink, 1, 0, 1},
      {"overlong section link", Break::kOverlongSectionLink, 0, 0, RefusalWhat::kLinkLeavesBlock, 1, 0, 0},
      {"entry names another tile", Break::kEntryNamesOtherTile, 0, 0, RefusalWhat::kEntryNamesOtherTile, 0, -1, -1},
      {"both counts 0", Break::kBothCountsZero, 0, 0, RefusalWhat::kEmptyTile, 0, -1, -1},
      {"block 1 empty", Break::kEmptyModelBlock, 0, 0, RefusalWhat::kEmptyModelBlock, 1, -1, -1},
      {"block 1 past the file", Break::kModelBlockPastFile, 0, 0, RefusalWhat::kBlockPastFile, 1, -1, -1},
      {"block 2 past the file", Break::kTextureBlockPastFile, 0, 0, RefusalWhat::kBlockPastFile, 2, -1, -1},
      {"block 1 of 0xFFFFFFFF bytes", Break::kModelBlockSizeMax, 0, 0, RefusalWhat::kBlockTooLarge, 1, -1, -1},
      {"index outside its section", Break::kIndexOutsideSection, 0, 1, RefusalWhat::kIndexOutsideSection, 1, 0, 1},
      {"negative vertex count", Break::kNegativeVertexCount, 1, 0, RefusalWhat::kNegativeCount, 1, 1, -1},
      {"truncated", Break::kTruncated, 0, 0, RefusalWhat::kBlockPastFile, 1, -1, -1},
  };
  dc3writer::FileLayout layout;
  std::string bytes;
  std::string error;
  // The scene is written once in memory, and each case breaks a fresh copy.
  ASSERT_TRUE(dc3writer::WriteScene(SmallScene(10.0, 50.0, 11.0, 51.0), bytes, &layout, &error));
  // Tile (1, 1) of area 0 is the one each case breaks.
  const dc3writer::TilePlace* tile = layout.Find(0, 1, 1);
  ASSERT_NE(tile, nullptr);
  // What the description says was found against the limit, where the refusal has a value.
  const std::map<std::string, std::string> found = {
      {"overlong object link", ": leads to byte "},
      {"overlong section link", ": leads to byte "},
      {"entry names another tile", ": it names tile "},
      {"block 1 past the file", ", the file has " + std::to_string(bytes.size())},
      {"block 1 of 0xFFFFFFFF bytes", ": 4294967295 bytes, at most 67108864"},
      {"index outside its section", ", the section's vertices end at "},
      {"negative vertex count", ": vertex count -"},
  };
  const std::u16string path = m_folder.File(u"a.DC3");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    std::string broken = bytes;
    ASSERT_TRUE(dc3writer::BreakFile(broken, *tile, c.fault, c.object, c.section));
    ASSERT_TRUE(platform::WriteFileAtomically(path, broken));
    // The broken file is opened directly, without map names.
    ASSERT_EQ(m_db.OpenModelFile(path.c_str()), 1);
    TileBox box;
    ASSERT_EQ(m_db.LoadTile(0, 0, box), 1);  // other tiles are sound
    EXPECT_EQ(m_db.LoadTile(1, 1, box), 0);
    const ModelRefusal& refusal = m_db.LastRefusal();
    EXPECT_EQ(refusal.what, c.what) << DescribeRefusal(refusal);
    EXPECT_EQ(refusal.column, 1);
    EXPECT_EQ(refusal.row, 1);
    EXPECT_EQ(refusal.block, c.block);
    EXPECT_EQ(refusal.object, c.refusedObject);
    EXPECT_EQ(refusal.section, c.refusedSection);
    // Only the refusals listed in found are checked for their text.
    if (const auto it = found.find(c.label); it != found.end()) {
      EXPECT_NE(DescribeRefusal(refusal).find(it->second), std::string::npos)
          << DescribeRefusal(refusal);
    }
    // Truncation changes the file size, so the text must give the broken copy's size.
    if (c.fault == Break::kTruncated) {
      EXPECT_NE(DescribeRefusal(refusal).find(", the file has " + std::to_string(broken.size())),
                std::string::npos)
          << DescribeRefusal(refusal);
    }
    // A refused load leaves no tile loaded, and its objects are unreadable.
    EXPECT_EQ(m_db.TileKey(), -1);
    uint16_t count = 0;
    const uint8_t* object = nullptr;
    EXPECT_EQ(m_db.GetTileObjects(1, 1, count, object), 0);
  }
}

TEST_F(ModelDatabaseTest, TexturesOfOtherTypesOrNoBlockFail) {
  dc3writer::FileLayout layout;
  std::string bytes;
  ASSERT_TRUE(dc3writer::WriteScene(SmallScene(10.0, 50.0, 11.0, 51.0), bytes, &layout, nullptr));
  // Tile (0, 0): BreakFile's last argument puts the fault into the second texture, so the first
  // must still load.
  const dc3writer::TilePlace* tile = layout.Find(0, 0, 0);
  ASSERT_NE(tile, nullptr);
  const std::u16string path = m_folder.File(u"a.DC3");
  for (Break fault : {Break::kTextureType1, Break::kTextureType4}) {
    std::string broken = bytes;
    ASSERT_TRUE(dc3writer::BreakFile(broken, *tile, fault, 1));
    ASSERT_TRUE(platform::WriteFileAtomically(path, broken));
    ASSERT_EQ(m_db.OpenModelFile(path.c_str()), 1);
    TileBox box;
    ASSERT_EQ(m_db.LoadTile(0, 0, box), 1);
    TextureInfo texture;
    EXPECT_EQ(m_db.GetTexture(tile->textureOffsets[0], texture), 1);
    EXPECT_EQ(m_db.GetTexture(tile->textureOffsets[1], texture), 0);
    EXPECT_EQ(m_db.LastRefusal().what, RefusalWhat::kTextureType);
    // An offset one byte into a texture is also refused.
    EXPECT_EQ(m_db.GetTexture(tile->textureOffsets[1] + 1, texture), 0);
    // A texture starting 12 bytes before the end of block 2 cannot fit and is refused with
    // kTextureLeavesBlock.
    EXPECT_EQ(m_db.GetTexture(tile->block2Size - 12, texture), 0);
    EXPECT_EQ(m_db.LastRefusal().what, RefusalWhat::kTextureLeavesBlock);
  }

  // A tile without block 2 loads, and does not serve the textures of the tile before it.
  dc3writer::SceneSpec scene = SmallScene(10.0, 50.0, 11.0, 51.0);
  // Adds tile (1, 0), written without block 2, as the next assertion checks.
  scene.areas[0].tiles.push_back(relief3dtest::SmallTile(1, 0, false));
  ASSERT_TRUE(dc3writer::WriteSceneFile(scene, path, &layout, nullptr));
  ASSERT_EQ(layout.Find(0, 1, 0)->block2Size, 0u);
  ASSERT_EQ(m_db.OpenModelFile(path.c_str()), 1);
  TileBox box;
  TextureInfo texture;
  ASSERT_EQ(m_db.LoadTile(0, 0, box), 1);
  EXPECT_EQ(m_db.GetTexture(0, texture), 1);
  ASSERT_EQ(m_db.LoadTile(1, 0, box), 1);
  // The textures of tile (0, 0) are no longer served.
  EXPECT_EQ(m_db.GetTexture(0, texture), 0);
}

TEST_F(ModelDatabaseTest, OutOfMemoryRefusesQuietly) {
  const std::u16string a = WriteMap(u"a", SmallScene(10.0, 50.0, 11.0, 51.0));
  SetMaps({a});
  int changed = 0;
  ASSERT_EQ(Select(10.5, 50.5, changed), 1);
  TileBox box;
  {
    // While the guard lives, any allocation larger than 100 bytes fails.
    HeapFailureGuard fail([](size_t bytes) { return bytes > 100; });
    EXPECT_EQ(m_db.LoadTile(0, 0, box), 0);
    EXPECT_EQ(m_db.LastRefusal().what, RefusalWhat::kNoMemory);
  }
  // Once the guard is gone, the same load succeeds.
  EXPECT_EQ(m_db.LoadTile(0, 0, box), 1);
  {
    HeapFailureGuard fail([](size_t) { return true; });
    SetMaps({a, a});
    // With every allocation failing, setting the names leaves no entries at all, so selection then
    // finds nothing.
    EXPECT_EQ(m_db.MapCount(), 0u);
    EXPECT_EQ(Select(10.5, 50.5, changed), 0);
  }
}

TEST_F(ModelDatabaseTest, AHostileTileExtentSaturatesTheTileBox) {
  std::string bytes;
  dc3writer::FileLayout layout;
  ASSERT_TRUE(dc3writer::WriteScene(SmallScene(10.0, 50.0, 11.0, 51.0), bytes, &layout, nullptr));
  // Offset of tile (1, 1)'s entry.
  const uint32_t entry = layout.Find(0, 1, 1)->entryOffset;
  auto put = [&](size_t at, uint64_t value, int width) {
    for (int i = 0; i < width; ++i) bytes[at + i] = static_cast<char>(value >> (8 * i));
  };
  put(28, 0x7FFFFFFF, 4);       // header tile extent x
  put(32, 0x80000000, 4);       // header tile extent y
  put(entry + 64, 0x7FFF, 2);   // box maximum x, relative to the extent
  put(entry + 66, 0x8000, 2);   // box maximum north
  const std::u16string path = m_folder.File(u"a.DC3");
  ASSERT_TRUE(platform::WriteFileAtomically(path, bytes));
  ASSERT_EQ(m_db.OpenModelFile(path.c_str()), 1);
  TileBox box;
  // The load still succeeds, and the box maxima clamp to the int32 limits instead of wrapping.
  ASSERT_EQ(m_db.LoadTile(1, 1, box), 1);
  EXPECT_EQ(box.maxX, INT32_MAX);
  EXPECT_EQ(box.maxNorth, INT32_MIN);
}

TEST_F(ModelDatabaseTest, ShortHeaderOrAreaTableFailsTheOpen) {
  std::string bytes;
  ASSERT_TRUE(dc3writer::WriteScene(SmallScene(10.0, 50.0, 11.0, 51.0), bytes, nullptr, nullptr));
  const std::u16string path = m_folder.File(u"a.DC3");
  // An empty file, one a byte short of 72 and one cut after 111 bytes all fail with kShortHeader,
  // and a failed open leaves no file open.
  for (size_t size : {size_t{0}, size_t{71}, size_t{72 + 39}}) {
    ASSERT_TRUE(platform::WriteFileAtomically(path, bytes.substr(0, size)));
    EXPECT_EQ(m_db.OpenModelFile(path.c_str()), 0) << size;
    EXPECT_EQ(m_db.LastRefusal().what, RefusalWhat::kShortHeader);
    EXPECT_FALSE(m_db.IsFileOpen());
  }
}

}  // namespace
}  // namespace relief3d
