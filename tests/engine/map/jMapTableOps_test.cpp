#include "engine/map/jMapTableOps.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/core/jAlloc.h"
#include "engine/core/jMapTable.h"
#include "engine/core/text/jErrorLog.h"
#include "engine/map/chart/jChartImage.h"
#include "engine/map/jMappedFile.h"
#include "engine/map/chart/jUpdatableChart.h"
#include "platform/files/File.h"
#include "tests/support/builders/CatalogBuilder.h"
#include "tests/support/builders/MapFixtures.h"
#include "tests/support/program/TempFolder.h"

namespace {

using mapwriter::ArchiveDate;
using testsupport::CatalogBuilder;
using testsupport::CatalogChart;
using mapwriter::ChartBuilder;
using testsupport::HeadlessContext;
using mapwriter::MapArchiveBuilder;
using testsupport::MapFixtureHost;
using testsupport::ScopedProgramFolder;

CatalogChart Chart(std::string name, std::string layer = {}, bool off = false) {
  CatalogChart chart;
  chart.name = std::move(name);
  chart.north = 55.9;
  chart.west = 37.1;
  chart.south = 55.1;
  chart.east = 37.9;
  chart.layer = std::move(layer);
  chart.layerOff = off;
  return chart;
}

std::string Catalog(int version = 1, bool leftTraffic = false) {
  CatalogBuilder catalog;
  catalog.Version(version).Scale(10000).Extent(56, 37, 55, 38);
  if (leftTraffic) catalog.LeftTraffic();
  catalog.Chart(Chart("*@base"))
      .Chart(Chart("houses", "Houses"))
      .Chart(Chart("water", "Water", true));
  return catalog.Build();
}

// A base chart whose object count tells one version of the map from another.
std::string BaseChart(int objects) {
  ChartBuilder chart;
  for (int i = 0; i < objects; ++i) {
    chart.AddObjectFeature(chart.AddObject({{1000 * i, 0}, {1000 * i + 500, 800}}));
  }
  return chart.Build();
}

class MapTableOpsTest : public ::testing::Test {
 protected:
  // Writes a map file and adds a map-table entry for it holding an unopened map set.
  std::u16string AddMap(std::u16string_view name, const std::string& catalog,
                        const std::string& base, ArchiveDate date = {}) {
    const std::u16string path = folder.File(name);
    EXPECT_TRUE(WriteMap(path, catalog, base, date));
    jMapTableEntry* entry = Table().AddEntry();
    EXPECT_TRUE(entry->SetPath(path.c_str()));
    entry->SetMapSet(new jChartSet(&host.context));
    return path;
  }
  static bool WriteMap(const std::u16string& path, const std::string& catalog,
                       const std::string& base, ArchiveDate date = {}) {
    MapArchiveBuilder archive;
    archive.Add("Catalog", catalog)
        .Add("*@BASE", "not this one")
        .Add("base", base, mapwriter::ArchiveMethod::Deflated, date);
    return archive.WriteTo(path);
  }
  jMapTable& Table() { return host.context.MapTable(); }
  jChartSet* SetOf(int32_t index) { return jChartSet::Of(Table().Entry(index)->MapSet()); }

