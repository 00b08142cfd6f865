/*
 * Tests the atlas, the file that saves the map table: WriteAtlas writes the table's entries,
 * LoadAtlas replaces the table with the entries it reads, and AtlasPathOf and MapPathOfAtlas turn
 * map paths into stored names and back. The fixture writes small map archives that hold only a
 * catalog with two charts and opens them into the table through OpenMapFile. AtlasBytes builds
 * expected files field by field, so the writer's output can be compared byte for byte and damaged
 * copies can be made. The tests cover round trips, refusals that must leave the existing table
 * untouched, a deleted map, and one map listed under two spellings.
 */
#include "engine/map/jAtlas.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/core/jMapTable.h"
#include "engine/map/chart/jChartSet.h"
#include "engine/map/jMapTableOps.h"
#include "platform/files/File.h"
#include "platform/files/Path.h"
#include "platform/Text.h"
#include "tests/support/builders/CatalogBuilder.h"
#include "tests/support/builders/MapFixtures.h"
#include "tests/support/program/TempFolder.h"

namespace {

using testsupport::CatalogBuilder;
using testsupport::CatalogChart;
using mapwriter::MapArchiveBuilder;
using testsupport::MapFixtureHost;
using testsupport::ScopedProgramFolder;

// The atlas written independently of the writer under test, from the format.
class AtlasBytes {
 public:
  // Writes the low byte first, so every field is little-endian.
  AtlasBytes& U16(uint16_t v) {
    m_bytes.push_back(static_cast<char>(v));
    m_bytes.push_back(static_cast<char>(v >> 8));
    return *this;
  }
  // Writes the low half first: U32(49) gives the bytes 31 00 00 00.
  AtlasBytes& U32(uint32_t v) {
    return U16(static_cast<uint16_t>(v)).U16(static_cast<uint16_t>(v >> 16));
  }
  // Texts are single-byte strings, each closed by one zero byte.
  AtlasBytes& Text(std::string_view text) {
    m_bytes.append(text);
    m_bytes.push_back('\0');
    return *this;
  }
  // Paths are UTF-16 code units, each written as a U16, closed by a zero unit.
  AtlasBytes& Path(std::u16string_view path) {
    for (char16_t c : path) U16(c);
    return U16(0);
  }
  const std::string& Bytes() const { return m_bytes; }

 private:
  std::string m_bytes;
};

// One entry: a triangle, the given path and texts.
void AddEntry(AtlasBytes& atlas, std::u16string_view path, std::string_view title) {
  atlas.U16(static_cast<uint16_t>(path.size() + 1)).U16(3).U16(4).U16(1251);
  atlas.U16(static_cast<uint16_t>(title.size() + 1)).U16(1).U16(3);
  // The point count is 4. Of the fields that follow, the test reads back 10 as minLat, 40 as
  // maxLon, 0b100 as the hidden-layer mask and 900000 as the maximum scale.
  atlas.U32(4).U32(50000).U32(10).U32(20).U32(30).U32(40).U32(0b100).U32(900000);
  // Four points, each an x and a y; the last repeats the first and closes the triangle, so
  // points[3].x is 10.
  atlas.U32(10).U32(20).U32(30).U32(20).U32(30).U32(40).U32(10).U32(20);
  atlas.Path(path).Text(title).Text("").Text("cc");
}

class AtlasTest : public ::testing::Test {
 protected:
  // Both charts cover the same box, and the second one sits in the "Houses" layer, so each map has
  // a layer that can be hidden.
  std::u16string WriteMap(std::u16string_view name, const std::string& title) {
    CatalogChart base;
    base.name = "@base";
    base.north = 55.9;
    base.west = 37.1;
    base.south = 55.1;
    base.east = 37.9;
    CatalogChart layered = base;
    layered.name = "houses";
    layered.layer = "Houses";
    const std::string catalog = CatalogBuilder()
                                    .Title(title)
                                    .LocalTitle(title + " loc")
                                    .Copyright("(c) " + title)
                                    .CodePage(1252)
                                    .Version(5)
                                    .Subversion(6)
                                    .Scale(20000)
                                    .MaxScale(500000)
                                    .Extent(56, 37, 55, 38)
                                    .Chart(base)
                                    .Chart(layered)
                                    .Build();
    const std::u16string path = folder.File(name);
    EXPECT_TRUE(MapArchiveBuilder().Add("Catalog", catalog).WriteTo(path));
    return path;
  }
  // A table of two opened maps, the second with its layer hidden.
  void OpenTwoMaps() {
    for (const auto& [name, title] : {std::pair{u"a.dcm", "Alpha"}, std::pair{u"b.dcm", "Beta"}}) {
      const std::u16string path = WriteMap(name, title);
      jMapTableEntry* entry = Table().AddEntry();
      // Each entry needs its own jChartSet before OpenMapFile, which returns 0 on success.
      entry->SetMapSet(new jChartSet(&host.context));
      ASSERT_EQ(OpenMapFile(host, entry, path), 0);
    }
    // The second map, with layer 1 hidden, becomes current, so the saved mask and current index
    // differ from their defaults.
    jChartSet::Of(Table().Entry(1)->MapSet())->SetLayerVisible(1, false);
    Table().current = 1;
  }
  jMapTable& Table() { return host.context.MapTable(); }
  std::u16string AtlasPath() const { return folder.File(kAtlasFileName); }

