// mapgen's "Router.ndx" (tools/mapgen/RouterEntry.cpp) and its --router option.
#include "tools/mapgen/RouterEntry.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/jRouterTypes.h"
#include "engine/map/jArchive.h"
#include "engine/map/jCatalog.h"
#include "platform/files/File.h"
#include "engine/map/chart/jUpdatableChart.h"
#include "tests/support/builders/MapFixtures.h"
#include "tests/support/builders/NdxWriter.h"
#include "tests/support/builders/RoadMapBuilder.h"
#include "tests/support/program/TempFolder.h"
#include "tools/mapgen/city/DemoCity.h"
#include "tools/mapgen/MapArchiveFile.h"
#include "tools/mapgen/MapgenOptions.h"

namespace {

using testsupport::NdxArrays;

// A small demo city, to keep graph building and archive writing quick.
constexpr mapgen::CityOptions kCity{4, 3};

TEST(RouterEntry, RouterOptionIsAFlagAnywhereOnTheLine) {
  // The flag placed first and placed last on the line; both must set router.
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"--router", "--out", "a.dcm"},
        std::vector<std::string>{"--grid", "4", "--out", "a.dcm", "--router"}}) {
    mapgen::MapgenOptions options;
    std::string error;
    ASSERT_TRUE(mapgen::ParseMapgenOptions(args, options, error)) << error;
    EXPECT_TRUE(options.router);
  }
  mapgen::MapgenOptions options;
  std::string error;
  // Without the flag, router stays false.
  ASSERT_TRUE(mapgen::ParseMapgenOptions({"--out", "a.dcm"}, options, error));
  EXPECT_FALSE(options.router);
}

TEST(RouterEntry, TheDemoCityCarriesTheGraphTheEngineWouldBuild) {
  testsupport::ScopedProgramFolder folder;
  testsupport::MapFixtureHost host;
  std::string error;
  ASSERT_TRUE(mapgen::WriteDemoCity(kCity, folder.File(u"with.dcm"), nullptr, &error, true))
      << error;
  // The same city written without the router entry, which leaves the default final argument.
  ASSERT_TRUE(mapgen::WriteDemoCity(kCity, folder.File(u"without.dcm"), nullptr, &error))
      << error;

  jUpdatableChart* with = testsupport::OpenRoadMap(host, folder.File(u"with.dcm"));
  jUpdatableChart* without = testsupport::OpenRoadMap(host, folder.File(u"without.dcm"));
  ASSERT_NE(with, nullptr);
  ASSERT_NE(without, nullptr);
  jRouter& built = *without->Router();
  // With no entry, LoadGraph returns 2 and the graph is built from the map instead. The map with
  // the entry loads with 0, and both graphs' arrays must match.
  EXPECT_EQ(built.LoadGraph(without), 2);
  ASSERT_EQ(built.BuildGraph(without), 1);
  jRouter& read = *with->Router();
  ASSERT_EQ(read.LoadGraph(with), 0);
  EXPECT_EQ(NdxArrays::Of(read), NdxArrays::Of(built));
  EXPECT_GT(read.linkCount, 0);

  // Dated as the newest entry, and the rest of the map as without it.
  jArchiveHandle archive = jOpenArchive(folder.File(u"with.dcm"));
  ASSERT_NE(archive, nullptr);
  jArchiveEntryInfo router;
  ASSERT_TRUE(jLocateArchiveEntry(archive, "Router.ndx"));
  ASSERT_TRUE(jGetCurrentEntryInfo(archive, router));
  // Every other entry must be dated no later than Router.ndx and must keep the size BuildDemoCity
  // gave it.
  for (const mapgen::MapEntry& entry : mapgen::BuildDemoCity(kCity)) {
    jArchiveEntryInfo info;
    ASSERT_TRUE(jLocateArchiveEntry(archive, entry.name)) << entry.name;
    ASSERT_TRUE(jGetCurrentEntryInfo(archive, info));
    EXPECT_LE(info.dosDateTime, router.dosDateTime) << entry.name;
    EXPECT_EQ(info.uncompressedSize, entry.bytes.size()) << entry.name;
  }
  jCloseArchive(archive);
}

// The entries' bytes by archive name, as the import holds them before writing the map.
std::function<const std::string*(std::string_view)> Named(
    const std::vector<mapgen::MapEntry>& entries) {
  // Captures entries by reference, so the vector must outlive the returned function. Each lookup
  // is a linear search, and an absent name gives nullptr.
  return [&entries](std::string_view name) -> const std::string* {
    for (const mapgen::MapEntry& entry : entries) {
      if (entry.name == name) return &entry.bytes;
    }
    return nullptr;
  };
}

