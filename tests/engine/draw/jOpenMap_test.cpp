#include "engine/draw/jOpenMap.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/jMapTable.h"
#include "engine/core/text/jNameValueFile.h"
#include "engine/map/jAtlas.h"
#include "engine/map/chart/jChartSet.h"
#include "engine/map/jMapTableOps.h"
#include "engine/map/chart/jUpdatableChart.h"
#include "platform/files/File.h"
#include "tests/support/contexts/DrawContextMaps.h"
#include "tests/support/contexts/HeadlessDrawContext.h"
#include "tests/support/program/TempFolder.h"

namespace {

using testsupport::HeadlessDrawContext;
using testsupport::HeadlessLocks;

// Records the order in which the map-table and trail locks are taken, and which locks are held
// when the table-changed hook runs.
class LockOrderContext : public HeadlessDrawContext {
 public:
  int LockMapData(int flag) override {
    if (flag != 0) taken.push_back('M');
    return HeadlessDrawContext::LockMapData(flag);
  }
  int LockTrail(int flag) override {
    if (flag != 0) taken.push_back('T');
    return HeadlessDrawContext::LockTrail(flag);
  }
  void OnMapTableChanged() override {
    ++tableChanges;
    heldAtChange = locks.Depth(HeadlessLocks::kMapData) > 0 && locks.Depth(HeadlessLocks::kTrail) > 0;
  }
  std::string taken;
  int tableChanges = 0;
  bool heldAtChange = false;
};

class OpenMapTest : public ::testing::Test {
 protected:
  std::u16string Map(std::u16string_view name, const testsupport::TestMapSpec& spec = {}) {
    const std::u16string path = folder.File(name);
    EXPECT_TRUE(testsupport::WriteTestMap(path, spec));
    return path;
  }
  jChartSet* SetOf(int32_t index) {
    const jMapTableEntry* entry = context.MapTable().Entry(index);
    return entry != nullptr ? jChartSet::Of(entry->MapSet()) : nullptr;
  }
  std::u16string PathOf(int32_t index) {
    const jMapTableEntry* entry = context.MapTable().Entry(index);
    return entry != nullptr && entry->Path() != nullptr ? entry->Path() : u"";
  }
  std::u16string AtlasPath() const { return folder.File(kAtlasFileName); }

