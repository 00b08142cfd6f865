/*
 * Exercises jChartSet against map archives made by MapArchiveBuilder. Open reads the catalog, its
 * chart lines and map-information records into the set, and fills the caller's jMapTableEntry with
 * the scale, the path and a counter-clockwise coverage ring. ReadHead fills the same entry without
 * keeping the archive when the catalog names a coverage chart. A refused open must give one log
 * line naming the file and a refusal with what was found, and catalog failures leave no archive or
 * charts. LoadedChartSetTest attaches charts, marks and a route to an opened set to check
 * UnloadCharts, ClearRoute and BaseChart with the context's route lock, and the last tests drive
 * the context's own operations over its map table.
 */
#include "engine/map/chart/jChartSet.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/geometry/jTrig.h"
#include "engine/core/jAlloc.h"
#include "engine/core/geometry/jGeometry.h"
#include "engine/core/jMapTable.h"
#include "engine/map/chart/jUpdatableChart.h"
#include "platform/files/File.h"
#include "platform/files/Path.h"
#include "platform/Text.h"
#include "tests/support/builders/CatalogBuilder.h"
#include "tests/support/fakes/HeapFailures.h"
#include "tests/support/program/ErrorLogLines.h"
#include "tests/support/builders/MapFixtures.h"
#include "tests/support/program/TempFolder.h"

namespace {

using mapwriter::ArchiveDate;
using mapwriter::ArchiveMethod;
using testsupport::CatalogBuilder;
using testsupport::CatalogChart;
using mapwriter::ChartPoint;
using testsupport::LockableContext;
using mapwriter::MapArchiveBuilder;
using testsupport::ScopedProgramFolder;

// Builds a catalog chart line from its name and its extent in degrees, given as north, west,
// south, east.
CatalogChart Chart(std::string name, double north, double west, double south, double east) {
  CatalogChart chart;
  chart.name = std::move(name);
  chart.north = north;
  chart.west = west;
  chart.south = south;
  chart.east = east;
  return chart;
}

// A catalog with a base chart and a map-information entry.
CatalogBuilder CityCatalog() {
  // Two map-info records are named, but the first test's archive holds only the fuel one. "@base"
  // and "houses" give a chart count of 2.
  CatalogBuilder catalog;
  catalog.Title("City")
      .Version(2)
      .Scale(25000)
      .MapInfo("fuel.txt")
      .MapInfo("missing.txt")
      .Extent(56.0, 37.0, 55.0, 38.0)
      .Chart(Chart("@base", 55.9, 37.1, 55.1, 37.9))
      .Chart(Chart("houses", 55.6, 37.4, 55.5, 37.5));
  return catalog;
}

// A map-table entry outside any table, freed at the end of the test.
struct LooseEntry {
  LooseEntry() { jCoverage::FreeRing(entry); }
  ~LooseEntry() { jMapTableEntry::Free(entry); }
  // Value-initialized, so every field starts at zero or null before Open fills it.
  jMapTableEntry entry{};
};

class ChartSetTest : public ::testing::Test {
 protected:
  // A failed write is recorded with EXPECT, not ASSERT, so the test goes on with the path and
  // fails later on opening it.
  std::u16string Write(const MapArchiveBuilder& archive, std::u16string_view name = u"city.dcm") {
    const std::u16string path = folder.File(name);
    EXPECT_TRUE(archive.WriteTo(path));
    return path;
  }

