// mapgen's "Router.ndx" (tools/mapgen/RouterEntry.cpp) and its --router option.
#include "tools/mapgen/RouterEntry.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/jRouterTypes.h"
#include "engine/map/jArchive.h"
#include "engine/map/chart/jUpdatableChart.h"
#include "tests/support/builders/MapFixtures.h"
#include "tests/support/builders/NdxWriter.h"
#include "tests/support/builders/RoadMapBuilder.h"
#include "tests/support/program/TempFolder.h"
#include "tools/mapgen/city/DemoCity.h"
#include "tools/mapgen/MapgenOptions.h"

namespace {

using testsupport::NdxArrays;

constexpr mapgen::CityOptions kCity{4, 3};

TEST(RouterEntry, RouterOptionIsAFlagAnywhereOnTheLine) {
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
  ASSERT_TRUE(mapgen::ParseMapgenOptions({"--out", "a.dcm"}, options, error));
  EXPECT_FALSE(options.router);
}

TEST(RouterEntry, TheDemoCityCarriesTheGraphTheEngineWouldBuild) {
  testsupport::ScopedProgramFolder folder;
  testsupport::MapFixtureHost host;
  std::string error;
  ASSERT_TRUE(mapgen::WriteDemoCity(kCity, folder.File(u"with.dcm"), nullptr, &error, true))
      << error;
  ASSERT_TRUE(mapgen::WriteDemoCity(kCity, folder.File(u"without.dcm"), nullptr, &error))
      << error;

  jUpdatableChart* with = testsupport::OpenRoadMap(host, folder.File(u"with.dcm"));
  jUpdatableChart* without = testsupport::OpenRoadMap(host, folder.File(u"without.dcm"));
  ASSERT_NE(with, nullptr);
  ASSERT_NE(without, nullptr);
  jRouter& built = *without->Router();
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
  for (const mapgen::MapEntry& entry : mapgen::BuildDemoCity(kCity)) {
    jArchiveEntryInfo info;
    ASSERT_TRUE(jLocateArchiveEntry(archive, entry.name)) << entry.name;
    ASSERT_TRUE(jGetCurrentEntryInfo(archive, info));
    EXPECT_LE(info.dosDateTime, router.dosDateTime) << entry.name;
    EXPECT_EQ(info.uncompressedSize, entry.bytes.size()) << entry.name;
  }
  jCloseArchive(archive);
}

TEST(RouterEntry, AMapThatCannotBeReadGivesAReason) {
  testsupport::ScopedProgramFolder folder;  // the error log goes there
  std::string bytes;
  std::string error;
  EXPECT_FALSE(mapgen::BuildRouterEntry(folder.File(u"none.dcm"), bytes, &error));
  EXPECT_FALSE(error.empty());
  EXPECT_TRUE(bytes.empty());
}

}  // namespace