  ScopedProgramFolder folder;
  MapFixtureHost host;
};

TEST_F(MapTableOpsTest, OpenMapFileOpensOnceAndExchangesHiddenLayers) {
  AddMap(u"a.dcm", Catalog(), BaseChart(2));
  jMapTableEntry* entry = Table().Entry(0);
  EXPECT_EQ(OpenMapFile(host, nullptr, {}), 1);
  entry->SetHiddenLayerMask(0b01);  // the user hid "Houses" before
  Table().atlasUpToDate = 1;
  ASSERT_EQ(OpenMapFile(host, entry, {}), 0);
  jChartSet* mapSet = SetOf(0);
  EXPECT_EQ(mapSet->entries[1].layer, -1);
  EXPECT_EQ(mapSet->entries[2].layer, 2);  // the saved mask wins over the catalog's "off"
  EXPECT_EQ(Table().atlasUpToDate, 0);     // the version changed from none to 1
  jArchiveHandle archive = mapSet->Archive();
  EXPECT_EQ(OpenMapFile(host, entry, {}), 0);
  EXPECT_EQ(mapSet->Archive(), archive);  // not opened again

  // With a path given, the entry takes the catalog's layers.
  const std::u16string other = AddMap(u"b.dcm", Catalog(), BaseChart(2));
  jMapTableEntry* second = Table().Entry(1);
  second->SetHiddenLayerMask(0b01);
  ASSERT_EQ(OpenMapFile(host, second, other), 0);
  EXPECT_EQ(second->HiddenLayerMask(), 0b10u);
  EXPECT_TRUE(host.statusTexts.empty());
}

TEST_F(MapTableOpsTest, AMapThatCannotBeOpenedLosesItsMapSet) {
  const std::u16string path = AddMap(u"broken.dcm", "2 bad extent\n", BaseChart(1));
  jMapTableEntry* entry = Table().Entry(0);
  EXPECT_EQ(OpenMapFile(host, entry, {}), 2);
  EXPECT_EQ(entry->MapSet(), nullptr);
  ASSERT_EQ(host.statusTexts.size(), 1u);
  EXPECT_EQ(host.statusTexts[0], u"<< broken.dcm error 2 >>");
  EXPECT_EQ(OpenMapFile(host, entry, {}), 1);  // no map set left

  AddMap(u"gone.dcm", Catalog(), BaseChart(1));
  ASSERT_TRUE(platform::RemoveFile(folder.File(u"gone.dcm")));
  EXPECT_EQ(OpenMapFile(host, Table().Entry(1), {}), 1);
  EXPECT_EQ(host.statusTexts.back(), u"<< gone.dcm error 1 >>");

  // Cut short, the archive has lost its directory: the file is there, but damaged.
  const std::u16string cut = AddMap(u"cut.dcm", Catalog(), BaseChart(1));
  const std::string whole = testsupport::ReadFileText(cut);
  ASSERT_TRUE(platform::WriteFileAtomically(cut, whole.substr(0, whole.size() / 2)));
  EXPECT_EQ(OpenMapFile(host, Table().Entry(2), {}), 1);
  EXPECT_EQ(host.statusTexts.back(), u"<< cut.dcm damaged >>");
}

TEST_F(MapTableOpsTest, SelectMapByNameResults) {
  const std::u16string a = AddMap(u"a.dcm", Catalog(), BaseChart(1));
  const std::u16string b = AddMap(u"b.dcm", Catalog(), BaseChart(1));
  EXPECT_EQ(SelectMapByName(host, folder.File(u"c.dcm")), kSelectNoSuchMap);
  // Map paths are file names of a case-sensitive file system.
  EXPECT_EQ(SelectMapByName(host, folder.File(u"A.dcm")), kSelectNoSuchMap);
  host.context.failMapData = true;
  EXPECT_EQ(SelectMapByName(host, a), kSelectLockFailed);
  host.context.failMapData = false;

  host.context.SetViewChanged(false);
  ASSERT_EQ(SelectMapByName(host, a), 0);
  EXPECT_EQ(Table().current, 0);
  EXPECT_TRUE(SetOf(0)->HasArchive());
  EXPECT_EQ(host.positionLogClears, 1);
  EXPECT_TRUE(host.context.ViewChanged());
  EXPECT_EQ(host.context.Depth(HeadlessContext::kMapData), 0);
  EXPECT_EQ(host.context.Depth(HeadlessContext::kPositionLog), 0);

  // Selecting the current map again changes nothing.
  host.context.SetViewChanged(false);
  EXPECT_EQ(SelectMapByName(host, a), 0);
  EXPECT_EQ(host.positionLogClears, 1);
  EXPECT_FALSE(host.context.ViewChanged());

  // The map left behind loses its route and its flagged charts.
  ASSERT_NE(BaseChartOf(host, 0), nullptr);
  jChartSet* first = SetOf(0);
  first->router.pathCount = 1;
  first->router.path = static_cast<int32_t*>(jCalloc(1, sizeof(int32_t), __FILE__, __LINE__));
  ASSERT_EQ(SelectMapByName(host, b), 0);
  EXPECT_EQ(Table().current, 1);
  EXPECT_FALSE(first->router.HasRoute());
  EXPECT_EQ(first->entries[0].chart, nullptr);

  // ...unless it is the further map, which keeps its charts.
  ASSERT_NE(BaseChartOf(host, 1), nullptr);
  Table().further = 1;
  ASSERT_EQ(SelectMapByName(host, a), 0);
  EXPECT_NE(SetOf(1)->entries[0].chart, nullptr);
}

TEST_F(MapTableOpsTest, SelectingAMapThatCannotBeOpenedKeepsTheCurrentOne) {
  const std::u16string good = AddMap(u"good.dcm", Catalog(), BaseChart(1));
  const std::u16string bad = AddMap(u"bad.dcm", "nothing", BaseChart(1));
  ASSERT_EQ(SelectMapByName(host, good), 0);
  EXPECT_EQ(SelectMapByName(host, bad), 2);
  EXPECT_EQ(Table().current, 0);
  EXPECT_EQ(host.context.Depth(HeadlessContext::kMapData), 0);
}

TEST_F(MapTableOpsTest, BaseChartOfLoadsAttachesAndKeepsTheBaseChart) {
  AddMap(u"a.dcm", Catalog(1, true), BaseChart(3));
  jUpdatableChart* chart = BaseChartOf(host, 0);
  ASSERT_NE(chart, nullptr);
  EXPECT_TRUE(chart->IsLoaded());
  EXPECT_EQ(chart->FeatureCount(), 4u);  // the entry named "base", not "*@BASE"
  EXPECT_EQ(chart->Flags(), kChartFlagStar | kChartFlagBase | kChartFlagLeftTraffic);
  EXPECT_EQ(chart->Context(), &host.context);
  EXPECT_EQ(chart->MapSet(), SetOf(0));
  EXPECT_EQ(host.context.FirstOpenChart(), chart);
  EXPECT_NE(chart->DrawList(), nullptr);
  EXPECT_EQ(host.cellPainters, 1);
  EXPECT_EQ(SetOf(0)->activeEntry, 0);
  EXPECT_EQ(SetOf(0)->BaseChart(), chart);
  // With the setting off the body lives in a mapping without a file, and no image is written.
  ASSERT_NE(chart->MappedFile(), nullptr);
  EXPECT_FALSE(chart->MappedFile()->IsFileBacked());
  EXPECT_FALSE(platform::FileExists(folder.File(u"a.mem.bin")));

  SetOf(0)->activeEntry = -1;
  EXPECT_EQ(BaseChartOf(host, 0), chart);
  EXPECT_EQ(SetOf(0)->activeEntry, 0);
  EXPECT_EQ(host.cellPainters, 1);
  EXPECT_EQ(BaseChartOf(host, 5), nullptr);
}

TEST_F(MapTableOpsTest, BaseChartOfFailures) {
  AddMap(u"nobase.dcm", CatalogBuilder().Extent(56, 37, 55, 38).Chart(Chart("plain")).Build(),
         BaseChart(1));
  EXPECT_EQ(BaseChartOf(host, 0), nullptr);

  AddMap(u"badchart.dcm", Catalog(), "not a chart stream");
  EXPECT_EQ(BaseChartOf(host, 1), nullptr);
  EXPECT_EQ(SetOf(1)->entries[0].chart, nullptr);
  EXPECT_EQ(host.statusTexts.back(), u"<< CANNOT READ FILE base >>");

  AddMap(u"nopainter.dcm", Catalog(), BaseChart(1));
  host.failCellPainter = true;
  EXPECT_EQ(BaseChartOf(host, 2), nullptr);
  EXPECT_EQ(SetOf(2)->entries[0].chart, nullptr);
  EXPECT_EQ(host.context.FirstOpenChart(), nullptr);  // detached again
}

// A chart that cannot be read is not read, nor its failure logged, on every frame of the
// session: it stays failed (and said so) until the map is opened again.
TEST_F(MapTableOpsTest, ADamagedChartIsReadOnceUntilTheMapIsOpenedAgain) {
  const std::u16string path = AddMap(u"badchart.dcm", Catalog(), "not a chart stream");
  EXPECT_EQ(BaseChartOf(host, 0), nullptr);
  ASSERT_EQ(SetOf(0)->entries[0].flags & jChartEntry::kFlagReadFailed, jChartEntry::kFlagReadFailed);
  const std::string logged = testsupport::ReadFileText(jErrorLogPath());
  for (int frame = 0; frame < 20; ++frame) {
    host.statusTexts.clear();
    EXPECT_EQ(BaseChartOf(host, 0), nullptr);
    ASSERT_FALSE(host.statusTexts.empty());
    EXPECT_EQ(host.statusTexts.back(), u"<< CANNOT READ FILE base >>");
  }
  EXPECT_EQ(testsupport::ReadFileText(jErrorLogPath()), logged);

  // Mended and opened anew, the map reads it.
  ASSERT_TRUE(WriteMap(path, Catalog(), BaseChart(2)));
  SetOf(0)->Close();
  ASSERT_EQ(OpenMapFile(host, Table().Entry(0), {}), 0);
  EXPECT_EQ(SetOf(0)->entries[0].flags & jChartEntry::kFlagReadFailed, 0);
  jUpdatableChart* chart = BaseChartOf(host, 0);
  ASSERT_NE(chart, nullptr);
  EXPECT_EQ(chart->FeatureCount(), 3u);
}

TEST_F(MapTableOpsTest, ALostArchiveIsReopenedForTheChart) {
  AddMap(u"a.dcm", Catalog(), BaseChart(2));
  ASSERT_EQ(OpenMapFile(host, Table().Entry(0), {}), 0);
  SetOf(0)->LoseArchive();
  EXPECT_EQ(OpenMapFile(host, Table().Entry(0), {}), 0);  // still counts as open
  jUpdatableChart* chart = BaseChartOf(host, 0);
  ASSERT_NE(chart, nullptr);
  EXPECT_EQ(chart->FeatureCount(), 3u);
  EXPECT_EQ(SetOf(0)->GetArchiveState(), jChartSet::ArchiveState::Open);
}

TEST_F(MapTableOpsTest, WithMappedMemoryTheBaseChartGoesThroughItsImage) {
  host.mappedMemory = true;
  const ArchiveDate first{2021, 3, 4, 10, 20, 30};
  const std::u16string path = AddMap(u"city.dcm.zip", Catalog(), BaseChart(2), first);
  const std::u16string image = folder.File(u"city.mem.bin");

  // First open: read from the archive, written as the image, mapped from there.
  const int32_t viewsBefore = jMappedFile::CountedViews();
  jUpdatableChart* chart = BaseChartOf(host, 0);
  ASSERT_NE(chart, nullptr);
  EXPECT_EQ(chart->FeatureCount(), 3u);
  ASSERT_TRUE(platform::FileExists(image));
  EXPECT_EQ(jChartImagePath(path), image);
  EXPECT_EQ(jMappedFile::CountedViews(), viewsBefore + 1);

  // Second open: the image is mapped, not the archive read (the archive now holds another
  // chart under the same date).
  SetOf(0)->UnloadCharts(kUnloadAllCharts);
  EXPECT_EQ(jMappedFile::CountedViews(), viewsBefore);
  SetOf(0)->LoseArchive();
  ASSERT_TRUE(WriteMap(path, Catalog(), BaseChart(5), first));
  chart = BaseChartOf(host, 0);
  ASSERT_NE(chart, nullptr);
  EXPECT_EQ(chart->FeatureCount(), 3u);
  EXPECT_EQ(jMappedFile::CountedViews(), viewsBefore + 1);

  // A new entry date: the chart is read again and the image rewritten for it.
  SetOf(0)->UnloadCharts(kUnloadAllCharts);
  SetOf(0)->LoseArchive();
  const ArchiveDate second{2022, 5, 6, 7, 8, 10};
  ASSERT_TRUE(WriteMap(path, Catalog(), BaseChart(5), second));
  chart = BaseChartOf(host, 0);
  ASSERT_NE(chart, nullptr);
  EXPECT_EQ(chart->FeatureCount(), 6u);
  const std::string bytes = testsupport::ReadFileText(image);
  ASSERT_GE(bytes.size(), kImageHeaderSize);
  uint32_t identifier = 0;
  for (int i = 3; i >= 0; --i) identifier = (identifier << 8) | static_cast<uint8_t>(bytes[8 + i]);
  EXPECT_EQ(identifier, second.DosDateTime());
  EXPECT_TRUE(host.statusTexts.empty());
}

TEST_F(MapTableOpsTest, OrdinaryChartsNeverUseAnImage) {
  host.mappedMemory = true;
  MapArchiveBuilder archive;
  archive.Add("Catalog", Catalog()).Add("houses", BaseChart(2));
  const std::u16string path = folder.File(u"a.dcm");
  ASSERT_TRUE(archive.WriteTo(path));
  jMapTableEntry* entry = Table().AddEntry();
  entry->SetPath(path.c_str());
  entry->SetMapSet(new jChartSet(&host.context));
  ASSERT_EQ(OpenMapFile(host, entry, {}), 0);
  jUpdatableChart chart;
  EXPECT_EQ(OpenChartCached(host, chart, 1, *SetOf(0)), 1);
  EXPECT_EQ(chart.FeatureCount(), 3u);
  // Read in place from the inflated entry, never from or into an image.
  ASSERT_NE(chart.MappedFile(), nullptr);
  EXPECT_NE(chart.MappedFile()->RangeView(), nullptr);
  EXPECT_FALSE(platform::FileExists(folder.File(u"a.mem.bin")));
  EXPECT_EQ(OpenChartCached(host, chart, 7, *SetOf(0)), 0);
}

TEST_F(MapTableOpsTest, EditedMapMark) {
  AddMap(u"a.dcm", Catalog(), BaseChart(1));
  AddMap(u"b.dcm", Catalog(), BaseChart(1));
  int32_t index = -5;
  EXPECT_FALSE(FindEditedMap(host.context, index));
  MarkCurrentMapEdited(host.context, true);  // no current map: nothing
  EXPECT_FALSE(FindEditedMap(host.context, index));
  Table().current = 1;
  MarkCurrentMapEdited(host.context, true);
  ASSERT_TRUE(FindEditedMap(host.context, index));
  EXPECT_EQ(index, 1);
  MarkCurrentMapEdited(host.context, false);
  EXPECT_FALSE(FindEditedMap(host.context, index));
}

}  // namespace