  ScopedProgramFolder folder;
  LockableContext context;
};

TEST_F(ChartSetTest, OpensStoredAndDeflatedMapArchives) {
  // The same file is rewritten on each pass, once stored and once deflated.
  for (const ArchiveMethod method : {ArchiveMethod::Stored, ArchiveMethod::Deflated}) {
    const std::u16string path = Write(
        MapArchiveBuilder()
            .Add("Catalog", CityCatalog().Build(), method)
            .Add("@base", testsupport::SmallBaseChart(), method)
            .Add("FUEL.TXT", CatalogBuilder::MapInfoText("Fuel", 1, "Arial", 9, 2, 3), method));
    jChartSet mapSet(&context);
    LooseEntry loose;
    ASSERT_EQ(mapSet.Open(path, &loose.entry, false), kMapSetOk);
    EXPECT_TRUE(mapSet.HasArchive());
    EXPECT_NE(mapSet.Archive(), nullptr);
    EXPECT_STREQ(mapSet.title, "City");
    EXPECT_EQ(mapSet.version, 2);
    ASSERT_EQ(mapSet.chartCount, 2);
    // The chart line "@base" reads back through Name() as "base", without its leading '@'.
    EXPECT_STREQ(mapSet.entries[0].Name(), "base");
    // The record whose entry is missing is dropped; the other was read (names match without
    // regard to case).
    ASSERT_EQ(mapSet.mapInfoCount, 1);
    EXPECT_STREQ(mapSet.mapInfos[0].title, "Fuel");
    // A record read from the archive has '*' before the catalog's lower-case name. Texts beside
    // the map, in the last test, keep their full path instead.
    EXPECT_STREQ(mapSet.mapInfos[0].source, "*fuel.txt");
    EXPECT_EQ(mapSet.mapInfos[0].textSize, 9);

    // The scale comes from the catalog's Scale(25000), and the path is the archive's, stored in
    // the entry.
    EXPECT_EQ(loose.entry.Scale(), 25000);
    ASSERT_NE(loose.entry.Path(), nullptr);
    EXPECT_EQ(std::u16string(loose.entry.Path()), path);
  }
}

// Each refusal gives one log line naming the map file, and a refusal with what was found there.
TEST_F(ChartSetTest, OpenResultsForBrokenArchives) {
  const std::string catalog = CityCatalog().Build();
  const std::string base = testsupport::SmallBaseChart();
  // The file holds the 9 bytes of "just text", the value the not-a-zip refusal reports below.
  platform::WriteFileAtomically(folder.File(u"notzip.dcm"), "just text");
  using A = jArchiveRefusal;
  using C = jCatalogRefusal;
  struct Case {
    const char* label;
    std::u16string path;
    int expected;
    A archive;  // what the archive refused, if anything
    C catalog;  // what the catalog refused, if anything
    std::vector<int64_t> values;
  };
  const Case cases[] = {
      {"missing file", folder.File(u"none.dcm"), 1, A::kCannotOpen, C::kNone, {}},
      {"not a zip archive", folder.File(u"notzip.dcm"), 1, A::kNotZip, C::kNone, {9}},
      {"no catalog",
       Write(MapArchiveBuilder().Add("@base", base), u"a.dcm"),
       2,
       A::kNone,
       C::kNoEntry,
       {}},
      {"lower-case catalog name",
       Write(MapArchiveBuilder().Add("catalog", catalog), u"b.dcm"),
       0,
       A::kNone,
       C::kNone,
       {}},
      {"bad extent",
       Write(MapArchiveBuilder().Add("Catalog", "2 1 2 3 4 5 6 7\n"), u"c.dcm"),
       2,
       A::kNone,
       C::kBadExtentLine,
       {1}},
      {"short chart line",
       Write(MapArchiveBuilder().Add("Catalog", "1 56 37 55 38 0 0 0\n\n@base 1 2 3 4 0 0\n"),
             u"d.dcm"),
       2,
       A::kNone,
       C::kBadChartLine,
       {3}},
      {"over-long chart name",
       Write(MapArchiveBuilder().Add(
                 "Catalog", "1 56 37 55 38 0 0 0\n@" + std::string(70, 'n') + " 1 2 0 3 0 0 1\n"),
             u"e.dcm"),
       2,
       A::kNone,
       C::kBadChartLine,
       {2}},
      {"no extent line",
       Write(MapArchiveBuilder().Add("Catalog", "#title City\n"), u"f.dcm"),
       2,
       A::kNone,
       C::kNoExtentLine,
       {1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    testsupport::ClearErrorLog();
    jClearRefusal<A>();
    jClearRefusal<C>();
    // A new set and entry for each case, so no case sees what an earlier one read.
    jChartSet mapSet(&context);
    LooseEntry loose;
    EXPECT_EQ(mapSet.Open(c.path, &loose.entry, false), c.expected);
    if (c.expected != 0) {
      // A failed catalog leaves nothing half read.
      EXPECT_FALSE(mapSet.HasArchive());
      EXPECT_EQ(mapSet.chartCount, 0);
      EXPECT_EQ(loose.entry.Path(), nullptr);
    }
    EXPECT_EQ(jLastRefusal<A>().kind, c.archive);
    EXPECT_EQ(jLastRefusal<C>().kind, c.catalog);
    // The values come from the archive refusal when there is one, and otherwise from the catalog
    // refusal.
    EXPECT_EQ(c.archive != A::kNone ? jLastRefusal<A>().Values() : jLastRefusal<C>().Values(),
              c.values);
    const std::vector<std::string> lines = testsupport::ErrorLogLines();
    if (c.archive == A::kNone && c.catalog == C::kNone) {
      EXPECT_TRUE(lines.empty()) << testsupport::ErrorLogText();
      continue;
    }
    ASSERT_EQ(lines.size(), 1u) << testsupport::ErrorLogText();
    // The one line must contain the map file's path in UTF-8.
    EXPECT_NE(lines[0].find(platform::Utf16ToUtf8(c.path)), std::string::npos) << lines[0];
  }
  // The line itself, as the user reads it, for one of them.
  const std::u16string badExtent = folder.File(u"c.dcm");
  testsupport::ClearErrorLog();
  jChartSet mapSet(&context);
  LooseEntry loose;
  EXPECT_EQ(mapSet.Open(badExtent, &loose.entry, false), 2);
  const std::vector<std::string> lines = testsupport::ErrorLogLines();
  ASSERT_EQ(lines.size(), 1u) << testsupport::ErrorLogText();
  // The exact wording for the bad extent: the line's first number is 2 where marker 1 is expected,
  // and the whole line is quoted.
  EXPECT_NE(lines[0].find(platform::Utf16ToUtf8(badExtent) +
                          ": bad catalog line 1: the extent line is not marker 1 and four "
                          "numbers: \"2 1 2 3 4 5 6 7\""),
            std::string::npos)
      << lines[0];
}

// Finds the central-directory header of the archive's first entry.
size_t CentralHeader(const std::string& zip) {
  // Searches for the ZIP central-directory header signature. With one entry in the archive, the
  // first match is that entry's header.
  const size_t at = zip.find(std::string("PK\x01\x02", 4));
  EXPECT_NE(at, std::string::npos);
  return at;
}

TEST_F(ChartSetTest, ACatalogThatCannotBeOpenedOrReadWholeGivesThree) {
  // An unknown compression method: the entry is found but cannot be opened.
  {
    const std::u16string path =
        Write(MapArchiveBuilder().Add("Catalog", CityCatalog().Build(), ArchiveMethod::Stored),
              u"method.dcm");
    std::string zip = testsupport::ReadFileText(path);
    zip[8] = 99;  // local header's method
    // Offset 10 of a central-directory header is its method field. Both headers get 99, so they
    // agree and only the unknown method stops the open.
    zip[CentralHeader(zip) + 10] = 99;
    ASSERT_TRUE(platform::WriteFileAtomically(path, zip));
    jChartSet mapSet(&context);
    EXPECT_EQ(mapSet.Open(path, nullptr, false), kMapSetReadError);
  }
  // Damaged deflated data: the read stops short.
  {
    std::string text = CityCatalog().Build();
    // Two hundred note lines with different numbers make the deflated data long enough that the
    // bytes overwritten below lie inside it.
    for (int i = 0; i < 200; ++i) text += "#note: line " + std::to_string(i * 7919) + "\n";
    const std::u16string path =
        Write(MapArchiveBuilder().Add("Catalog", text, ArchiveMethod::Deflated), u"damaged.dcm");
    std::string zip = testsupport::ReadFileText(path);
    // The data begins after the 30-byte fixed local header and the entry's name. This offset holds
    // only while the builder writes no extra field.
    const size_t data = 30 + std::strlen("Catalog");
    // Forty 0xFF bytes, from 20 to 60 bytes into the compressed data.
    for (size_t i = data + 20; i < data + 60; ++i) zip[i] = static_cast<char>(0xFF);
    ASSERT_TRUE(platform::WriteFileAtomically(path, zip));
    jChartSet mapSet(&context);
    EXPECT_EQ(mapSet.Open(path, nullptr, false), kMapSetReadError);
    EXPECT_FALSE(mapSet.HasArchive());
  }
}

TEST_F(ChartSetTest, NoMemoryForTheCatalogGivesFour) {
  testsupport::HeapFailures heapFailures;
  const std::string catalog = CityCatalog().Build();
  const std::u16string path = Write(MapArchiveBuilder().Add("Catalog", catalog));
  // Only a request of exactly the catalog's size plus one fails. A 300-byte catalog, for example,
  // fails only a 301-byte request, so every other allocation of the open still succeeds.
  const uint32_t catalogBlock = static_cast<uint32_t>(catalog.size() + 1);
  heapFailures.Fail([catalogBlock](uint32_t size) { return size == catalogBlock; });
  jChartSet mapSet(&context);
  EXPECT_EQ(mapSet.Open(path, nullptr, false), kMapSetNoMemory);
  // Failures stop before the checks, so the test's own allocations are not refused.
  heapFailures.Stop();
  EXPECT_FALSE(mapSet.HasArchive());

  // An entry that declares more than a catalog can be is refused before anything is allocated.
  std::string huge = CityCatalog().Build();
  // One byte over kMaxCatalogBytes, padded with spaces. Deflated, the spaces keep the file small
  // while the entry still declares the full size.
  huge.resize(kMaxCatalogBytes + 1, ' ');
  const std::u16string hugePath =
      Write(MapArchiveBuilder().Add("Catalog", huge, ArchiveMethod::Deflated), u"huge.dcm");
  bool askedForHuge = false;
  // The predicate never fails a request. It only records whether anything larger than the limit
  // was asked for.
  heapFailures.Fail([&askedForHuge](uint32_t size) {
    askedForHuge = askedForHuge || size > kMaxCatalogBytes;
    return false;
  });
  // kMapSetNoMemory comes back even though no request failed: the declared size alone is refused.
  EXPECT_EQ(mapSet.Open(hugePath, nullptr, false), kMapSetNoMemory);
  heapFailures.Stop();
  EXPECT_FALSE(askedForHuge);
  // Resets the out-of-memory flag the refused opens may have set, so it does not carry into later
  // tests.
  SetOutOfMemoryFlag(0);
}

// A square ring in chart units, clockwise or not as listed.
std::vector<ChartPoint> Square(bool reverse) {
  // Six points: (5000, 9000) lies on the top edge between (9000, 9000) and (1000, 9000), and the
  // last point repeats the first to close the ring.
  std::vector<ChartPoint> ring = {{1000, 1000}, {9000, 1000}, {9000, 9000},
                                  {5000, 9000}, {1000, 9000}, {1000, 1000}};
  // Reversing flips the direction, and the ring stays closed because its first and last points are
  // equal.
  if (reverse) std::reverse(ring.begin(), ring.end());
  return ring;
}

// Copies all pointCount points, the closing one included.
std::vector<jPoint> RingOf(const jMapTableEntry& entry) {
  return std::vector<jPoint>(entry.points, entry.points + entry.pointCount);
}

// Exact equality in the same order, so two rings match only when they also start at the same
// point.
bool SameRing(const std::vector<jPoint>& a, const std::vector<jPoint>& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (a[i].x != b[i].x || a[i].y != b[i].y) return false;
  }
  return true;
}

TEST_F(ChartSetTest, TheCoverageChartGivesACounterClockwiseCleanRing) {
  std::vector<std::vector<jPoint>> rings;
  struct Variant {
    const char* label;
    std::string chart;
  };
  const std::vector<Variant> variants = {
      {"one way", testsupport::RingObjectChart(Square(false))},
      {"the other way", testsupport::RingObjectChart(Square(true))},
      // The same outline in two parts, the second stored backwards.
      {"parts", testsupport::RingPartsChart({{{1000, 1000}, {9000, 1000}, {9000, 9000}},
                                             {{1000, 1000}, {1000, 9000}, {5000, 9000}}},
                                            {false, true})},
  };
  for (const Variant& v : variants) {
    // The catalog names "outline" as its coverage chart, and the archive holds the ring under that
    // name.
    const std::u16string path = Write(MapArchiveBuilder()
                                          .Add("Catalog", CatalogBuilder()
                                                              .Coverage("outline")
                                                              .Extent(56, 37, 55, 38)
                                                              .Chart(Chart("@base", 1, 1, 0, 2))
                                                              .Build())
                                          .Add("outline", v.chart));
    jChartSet mapSet(&context);
    LooseEntry loose;
    ASSERT_EQ(mapSet.Open(path, &loose.entry, false), kMapSetOk) << v.label;
    const jMapTableEntry& entry = loose.entry;
    // Four corners and the closing point: the collinear middle point is gone.
    ASSERT_EQ(entry.pointCount, 5) << v.label;
    EXPECT_EQ(entry.points[0].x, entry.points[4].x);
    EXPECT_EQ(entry.points[0].y, entry.points[4].y);
    // Orientation is taken over the four corners without the closing point. A positive result is
    // the counter-clockwise ring the test's name asks for.
    EXPECT_GT(RingOrientation(entry.points, entry.pointCount - 1), 0) << v.label;
    // x is checked against the latitude bounds and y against the longitude bounds.
    for (const jPoint& p : RingOf(entry)) {
      EXPECT_TRUE(p.x >= entry.minLat && p.x <= entry.maxLat && p.y >= entry.minLon &&
                  p.y <= entry.maxLon);
    }
    EXPECT_LT(entry.minLat, entry.maxLat);
    rings.push_back(RingOf(entry));
  }
  // Both directions of the square give identical rings, start point included, so the reader puts
  // each ring into one direction.
  EXPECT_TRUE(SameRing(rings[0], rings[1]));
  // The parts, the second walked backwards, make the same outline.
  EXPECT_TRUE(SameRing(rings[2], rings[0]));
}

TEST_F(ChartSetTest, CoverageChartResultsPassThrough) {
  // Four charts that cannot give a ring the normal way: a lone point feature, an object with no
  // feature, a composite of sub-objects, and a good square under projection kind 2.
  mapwriter::ChartBuilder pointOnly;
  pointOnly.AddPointFeature(pointOnly.AddPoint(5, 5));
  mapwriter::ChartBuilder noFeatures;
  noFeatures.AddObject({{1, 1}, {2, 2}});
  mapwriter::ChartBuilder composite;
  composite.AddCompositeFeature(composite.AddSubFeatureBlock(
      {mapwriter::ChartWord::SubObject(composite.AddObject({{1, 1}, {5, 1}, {5, 5}}))}));
  mapwriter::ChartBuilder otherKind;
  otherKind.AddObjectFeature(otherKind.AddObject(Square(false)));
  mapwriter::ChartProjection projection;
  projection.kind = 2;
  otherKind.Projection(projection);
  struct Case {
    const char* label;
    std::string chart;
    int expected;
  };
  // Geometry that is not a usable ring gives 2, the projection gives 5, and a chart cut at 120
  // bytes gives 3.
  const Case cases[] = {
      {"point geometry", pointOnly.Build(), 2},
      {"no features", noFeatures.Build(), 2},
      {"composite geometry", composite.Build(), 2},
      {"projection kind", otherKind.Build(), 5},
      {"truncated", testsupport::RingObjectChart(Square(false)).substr(0, 120), 3},
  };
  const std::string catalog = CatalogBuilder()
                                  .Coverage("outline")
                                  .Extent(56, 37, 55, 38)
                                  .Chart(Chart("@base", 1, 1, 0, 2))
                                  .Build();
  for (const Case& c : cases) {
    const std::u16string path =
        Write(MapArchiveBuilder().Add("Catalog", catalog).Add("outline", c.chart));
    jChartSet mapSet(&context);
    LooseEntry loose;
    EXPECT_EQ(mapSet.Open(path, &loose.entry, false), c.expected) << c.label;
    // The catalog stays read for the caller, who closes the map set.
    EXPECT_TRUE(mapSet.HasArchive()) << c.label;
    EXPECT_EQ(mapSet.chartCount, 1) << c.label;
  }
  // A coverage chart the archive does not hold.
  const std::u16string path = Write(MapArchiveBuilder().Add("Catalog", catalog));
  jChartSet mapSet(&context);
  LooseEntry loose;
  // A coverage chart named in the catalog but absent from the archive gives 1.
  EXPECT_EQ(mapSet.Open(path, &loose.entry, false), 1);
}

TEST_F(ChartSetTest, WithoutACoverageChartTheCoverageIsTheBaseExtentOrTheMapsExtent) {
  struct Case {
    const char* label;
    std::string catalog;
    double north, west, south, east;
  };
  // "*@last" counts as a base entry despite its '*', and as the last base line it wins over
  // "@first". "other" is not a base entry. Without any base entry, the map's extent is used.
  const Case cases[] = {
      {"last base entry",
       CatalogBuilder()
           .Extent(56, 37, 55, 38)
           .Chart(Chart("@first", 55.9, 37.1, 55.1, 37.9))
           .Chart(Chart("other", 55.8, 37.2, 55.2, 37.8))
           .Chart(Chart("*@last", 55.7, 37.3, 55.3, 37.7))
           .Build(),
       55.7, 37.3, 55.3, 37.7},
      {"map extent",
       CatalogBuilder().Extent(56, 37, 55, 38).Chart(Chart("plain", 1, 1, 0, 2)).Build(), 56, 37,
       55, 38},
  };
  for (const Case& c : cases) {
    const std::u16string path = Write(MapArchiveBuilder().Add("Catalog", c.catalog));
    jChartSet mapSet(&context);
    LooseEntry loose;
    ASSERT_EQ(mapSet.Open(path, &loose.entry, false), kMapSetOk) << c.label;
    // The extents of entries are floats; the map's extent is a double.
    const bool fromEntry = std::string(c.label) == "last base entry";
    auto tenths = [fromEntry](double degrees) {
      const double radians = degrees * kRadiansPerDegree;
      // An entry's extent goes through float, so that case rounds the radians to float before
      // RadiansToTenths, to give the same tenths the code stores.
      return RadiansToTenths(fromEntry ? static_cast<double>(static_cast<float>(radians))
                                       : radians);
    };
    ASSERT_EQ(loose.entry.pointCount, 5) << c.label;
    // points[0] is the north-west corner and points[2] the south-east one of the five-point ring.
    EXPECT_EQ(loose.entry.points[0].x, tenths(c.north)) << c.label;
    EXPECT_EQ(loose.entry.points[0].y, tenths(c.west)) << c.label;
    EXPECT_EQ(loose.entry.points[2].x, tenths(c.south)) << c.label;
    EXPECT_EQ(loose.entry.points[2].y, tenths(c.east)) << c.label;
    EXPECT_EQ(loose.entry.minLat, tenths(c.south)) << c.label;
    EXPECT_EQ(loose.entry.maxLon, tenths(c.east)) << c.label;
    EXPECT_GT(RingOrientation(loose.entry.points, 4), 0) << c.label;
  }
}

TEST_F(ChartSetTest, ReopeningKeepsTheSamePathAndReplacesAnother) {
  const std::u16string first =
      Write(MapArchiveBuilder().Add("Catalog", CityCatalog().Build()), u"one.dcm");
  const std::u16string second =
      Write(MapArchiveBuilder().Add("Catalog", CityCatalog().Build()), u"two.dcm");
  jChartSet mapSet(&context);
  LooseEntry loose;
  ASSERT_EQ(mapSet.Open(first, &loose.entry, false), 0);
  // The path block Open stored in the entry, kept to compare its address after the second open.
  const char16_t* held = loose.entry.Path();
  ASSERT_EQ(mapSet.Open(first, &loose.entry, false), 0);
  EXPECT_EQ(loose.entry.Path(), held);  // the same block: nothing was copied
  // Another path replaces the stored one. With the last argument true, the set keeps no chart
  // lines.
  ASSERT_EQ(mapSet.Open(second, &loose.entry, true), 0);
  EXPECT_EQ(std::u16string(loose.entry.Path()), second);
  EXPECT_EQ(mapSet.chartCount, 0);  // catalog only
}

// Listing a map by its head must leave the map table as opening it whole would (its coverage,
// titles, scales and the catalog's own layer switches), with the map itself still unopened.
TEST_F(ChartSetTest, ReadingTheHeadListsTheMapAsOpeningItWould) {
  // A chart line with its own layer name and whether that layer is switched off.
  auto layered = [](const char* name, const char* layer, bool off) {
    CatalogChart chart = Chart(name, 55.6, 37.4, 55.5, 37.5);
    chart.layer = layer;
    chart.layerOff = off;
    return chart;
  };
  // Head lines shared by every case, including the "outline" coverage chart, so ReadHead can list
  // the map without opening it.
  auto base = [] {
    CatalogBuilder catalog;
    catalog.Title("Region")
        .LocalTitle("Regio")
        .Copyright("(c) maps")
        .CodePage(1252)
        .Version(3)
        .Subversion(17)
        .Scale(10000)
        .MaxScale(100000)
        .Coverage("outline");
    return catalog;
  };
  struct Case {
    const char* label;
    std::string catalog;
  };
  const Case cases[] = {
      {"no layers", base()
                        .Extent(56, 37, 55, 38)
                        .Chart(Chart("@base", 55.9, 37.1, 55.1, 37.9))
                        .Chart(Chart("houses", 55.6, 37.4, 55.5, 37.5))
                        .Build()},
      // Layers named on chart lines, one switched off, after charts of none.
      {"chart lines' layers", base()
                                  .Extent(56, 37, 55, 38)
                                  .Chart(Chart("@base", 55.9, 37.1, 55.1, 37.9))
                                  .Chart(layered("houses", "Buildings", false))
                                  .Chart(layered("trees", "Parks", true))
                                  .Chart(layered("houses.2", "Buildings", false))
                                  .Build()},
      // "#layer" lines in the head and between charts; an "off" layer no chart is in hides
      // nothing, and a chart line's own layer wins over the one in force.
      {"layer lines", base()
                          .Layer("Sea")
                          .Extent(56, 37, 55, 38)
                          .Chart(Chart("@base", 55.9, 37.1, 55.1, 37.9))
                          .Layer("Parks", true)
                          .Chart(Chart("trees", 55.6, 37.4, 55.5, 37.5))
                          .Chart(layered("houses", "Buildings", false))
                          .Layer("Empty", true)
                          .Layer("Rail")
                          .Chart(Chart("rail", 55.6, 37.4, 55.5, 37.5))
                          .Build()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    const std::u16string path =
        Write(MapArchiveBuilder()
                  .Add("Catalog", c.catalog)
                  .Add("outline", testsupport::RingObjectChart(Square(false))));
    jChartSet whole(&context);
    LooseEntry opened;
    ASSERT_EQ(whole.Open(path, &opened.entry, false), kMapSetOk);

    jChartSet listed(&context);
    LooseEntry head;
    ASSERT_EQ(listed.ReadHead(path, head.entry), kMapSetOk);
    // With a coverage chart, ReadHead keeps neither the archive nor any chart line.
    EXPECT_FALSE(listed.HasArchive());
    EXPECT_EQ(listed.chartCount, 0);
    ASSERT_NE(head.entry.Path(), nullptr);
    EXPECT_EQ(std::u16string(head.entry.Path()), path);
    EXPECT_TRUE(SameRing(RingOf(head.entry), RingOf(opened.entry)));
    EXPECT_EQ(head.entry.minLat, opened.entry.minLat);
    EXPECT_EQ(head.entry.maxLon, opened.entry.maxLon);
    EXPECT_EQ(head.entry.Scale(), opened.entry.Scale());
    EXPECT_STREQ(listed.title, whole.title);
    EXPECT_STREQ(listed.localTitle, whole.localTitle);
    EXPECT_STREQ(listed.copyright, whole.copyright);
    EXPECT_EQ(listed.codePage, whole.codePage);
    EXPECT_EQ(listed.version, whole.version);
    EXPECT_EQ(listed.subversion, whole.subversion);
    EXPECT_EQ(listed.maxScale, whole.maxScale);
    ASSERT_EQ(listed.layerCount, whole.layerCount);
    for (int i = 0; i < whole.layerCount; ++i)
      EXPECT_STREQ(listed.layerNames[i], whole.layerNames[i]);
    // The entry's hidden-layer mask from the head must equal the mask of the set opened whole.
    EXPECT_EQ(head.entry.HiddenLayerMask(), whole.HiddenLayerMask());

    // Opened later with the listed switches, the map is the one opened whole.
    ASSERT_EQ(listed.Open(path, &head.entry, false), kMapSetOk);
    // The mask listed in the entry is handed to the set after Open, as a caller reopening the
    // listed map would do.
    listed.SetHiddenLayerMask(head.entry.HiddenLayerMask());
    EXPECT_EQ(listed.chartCount, whole.chartCount);
    EXPECT_EQ(listed.layerCount, whole.layerCount);
    EXPECT_EQ(listed.HiddenLayerMask(), whole.HiddenLayerMask());
    for (int32_t i = 0; i < whole.chartCount; ++i) {
      EXPECT_EQ(listed.entries[i].layer, whole.entries[i].layer) << whole.entries[i].name;
    }
  }
  // In "layer lines" Parks, the second layer, is hidden; "Empty", off but holding no chart,
  // hides nothing.
  jChartSet probe(&context);
  LooseEntry probed;
  ASSERT_EQ(probe.ReadHead(Write(MapArchiveBuilder()
                                     .Add("Catalog", cases[2].catalog)
                                     .Add("outline", testsupport::RingObjectChart(Square(false)))),
                           probed.entry),
            kMapSetOk);
  // Layers are numbered as they appear: Sea 0, Parks 1. Parks is off, so only bit 1 (0x2) is set.
  // "Empty" is off but holds no chart and adds no bit.
  EXPECT_EQ(probed.entry.HiddenLayerMask(), 0x2u);
}

TEST_F(ChartSetTest, AMapWithoutACoverageChartIsOpenedWholeAndABrokenOneIsRefused) {
  const std::u16string plain = Write(MapArchiveBuilder().Add("Catalog", CityCatalog().Build()));
  jChartSet mapSet(&context);
  LooseEntry loose;
  // Without a coverage chart, ReadHead opens the map whole, because the coverage comes from the
  // base chart line.
  ASSERT_EQ(mapSet.ReadHead(plain, loose.entry), kMapSetOk);
  // Its coverage is the base chart's extent: every chart line is read.
  EXPECT_TRUE(mapSet.HasArchive());
  EXPECT_EQ(mapSet.chartCount, 2);
  EXPECT_EQ(loose.entry.pointCount, 5);

  struct Case {
    const char* label;
    MapArchiveBuilder archive;
    int expected;
  };
  const std::string withCoverage = CatalogBuilder()
                                       .Coverage("outline")
                                       .Extent(56, 37, 55, 38)
                                       .Chart(Chart("@base", 1, 1, 0, 2))
                                       .Build();
  Case cases[] = {
      {"no catalog", MapArchiveBuilder().Add("outline", "x"), kMapSetBadCatalog},
      {"no extent line", MapArchiveBuilder().Add("Catalog", "#title:x\n"), kMapSetBadCatalog},
      {"no coverage chart", MapArchiveBuilder().Add("Catalog", withCoverage), kMapSetCannotOpen},
      {"a truncated coverage chart",
       MapArchiveBuilder()
           .Add("Catalog", withCoverage)
           .Add("outline", testsupport::RingObjectChart(Square(false)).substr(0, 120)),
       kMapSetReadError},
  };
  for (Case& c : cases) {
    jChartSet broken(&context);
    LooseEntry entry;
    // Every case rewrites broken.dcm, and each refusal must leave the set without an archive.
    EXPECT_EQ(broken.ReadHead(Write(c.archive, u"broken.dcm"), entry.entry), c.expected) << c.label;
    EXPECT_FALSE(broken.HasArchive()) << c.label;
  }
  jChartSet missing(&context);
  LooseEntry entry;
  // A file that does not exist gives kMapSetCannotOpen, as the archive without its coverage chart
  // does.
  EXPECT_EQ(missing.ReadHead(folder.File(u"missing.dcm"), entry.entry), kMapSetCannotOpen);
}

// A map set with charts in its entries, as loading would leave them.
class LoadedChartSetTest : public ChartSetTest {
 protected:
  void SetUp() override {
    // Four chart lines at indices 0 to 3: "@base", "plain", "*star" and "other".
    const std::u16string path =
        Write(MapArchiveBuilder().Add("Catalog", CatalogBuilder()
                                                     .Extent(56, 37, 55, 38)
                                                     .Chart(Chart("@base", 1, 1, 0, 2))
                                                     .Chart(Chart("plain", 1, 1, 0, 2))
                                                     .Chart(Chart("*star", 1, 1, 0, 2))
                                                     .Chart(Chart("other", 1, 1, 0, 2))
                                                     .Build()));
    mapSet = std::make_unique<jChartSet>(&context);
    ASSERT_EQ(mapSet->Open(path, nullptr, false), 0);
    for (int32_t i = 0; i < mapSet->chartCount; ++i) {
      // Each entry gets an empty chart and a mark with id i + 1. A one-step route and the edited
      // flag follow, so every kind of unloading has something to drop.
      mapSet->entries[i].chart = new jUpdatableChart();
      context.AddMarkObject(mapSet->entries[i].chart, static_cast<uint32_t>(i + 1));
    }
    mapSet->router.pathCount = 1;
    mapSet->router.path = static_cast<int32_t*>(jCalloc(1, sizeof(int32_t), __FILE__, __LINE__));
    mapSet->flags |= jChartSetBase::kFlagEdited;
  }

  // Counts the entries that still hold a chart.
  int Loaded() const {
    int loaded = 0;
    for (int32_t i = 0; i < mapSet->chartCount; ++i) loaded += mapSet->entries[i].chart != nullptr;
    return loaded;
  }
  // Counts the marks left in the context's list.
  int Marks() const {
    int count = 0;
    for (const jPointNode* node = context.Marks().Head(); node != nullptr; node = node->next)
      ++count;
    return count;
  }

  std::unique_ptr<jChartSet> mapSet;
};

TEST_F(LoadedChartSetTest, UnloadingOrdinaryChartsKeepsTheFlaggedOnesAndTheRoute) {
  mapSet->activeEntry = 0;
  // Only entries 1 and 3 are released. Two were released, entries 1 and 3 are empty, so the base
  // entry 0 and the starred entry 2 are the kept ones.
  EXPECT_EQ(mapSet->UnloadCharts(kUnloadOrdinaryCharts), 2);
  EXPECT_EQ(mapSet->entries[1].chart, nullptr);
  EXPECT_EQ(mapSet->entries[3].chart, nullptr);
  EXPECT_NE(mapSet->entries[0].chart, nullptr);
  EXPECT_EQ(Marks(), 2);  // the marks of released charts went with them
  EXPECT_TRUE(mapSet->router.HasRoute());
  EXPECT_NE(mapSet->flags & jChartSetBase::kFlagEdited, 0);
  EXPECT_EQ(mapSet->activeEntry, 0);
  // A second ordinary unload finds nothing left to release and returns 0.
  EXPECT_EQ(mapSet->UnloadCharts(kUnloadOrdinaryCharts), 0);
}

TEST_F(LoadedChartSetTest, UnloadingFlaggedChartsClearsTheRouteAndTheEditedMark) {
  mapSet->activeEntry = 0;
  // The flagged unload releases two charts. With the route lock it also clears the route and the
  // edited flag, and the active entry becomes -1.
  EXPECT_EQ(mapSet->UnloadCharts(kUnloadFlaggedCharts), 2);
  EXPECT_EQ(Loaded(), 2);
  EXPECT_EQ(Marks(), 2);
  EXPECT_FALSE(mapSet->router.HasRoute());
  EXPECT_EQ(mapSet->flags & jChartSetBase::kFlagEdited, 0);
  EXPECT_EQ(mapSet->activeEntry, -1);
  EXPECT_GE(context.TimesTaken(testsupport::HeadlessContext::kRoute), 1);
  // The remaining two charts go with kUnloadAllCharts, and their marks with them.
  EXPECT_EQ(mapSet->UnloadCharts(kUnloadAllCharts), 2);
  EXPECT_EQ(Loaded(), 0);
  EXPECT_EQ(Marks(), 0);
}

TEST_F(LoadedChartSetTest, ReleasingTheBaseChartFreesTheGraphMadeOfIt) {
  jRouter& router = mapSet->router;
  // Frees any earlier graph, then builds one on the base chart with three zeroed edges.
  const auto giveGraph = [&] {
    router.FreeGraph();
    router.chart = mapSet->entries[0].chart;
    router.roadCount = 1;
    router.edges = static_cast<jRouterEdge*>(jCalloc(3, sizeof(jRouterEdge), __FILE__, __LINE__));
  };
  giveGraph();
  EXPECT_EQ(mapSet->UnloadCharts(kUnloadOrdinaryCharts), 2);
  // The ordinary unload leaves the base chart, so the graph built on it stays.
  EXPECT_TRUE(router.HasGraph());  // its chart stays

  context.failRoute = true;
  // Without the route lock, the base chart whose graph the router holds is kept, and only the
  // starred chart is released.
  EXPECT_EQ(mapSet->UnloadCharts(kUnloadAllCharts), 1);  // the star chart only
  EXPECT_NE(mapSet->entries[0].chart, nullptr);
  EXPECT_EQ(router.chart, mapSet->entries[0].chart);
  EXPECT_TRUE(router.HasGraph());

  context.failRoute = false;
  const int routeLocks = context.TimesTaken(testsupport::HeadlessContext::kRoute);
  // With the lock, the base chart goes, the router forgets the chart and frees its graph, and the
  // lock count rises.
  EXPECT_EQ(mapSet->UnloadCharts(kUnloadAllCharts), 1);
  EXPECT_EQ(mapSet->entries[0].chart, nullptr);
  EXPECT_EQ(router.chart, nullptr);
  EXPECT_FALSE(router.HasGraph());
  EXPECT_GT(context.TimesTaken(testsupport::HeadlessContext::kRoute), routeLocks);
}

TEST_F(LoadedChartSetTest, ClearRouteNeedsTheRouteLock) {
  context.failRoute = true;
  // Without the route lock, ClearRoute returns 0 and the route stays.
  EXPECT_EQ(mapSet->ClearRoute(), 0);
  EXPECT_TRUE(mapSet->router.HasRoute());
  context.failRoute = false;
  EXPECT_EQ(mapSet->ClearRoute(), 1);
  EXPECT_FALSE(mapSet->router.HasRoute());
}

TEST_F(LoadedChartSetTest, BaseChartPrefersTheActiveBaseEntry) {
  // With the base entry loaded, BaseChart returns its chart, and activeEntry is 0 after the call.
  EXPECT_EQ(mapSet->BaseChart(), mapSet->entries[0].chart);
  EXPECT_EQ(mapSet->activeEntry, 0);
  mapSet->activeEntry = 1;  // not a base entry
  // An active entry that is not a base entry is replaced by entry 0.
  EXPECT_EQ(mapSet->BaseChart(), mapSet->entries[0].chart);
  EXPECT_EQ(mapSet->activeEntry, 0);
  mapSet->entries[0].Release();
  // Once the base chart is released, the result is null, but activeEntry stays 0.
  EXPECT_EQ(mapSet->BaseChart(), nullptr);
  EXPECT_EQ(mapSet->activeEntry, 0);
}

TEST_F(LoadedChartSetTest, FreeingTheMapSetRemovesEveryMarkOfItsCharts) {
  // Destroying the set must remove every mark added for its charts.
  mapSet.reset();
  EXPECT_EQ(Marks(), 0);
}

TEST_F(LoadedChartSetTest, TheContextFreesLoadedMapSetsAtItsEnd) {
  // Leaks or calls into the half-destroyed context show under the sanitizers.
  auto owner = std::make_unique<LockableContext>();
  // The set is handed to the map-table entry, and destroying the context must free it along with
  // its chart and mark.
  jMapTableEntry* entry = owner->MapTable().AddEntry();
  ASSERT_NE(entry, nullptr);
  auto* set = new jChartSet(owner.get());
  entry->SetMapSet(set);
  ASSERT_NE(set->AddEntry(), nullptr);
  std::strcpy(set->entries[0].name, "@base");
  set->entries[0].chart = new jUpdatableChart();
  owner->AddMarkObject(set->entries[0].chart, 1);
  owner.reset();
}

// ---- Context operations on map sets ----

class CountingContext : public LockableContext {
 public:
  // Counts map-change notifications, so the test can tell how many times the context reports one.
  void OnMapChanged() override { ++mapChanges; }
  int mapChanges = 0;
};

TEST_F(ChartSetTest, ContextUnloadChartsWalksEveryMapAndForgetsTheFurtherMap) {
  CountingContext owner;
  const std::u16string path =
      Write(MapArchiveBuilder().Add("Catalog", CatalogBuilder()
                                                   .Extent(56, 37, 55, 38)
                                                   .Chart(Chart("@base", 1, 1, 0, 2))
                                                   .Chart(Chart("cell", 1, 1, 0, 2))
                                                   .Build()));
  // Three map entries open the same archive, each with a base and a "cell" chart loaded.
  for (int i = 0; i < 3; ++i) {
    jMapTableEntry* entry = owner.MapTable().AddEntry();
    auto* set = new jChartSet(&owner);
    entry->SetMapSet(set);
    ASSERT_EQ(set->Open(path, entry, false), 0);
    for (int32_t k = 0; k < set->chartCount; ++k) set->entries[k].chart = new jUpdatableChart();
  }
  // The further map is set to 1 and the view-changed flag cleared, so the checks below show what
  // each unload changes.
  owner.MapTable().further = 1;
  owner.SetViewChanged(false);
  // The ordinary unload releases the three "cell" charts. The further map is kept and no
  // notification is sent.
  EXPECT_EQ(owner.UnloadCharts(kUnloadOrdinaryCharts), 3);
  EXPECT_EQ(owner.MapTable().further, 1);
  EXPECT_EQ(owner.mapChanges, 0);
  // The flagged unload releases the three base charts, forgets the further map and sends one
  // notification for the whole call, without setting the view-changed flag.
  EXPECT_EQ(owner.UnloadCharts(kUnloadFlaggedCharts), 3);
  EXPECT_EQ(owner.MapTable().further, -1);
  EXPECT_EQ(owner.mapChanges, 1);
  EXPECT_FALSE(owner.ViewChanged());
}

TEST_F(ChartSetTest, HasMapDataCountsAnOpenOrLostArchiveAndAttachedCharts) {
  EXPECT_FALSE(context.HasMapData());
  jMapTableEntry* entry = context.MapTable().AddEntry();
  auto* set = new jChartSet(&context);
  entry->SetMapSet(set);
  // Index 0 makes the entry just added the current map. Before Open, it still has no data.
  context.MapTable().current = 0;
  EXPECT_FALSE(context.HasMapData());
  ASSERT_EQ(
      set->Open(Write(MapArchiveBuilder().Add("Catalog", CityCatalog().Build())), entry, false), 0);
  EXPECT_TRUE(context.HasMapData());
  // After LoseArchive the state is Lost and there is no archive, yet the map still counts as
  // having data.
  set->LoseArchive();
  EXPECT_EQ(set->GetArchiveState(), jChartSet::ArchiveState::Lost);
  EXPECT_EQ(set->Archive(), nullptr);
  EXPECT_TRUE(context.HasMapData());
  // Close removes the data and the chart lines.
  set->Close();
  EXPECT_FALSE(context.HasMapData());
  EXPECT_EQ(set->chartCount, 0);
}

TEST(ContextSettings, SetTurnSettingsKeepsWhatIsNegative) {
  LockableContext context;
  // The negative second and fourth arguments keep what was there. The test expects 4 and 255 for
  // those fields.
  context.SetTurnSettings(20, -1, 5, -3);
  EXPECT_EQ(context.Defaults().cross2Left, 20);
  EXPECT_EQ(context.Defaults().cross2Right, 4);
  EXPECT_EQ(context.Defaults().cross2Forward, 5);
  EXPECT_EQ(context.Defaults().cross2UTurn, 255);
}

TEST_F(ChartSetTest, MapInformationTextsBesideTheMap) {
  const std::u16string good = folder.File(u"city.fuel.txt");
  ASSERT_TRUE(platform::WriteFileAtomically(
      good, CatalogBuilder::MapInfoText("Fuel", 1, "Arial", 10, 2, 3) + "\r\nsecond line"));
  const std::u16string replacement = folder.File(u"city.fuel2.txt");
  // A record with the same title "Fuel" replaces the first one instead of being added, so the
  // count stays 1 and its third field becomes 4.
  ASSERT_TRUE(platform::WriteFileAtomically(replacement, "1|Fuel|4"));
  const std::u16string other = folder.File(u"city.banks.txt");
  ASSERT_TRUE(platform::WriteFileAtomically(other, "1|Banks"));
  const std::u16string bad = folder.File(u"city.bad.txt");
  // "3|Not a record" is refused with 0 and leaves the record in place. A missing file and a null
  // set with no current map are also refused.
  ASSERT_TRUE(platform::WriteFileAtomically(bad, "3|Not a record"));

  jChartSet given(&context);
  EXPECT_EQ(context.AddMapInfoText(&given, good), 1);
  ASSERT_EQ(given.mapInfoCount, 1);
  EXPECT_EQ(given.mapInfos[0].textSize, 10);
  // A text beside the map keeps its full path as the source, with no '*' before it.
  EXPECT_EQ(std::string(given.mapInfos[0].source), platform::Utf16ToUtf8(good));
  EXPECT_EQ(context.AddMapInfoText(&given, replacement), 1);
  ASSERT_EQ(given.mapInfoCount, 1);
  EXPECT_EQ(given.mapInfos[0].thirdField, 4);
  EXPECT_EQ(context.AddMapInfoText(&given, bad), 0);
  EXPECT_EQ(context.AddMapInfoText(&given, folder.File(u"absent.txt")), 0);
  EXPECT_EQ(context.AddMapInfoText(nullptr, other), 0);

  // With a current map whose archive is open, the record goes there instead.
  jMapTableEntry* entry = context.MapTable().AddEntry();
  auto* current = new jChartSet(&context);
  entry->SetMapSet(current);
  context.MapTable().current = 0;
  ASSERT_EQ(current->Open(Write(MapArchiveBuilder().Add(
                              "Catalog", CatalogBuilder().Extent(1, 0, 0, 1).Build())),
                          entry, false),
            0);
  EXPECT_EQ(context.AddMapInfoText(&given, other), 1);
  EXPECT_EQ(given.mapInfoCount, 1);
  ASSERT_EQ(current->mapInfoCount, 1);
  EXPECT_STREQ(current->mapInfos[0].title, "Banks");
}

}  // namespace