  testsupport::ScopedProgramFolder folder;
  LockOrderContext context;
};

TEST_F(OpenMapTest, TheSameMapsChangeNothingNotEvenTheAtlas) {
  const std::u16string a = Map(u"a.dcm");
  const std::u16string b = Map(u"b.dcm");
  ASSERT_TRUE(testsupport::AddUnopenedMap(context, a));
  ASSERT_TRUE(testsupport::AddUnopenedMap(context, b));
  jChartSetBase* first = context.MapTable().Entry(0)->MapSet();

  EXPECT_EQ(OpenMap(context, {b, a}, true), kOpenMapDone);
  EXPECT_EQ(context.MapTable().count, 2);
  EXPECT_EQ(context.MapTable().Entry(0)->MapSet(), first);
  EXPECT_FALSE(platform::FileExists(AtlasPath()));
  EXPECT_EQ(context.tableChanges, 0);
  EXPECT_TRUE(context.statusTexts.empty());
}

TEST_F(OpenMapTest, KeepsListedMapsOpensNewOnesAndDropsTheRest) {
  const std::u16string a = Map(u"a.dcm");
  const std::u16string b = Map(u"b.dcm");
  const std::u16string c = Map(u"c.dcm");
  ASSERT_TRUE(testsupport::AddUnopenedMap(context, a));
  ASSERT_TRUE(testsupport::AddUnopenedMap(context, b));
  ASSERT_EQ(context.SelectMapByName(a), 0);
  jChartSet* kept = SetOf(0);
  jUpdatableChart* chart = context.ChooseCell(kept);
  ASSERT_NE(chart, nullptr);
  context.statusTexts.clear();

  const std::u16string missing = folder.File(u"missing.dcm");
  EXPECT_EQ(OpenMap(context, {c, missing, a}, true), kOpenMapDone);

  const jMapTable& table = context.MapTable();
  ASSERT_EQ(table.count, 2);
  EXPECT_EQ(PathOf(0), c);
  EXPECT_EQ(PathOf(1), a);
  // The kept map moved with its map set and loaded chart, and is still current.
  EXPECT_EQ(SetOf(1), kept);
  EXPECT_EQ(kept->BaseChart(), chart);
  EXPECT_EQ(table.current, 1);
  EXPECT_EQ(table.chosen, -1);
  // The new map is open, with its coverage.
  ASSERT_NE(SetOf(0), nullptr);
  EXPECT_TRUE(SetOf(0)->HasArchive());
  EXPECT_GT(table.Entry(0)->pointCount, 0);

  EXPECT_EQ(context.taken.substr(context.taken.size() - 2), "MT");  // map table, then trail
  EXPECT_EQ(context.tableChanges, 1);
  EXPECT_TRUE(context.heldAtChange);
  EXPECT_EQ(context.locks.Depth(HeadlessLocks::kMapData), 0);
  EXPECT_EQ(context.locks.Depth(HeadlessLocks::kTrail), 0);
  ASSERT_FALSE(context.statusTexts.empty());
  EXPECT_EQ(context.statusTexts[0], u"Loading...");
  EXPECT_EQ(context.lastInvalidateFlag, 1);
  EXPECT_TRUE(platform::FileExists(AtlasPath()));
  EXPECT_EQ(table.atlasUpToDate, 1);
}

TEST_F(OpenMapTest, TheCurrentMapIsForgottenWhenNotListedAndAnEmptyListEmptiesTheTable) {
  const std::u16string a = Map(u"a.dcm");
  const std::u16string b = Map(u"b.dcm");
  ASSERT_TRUE(testsupport::AddUnopenedMap(context, a));
  ASSERT_EQ(context.SelectMapByName(a), 0);

  EXPECT_EQ(OpenMap(context, {b}, false), kOpenMapDone);
  ASSERT_EQ(context.MapTable().count, 1);
  EXPECT_EQ(context.MapTable().current, -1);
  EXPECT_TRUE(context.statusTexts.empty());  // no status without show-status
  EXPECT_EQ(context.invalidations, 0);

  EXPECT_EQ(OpenMap(context, {}, false), kOpenMapDone);
  EXPECT_EQ(context.MapTable().count, 0);
  EXPECT_EQ(context.MapTable().entries, nullptr);
}

TEST_F(OpenMapTest, NewMapsTakeTheirLayerSwitchesFromTheLayersFile) {
  testsupport::TestMapSpec layered;
  layered.layers = {"houses", "trees"};
  const std::u16string city = Map(u"City.dcm", layered);
  const std::u16string town = Map(u"town.dcm", layered);
  const std::u16string village = Map(u"village.dcm", layered);
  jNameValueFile layers;
  layers.Set(u"/elsewhere/city.dcm", 0x1);      // bit 0: layer 1 off (names match in any case)
  layers.Set(u"town.dcm", 0xFFFFFFFEu);         // every layer but the first off
  ASSERT_EQ(layers.Write(folder.File(kLayersFileName)), 1);

  ASSERT_EQ(OpenMap(context, {city, town, village}, false), kOpenMapDone);
  ASSERT_EQ(context.MapTable().count, 3);
  ASSERT_EQ(SetOf(0)->layerCount, 2);
  EXPECT_EQ(SetOf(0)->HiddenLayerMask(), 0x1u);
  EXPECT_EQ(SetOf(1)->HiddenLayerMask(), 0x2u);  // bits beyond the map's layers switch nothing
  EXPECT_EQ(SetOf(2)->HiddenLayerMask(), 0u);    // no entry: as the catalog says
  // The atlas carries the switches.
  EXPECT_EQ(context.MapTable().Entry(0)->HiddenLayerMask(), 0x1u);
}

// A folder of many large maps: each new map is listed by its catalog's head and coverage, its
// layers file's switches kept for it, and opened whole only when first used.
TEST_F(OpenMapTest, NewMapsWithACoverageChartAreListedAndOpenedAtTheirFirstUse) {
  testsupport::TestMapSpec spec;
  spec.coverage = true;
  spec.title = "Region";
  spec.maxScale = 100000;
  spec.layers = {"houses", "trees"};
  const std::u16string north = Map(u"north.dcm", spec);
  const std::u16string south = Map(u"south.dcm", spec);
  jNameValueFile layers;
  layers.Set(u"south.dcm", 0xFFFFFFFEu);  // every layer but the first off
  ASSERT_EQ(layers.Write(folder.File(kLayersFileName)), 1);

  ASSERT_EQ(OpenMap(context, {north, south}, false), kOpenMapDone);
  const jMapTable& table = context.MapTable();
  ASSERT_EQ(table.count, 2);
  for (int32_t i = 0; i < 2; ++i) {
    ASSERT_NE(SetOf(i), nullptr);
    EXPECT_FALSE(SetOf(i)->HasArchive());
    EXPECT_EQ(SetOf(i)->chartCount, 0);
    EXPECT_STREQ(SetOf(i)->title, "Region");
    EXPECT_EQ(SetOf(i)->maxScale, 100000);
    EXPECT_EQ(table.Entry(i)->Scale(), 10000);
    EXPECT_GT(table.Entry(i)->pointCount, 0);
  }
  EXPECT_EQ(PathOf(0), north);
  EXPECT_EQ(PathOf(1), south);
  EXPECT_EQ(table.Entry(1)->HiddenLayerMask(), 0x2u);  // bits beyond the map's layers dropped
  // The atlas lists both with the switches, as a later start reads them.
  EXPECT_TRUE(platform::FileExists(AtlasPath()));
  EXPECT_EQ(table.atlasUpToDate, 1);

  // Shown, a map opens whole and takes the switches.
  ASSERT_EQ(context.SelectMapByName(south), 0);
  ASSERT_TRUE(SetOf(1)->HasArchive());
  EXPECT_EQ(SetOf(1)->chartCount, 3);
  EXPECT_EQ(SetOf(1)->HiddenLayerMask(), 0x2u);
  EXPECT_NE(context.ChooseCell(SetOf(1)), nullptr);
  EXPECT_FALSE(SetOf(0)->HasArchive());
  ASSERT_EQ(context.SelectMapByName(north), 0);
  EXPECT_EQ(SetOf(0)->HiddenLayerMask(), 0u);  // no entry: as the catalog says

  // A damaged map is left out and named, as one that would not open.
  const std::u16string damaged = folder.File(u"damaged.dcm");
  std::string bytes = testsupport::ReadFileText(north);
  bytes.resize(bytes.size() / 2);
  ASSERT_TRUE(platform::WriteFileAtomically(damaged, bytes));
  std::vector<std::u16string> unopened;
  ASSERT_EQ(OpenMap(context, {damaged, north}, false, &unopened), kOpenMapDone);
  ASSERT_EQ(context.MapTable().count, 1);
  EXPECT_EQ(PathOf(0), north);
  EXPECT_EQ(unopened, std::vector<std::u16string>{damaged});
}

TEST_F(OpenMapTest, ALockThatIsNotTakenLeavesTheTable) {
  const std::u16string a = Map(u"a.dcm");
  const std::u16string b = Map(u"b.dcm");
  ASSERT_TRUE(testsupport::AddUnopenedMap(context, a));
  for (HeadlessLocks::LockId refused : {HeadlessLocks::kMapData, HeadlessLocks::kTrail}) {
    context.locks.SetRefuse(refused, true);
    EXPECT_EQ(OpenMap(context, {b}, true), kOpenMapDone);
    EXPECT_EQ(context.MapTable().count, 1);
    EXPECT_EQ(PathOf(0), a);
    EXPECT_EQ(context.tableChanges, 0);
    context.locks.SetRefuse(refused, false);
  }
  EXPECT_FALSE(platform::FileExists(AtlasPath()));
}

TEST_F(OpenMapTest, ASetRouteIsPlannedAgainOnTheNewMaps) {
  const std::u16string a = Map(u"a.dcm");
  const std::u16string b = Map(u"b.dcm");
  context.routeStart = {0.96, 0.65};
  context.routeFinish = {0.97, 0.66};

  context.gpsRunning.store(1);
  ASSERT_EQ(OpenMap(context, {a}, true), kOpenMapDone);
  EXPECT_EQ(context.rerouteRequest.load(), jRerouteRequest::kReplan);

  context.gpsRunning.store(0);
  context.rerouteRequest.store(jRerouteRequest::kNone);
  context.statusTexts.clear();
  ASSERT_EQ(OpenMap(context, {b}, true), kOpenMapDone);
  EXPECT_EQ(context.rerouteRequest.load(), jRerouteRequest::kNone);
  ASSERT_EQ(context.statusTexts.size(), 2u);
  EXPECT_EQ(context.statusTexts[1], u"Seeking...");
  EXPECT_EQ(context.autoRerouteChecks, 0);  // no route is found yet
}

}  // namespace