const std::string& CatalogOf(const std::vector<mapgen::MapEntry>& entries) {
  // If the first entry is not the catalog, the last one is taken without checking its name.
  return entries.front().name == kCatalogEntryName ? entries.front().bytes : entries.back().bytes;
}

TEST(RouterEntry, TheGraphFromTheEntriesIsTheGraphOfTheMapWritten) {
  testsupport::ScopedProgramFolder folder;
  const std::vector<mapgen::MapEntry> entries = mapgen::BuildDemoCity(kCity);
  ASSERT_FALSE(entries.empty());
  ASSERT_EQ(entries.front().name, kCatalogEntryName);
  std::string error;
  // The same graph is built twice, once from the written file and once straight from the entries;
  // both must give identical bytes.
  ASSERT_TRUE(mapgen::WriteMapArchive(entries, folder.File(u"city.dcm"), false, &error)) << error;
  std::string fromFile;
  ASSERT_TRUE(mapgen::BuildRouterEntry(folder.File(u"city.dcm"), fromFile, &error)) << error;
  std::string fromEntries;
  ASSERT_TRUE(mapgen::BuildRouterEntry(CatalogOf(entries), Named(entries), fromEntries, &error))
      << error;
  EXPECT_FALSE(fromEntries.empty());
  EXPECT_EQ(fromEntries, fromFile);
}

TEST(RouterEntry, EntriesWithoutAReadableBaseChartGiveAReason) {
  testsupport::ScopedProgramFolder folder;  // the error log goes there
  const std::vector<mapgen::MapEntry> city = mapgen::BuildDemoCity(kCity);
  ASSERT_FALSE(city.empty());
  const std::string& catalog = CatalogOf(city);
  // The catalog's base chart line: the first chart line naming an entry with '@'.
  const size_t base = catalog.find("\n@");
  ASSERT_NE(base, std::string::npos);
  // Skips the '@', '*' and '&' markers after the newline and takes the name up to the next space.
  const size_t nameStart = catalog.find_first_not_of("@*&", base + 1);
  const std::string baseName = catalog.substr(nameStart, catalog.find(' ', nameStart) - nameStart);
  std::string withoutBase = catalog;
  // Removes the '@' just after the newline, so the catalog has no base chart line at all.
  withoutBase.erase(base + 1, 1);  // the chart line no longer a base chart's

  struct Case {
    const char* what;
    std::string catalog;
    bool dropBaseEntry;
    bool spoilBaseEntry;
  };
  const Case cases[] = {
      {"no extent line", "#title:x\n", false, false},
      {"no base chart in the catalog", withoutBase, false, false},
      {"the base chart's entry missing", catalog, true, false},
      {"the base chart's entry not a chart", catalog, false, true},
  };
  for (const Case& c : cases) {
    std::vector<mapgen::MapEntry> entries = city;
    // Only the drop case removes the base chart's entry.
    std::erase_if(entries,
                  [&](const mapgen::MapEntry& e) { return c.dropBaseEntry && e.name == baseName; });
    for (mapgen::MapEntry& e : entries) {
      // Only the spoil case replaces the base chart with 64 bytes that are not a chart.
      if (c.spoilBaseEntry && e.name == baseName) e.bytes.assign(64, 'x');
    }
    std::string bytes;
    std::string error;
    // Each broken case must fail, give a reason and leave the output empty.
    EXPECT_FALSE(mapgen::BuildRouterEntry(c.catalog, Named(entries), bytes, &error)) << c.what;
    EXPECT_FALSE(error.empty()) << c.what;
    EXPECT_TRUE(bytes.empty()) << c.what;
    if (c.dropBaseEntry || c.spoilBaseEntry) {
      // Without its graph the map is not written at all.
      EXPECT_FALSE(mapgen::WriteMapArchive(entries, folder.File(u"bad.dcm"), true, &error))
          << c.what;
      // A negative FileSize means the file is absent. Neither the map nor its temporary file may
      // be left behind.
      EXPECT_LT(platform::FileSize(folder.File(u"bad.dcm")), 0) << c.what;
      EXPECT_LT(platform::FileSize(folder.File(u"bad.dcm.tmp")), 0) << c.what;
    }
  }
}

TEST(RouterEntry, AMapThatCannotBeReadGivesAReason) {
  testsupport::ScopedProgramFolder folder;  // the error log goes there
  std::string bytes;
  std::string error;
  // A map path that does not exist fails the same way: an error and no bytes.
  EXPECT_FALSE(mapgen::BuildRouterEntry(folder.File(u"none.dcm"), bytes, &error));
  EXPECT_FALSE(error.empty());
  EXPECT_TRUE(bytes.empty());
}

}  // namespace