  ScopedProgramFolder folder;
  MapFixtureHost host;
};

TEST_F(AtlasTest, TheAtlasRoundTrips) {
  OpenTwoMaps();
  std::vector<std::vector<jPoint>> rings;
  // The rings are copied now because LoadAtlas replaces the entries they point into.
  for (int32_t i = 0; i < 2; ++i) {
    const jMapTableEntry& e = *Table().Entry(i);
    rings.emplace_back(e.points, e.points + e.pointCount);
  }
  const jMapTableEntry before = *Table().Entry(1);
  ASSERT_EQ(WriteAtlas(host.context, true), 1);
  EXPECT_EQ(Table().atlasUpToDate, 1);
  EXPECT_EQ(Table().Entry(1)->HiddenLayerMask(), 0b1u);

  host.context.ClearMapTable();
  // The flag is cleared first, so the check after LoadAtlas shows that loading set it.
  host.context.SetViewChanged(false);
  ASSERT_EQ(LoadAtlas(host.context), 1);
  EXPECT_TRUE(host.context.ViewChanged());
  ASSERT_EQ(Table().count, 2);
  EXPECT_EQ(Table().current, -1);  // written, not read back
  EXPECT_EQ(Table().atlasUpToDate, 1);
  for (int32_t i = 0; i < 2; ++i) {
    const jMapTableEntry& e = *Table().Entry(i);
    ASSERT_EQ(e.pointCount, static_cast<int32_t>(rings[i].size()));
    for (size_t k = 0; k < rings[i].size(); ++k) {
      EXPECT_EQ(e.points[k].x, rings[i][k].x);
      EXPECT_EQ(e.points[k].y, rings[i][k].y);
    }
    EXPECT_EQ(e.Scale(), 20000);
  }
  const jMapTableEntry& b = *Table().Entry(1);
  EXPECT_EQ(std::u16string(b.Path()), folder.File(u"b.dcm"));
  EXPECT_EQ(b.HiddenLayerMask(), 0b1u);
  EXPECT_EQ(b.minLat, before.minLat);
  EXPECT_EQ(b.maxLon, before.maxLon);
  jChartSet* mapSet = jChartSet::Of(b.MapSet());
  ASSERT_NE(mapSet, nullptr);
  EXPECT_FALSE(mapSet->HasArchive());  // not opened until needed
  EXPECT_STREQ(mapSet->title, "Beta");
  EXPECT_STREQ(mapSet->localTitle, "Beta loc");
  EXPECT_STREQ(mapSet->copyright, "(c) Beta");
  EXPECT_EQ(mapSet->version, 5);
  EXPECT_EQ(mapSet->subversion, 6);
  EXPECT_EQ(mapSet->codePage, 1252);
  EXPECT_EQ(mapSet->maxScale, 500000);

  // Writing again from the unopened map sets keeps what they did not change.
  const std::string first = testsupport::ReadFileText(AtlasPath());
  ASSERT_EQ(WriteAtlas(host.context, true), 1);
  std::string second = testsupport::ReadFileText(AtlasPath());
  // Bytes 8 to 11 hold the third header word; the first write had current 1 and this one has -1.
  second.replace(8, 4, first.substr(8, 4));  // the current index differs
  EXPECT_EQ(second, first);

  // The opened map takes the saved hidden layers.
  ASSERT_EQ(OpenMapFile(host, Table().Entry(1), {}), 0);
  EXPECT_EQ(mapSet->entries[1].layer, -1);
}

TEST_F(AtlasTest, TheWriterFollowsTheFormat) {
  const std::u16string path = WriteMap(u"a.dcm", "Alpha");
  AtlasBytes expected;
  // An empty table writes magic 49, count 0 and current 0xFFFFFFFF, which is -1.
  expected.U32(49).U32(0).U32(0xFFFFFFFF);
  ASSERT_EQ(WriteAtlas(host.context, true), 1);
  EXPECT_EQ(testsupport::ReadFileText(AtlasPath()), expected.Bytes());

  // An atlas from the description loads as written.
  AtlasBytes atlas;
  // The header holds magic 49, one entry and current index 0.
  atlas.U32(49).U32(1).U32(0);
  AddEntry(atlas, path, "Alpha");
  ASSERT_TRUE(platform::WriteFileAtomically(AtlasPath(), atlas.Bytes()));
  ASSERT_EQ(LoadAtlas(host.context), 1);
  ASSERT_EQ(Table().count, 1);
  const jMapTableEntry& e = *Table().Entry(0);
  EXPECT_EQ(e.pointCount, 4);
  EXPECT_EQ(e.points[3].x, 10);
  EXPECT_EQ(e.minLat, 10);
  EXPECT_EQ(e.maxLon, 40);
  EXPECT_EQ(e.HiddenLayerMask(), 0b100u);
  jChartSet* mapSet = jChartSet::Of(e.MapSet());
  ASSERT_NE(mapSet, nullptr);
  EXPECT_STREQ(mapSet->title, "Alpha");
  EXPECT_STREQ(mapSet->copyright, "cc");
  EXPECT_EQ(mapSet->maxScale, 900000);
  EXPECT_EQ(mapSet->codePage, 1251);

  // Nothing changed since: without force nothing is written.
  ASSERT_TRUE(platform::RemoveFile(AtlasPath()));
  EXPECT_EQ(WriteAtlas(host.context, false), 1);
  EXPECT_FALSE(platform::FileExists(AtlasPath()));
  // Written again, the map inside the program folder is named relative to it.
  ASSERT_EQ(WriteAtlas(host.context, true), 1);
  AtlasBytes relative;
  relative.U32(49).U32(1).U32(0);
  AddEntry(relative, u"a.dcm", "Alpha");
  // The header is skipped and the entries are compared; the map lies in the program folder, so it
  // is stored as "a.dcm".
  EXPECT_EQ(testsupport::ReadFileText(AtlasPath()).substr(12), relative.Bytes().substr(12));
}

// A map is stored relative only when the folder is a whole path ending in a separator, the map's
// path begins with it, and the rest does not climb out through "..". So "/opt/navigator/" is kept
// whole even though it starts with the characters "/opt/nav".
TEST(AtlasPaths, MapsInsideTheProgramFolderAreNamedRelativeToIt) {
  struct Case {
    std::u16string_view map, folder, stored;
  } const cases[] = {
      {u"/opt/nav/democity.dcm", u"/opt/nav/", u"democity.dcm"},
      {u"/opt/nav/maps/monaco.dcm", u"/opt/nav/", u"maps/monaco.dcm"},
      {u"/media/card/monaco.dcm", u"/opt/nav/", u"/media/card/monaco.dcm"},
      {u"/opt/navigator/a.dcm", u"/opt/nav/", u"/opt/navigator/a.dcm"},  // a longer folder name
      {u"/opt/nav/../a.dcm", u"/opt/nav/", u"/opt/nav/../a.dcm"},        // climbs out
      {u"/opt/nav/x/../a.dcm", u"/opt/nav/", u"/opt/nav/x/../a.dcm"},
      {u"/opt/nav/a.dcm", u"", u"/opt/nav/a.dcm"},                        // no folder known
      {u"/opt/nav/a.dcm", u"./", u"/opt/nav/a.dcm"},                      // not a whole path
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(platform::Utf16ToUtf8(c.map) + " in " + platform::Utf16ToUtf8(c.folder));
    EXPECT_EQ(AtlasPathOf(c.map, c.folder), c.stored);
    // Read back in the same folder, the name stands for the same map.
    if (!c.folder.empty()) {
      // Each stored name must turn back into the original path.
      EXPECT_EQ(MapPathOfAtlas(c.stored, c.folder), c.map);
    }
  }
  // A copied program folder reads its own maps; whole paths stay as they are.
  EXPECT_EQ(MapPathOfAtlas(u"maps/monaco.dcm", u"/home/u/nav-copy/"), u"/home/u/nav-copy/maps/monaco.dcm");
  // An absolute stored path ignores the folder it is read in.
  EXPECT_EQ(MapPathOfAtlas(u"/media/card/monaco.dcm", u"/home/u/nav-copy/"), u"/media/card/monaco.dcm");
}

TEST_F(AtlasTest, TruncatedAndInflatedAtlasesAreRefused) {
  const std::u16string path = WriteMap(u"a.dcm", "Alpha");
  AtlasBytes good;
  // Two entries for the same map let the entry-count patch promise a third entry that is not
  // there.
  good.U32(49).U32(2).U32(0);
  AddEntry(good, path, "Alpha");
  AddEntry(good, path, "Again");
  const std::string bytes = good.Bytes();

  // A table already in place must survive every refusal.
  jMapTableEntry* kept = Table().AddEntry();
  kept->SetPath(u"/maps/kept.dcm");
  // Each refusal returns 0 and leaves the one kept entry unchanged, so LoadAtlas must check the
  // whole file before it replaces the table.
  auto refused = [&](const std::string& atlas, const std::string& label) {
    ASSERT_TRUE(platform::WriteFileAtomically(AtlasPath(), atlas));
    EXPECT_EQ(LoadAtlas(host.context), 0) << label;
    ASSERT_EQ(Table().count, 1) << label;
    EXPECT_EQ(std::u16string(Table().Entry(0)->Path()), u"/maps/kept.dcm") << label;
  };
  // Every proper prefix, from zero bytes up to one byte short, must be refused.
  for (size_t length = 0; length < bytes.size(); ++length) {
    refused(bytes.substr(0, length), "cut at " + std::to_string(length));
  }
  // Counts and lengths that promise more than the file holds.
  const size_t entry = 12;
  struct Patch {
    const char* label;
    size_t at;
    uint32_t value;
    int width;
  };
  // A point count of 0x1000000 promises 16 777 216 points of 8 bytes each, far beyond the file.
  // 0xFFFFFFFF is negative when read as a signed count, and 48 replaces the magic 49.
  const Patch patches[] = {
      {"entry count", 4, 3, 4},
      {"huge entry count", 4, 0xFFFFFFFF, 4},
      {"path length", entry + 0, 0xFFFF, 2},
      {"empty path", entry + 0, 0, 2},
      {"title length", entry + 8, 0xFFFF, 2},
      {"copyright length", entry + 12, 0x4000, 2},
      {"point count", entry + 14, 0x1000000, 4},
      {"negative point count", entry + 14, 0xFFFFFFFF, 4},
      {"magic", 0, 48, 4},
  };
  for (const Patch& p : patches) {
    std::string atlas = bytes;
    // Overwrites width bytes at the offset, little-endian, low byte first.
    for (int i = 0; i < p.width; ++i) atlas[p.at + i] = static_cast<char>(p.value >> (8 * i));
    refused(atlas, p.label);
  }
  ASSERT_TRUE(platform::RemoveFile(AtlasPath()));
  // A missing atlas file also loads nothing.
  EXPECT_EQ(LoadAtlas(host.context), 0);
  // The good one loads.
  ASSERT_TRUE(platform::WriteFileAtomically(AtlasPath(), bytes));
  EXPECT_EQ(LoadAtlas(host.context), 1);
  EXPECT_EQ(Table().count, 2);
}

TEST_F(AtlasTest, ADeletedMapComesBackWithoutAMapSet) {
  OpenTwoMaps();
  ASSERT_EQ(WriteAtlas(host.context, true), 1);
  // The map file is deleted after the atlas is written, so its entry comes back with a path but
  // without a map set, and the atlas is marked out of date.
  ASSERT_TRUE(platform::RemoveFile(folder.File(u"a.dcm")));
  ASSERT_EQ(LoadAtlas(host.context), 1);
  ASSERT_EQ(Table().count, 2);
  EXPECT_EQ(Table().Entry(0)->MapSet(), nullptr);
  EXPECT_NE(Table().Entry(0)->Path(), nullptr);
  EXPECT_NE(Table().Entry(1)->MapSet(), nullptr);
  EXPECT_EQ(Table().atlasUpToDate, 0);
  EXPECT_EQ(OpenMapFile(host, Table().Entry(0), {}), 1);

  // Not up to date: written again without force, now without the lost map.
  const std::string before = testsupport::ReadFileText(AtlasPath());
  // Because the atlas is out of date, WriteAtlas writes even without force; byte 4 is the low byte
  // of the entry count, now 1.
  ASSERT_EQ(WriteAtlas(host.context, false), 1);
  const std::string after = testsupport::ReadFileText(AtlasPath());
  EXPECT_NE(after, before);
  EXPECT_EQ(after[4], 1);
  EXPECT_EQ(Table().atlasUpToDate, 1);
}

TEST_F(AtlasTest, AMapListedTwiceByTwoSpellingsIsOneMap) {
  // An older program wrote one map twice: relative to the program folder and by a link to it.
  WriteMap(u"a.dcm", "Alpha");
  WriteMap(u"b.dcm", "Beta");
  const std::u16string link = folder.File(u"link.dcm");
  // The link points to a.dcm through a relative target, so entries 0 and 1 name the same file, and
  // only the first of them gets a map set.
  std::filesystem::create_symlink("a.dcm", platform::ToNativePath(link));
  AtlasBytes atlas;
  atlas.U32(kAtlasMagic).U32(3).U32(0);
  AddEntry(atlas, u"a.dcm", "Alpha");
  AddEntry(atlas, link, "Alpha");
  AddEntry(atlas, u"b.dcm", "Beta");
  ASSERT_TRUE(platform::WriteFileAtomically(AtlasPath(), atlas.Bytes()));
  ASSERT_EQ(LoadAtlas(host.context), 1);
  ASSERT_EQ(Table().count, 3);
  EXPECT_NE(Table().Entry(0)->MapSet(), nullptr);
  EXPECT_EQ(Table().Entry(1)->MapSet(), nullptr);
  EXPECT_NE(Table().Entry(2)->MapSet(), nullptr);
  EXPECT_EQ(Table().atlasUpToDate, 0);
  // The map is found by any of its spellings: exactly, by the link, through "./".
  EXPECT_EQ(Table().FindByPath(Table().Entry(0)->Path()), 0);
  // The "./" spelling finds the same entry as the plain path.
  EXPECT_EQ(Table().FindByPath(folder.File(u"./b.dcm")), 2);
  EXPECT_EQ(Table().FindByPath(folder.File(u"c.dcm")), -1);
  // Written again, the map is listed once.
  ASSERT_EQ(WriteAtlas(host.context, false), 1);
  // The rewritten atlas lists the map once, so the count drops from 3 to 2.
  EXPECT_EQ(testsupport::ReadFileText(AtlasPath())[4], 2);
}

TEST_F(AtlasTest, LoadingNeedsTheMapTableLockAndAnEmptyAtlasEmptiesTheTable) {
  OpenTwoMaps();
  ASSERT_EQ(WriteAtlas(host.context, true), 1);
  // With failMapData set, LoadAtlas fails and the table keeps its current index of 1.
  host.context.failMapData = true;
  EXPECT_EQ(LoadAtlas(host.context), 0);
  EXPECT_EQ(Table().current, 1);
  host.context.failMapData = false;

  ASSERT_TRUE(
      platform::WriteFileAtomically(AtlasPath(), AtlasBytes().U32(49).U32(0).U32(0).Bytes()));
  ASSERT_EQ(LoadAtlas(host.context), 1);
  EXPECT_EQ(Table().count, 0);
  EXPECT_EQ(Table().current, -1);
  EXPECT_EQ(Table().atlasUpToDate, 1);
}

}  // namespace
