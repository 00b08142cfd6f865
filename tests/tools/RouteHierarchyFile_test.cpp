// The route hierarchy file mapgen writes beside a map (tools/mapgen/RouteHierarchyFile.cpp): the
// bytes the router would write for the map, read by the router at its first route instead of
// being made again; none for a small graph; a place that cannot take it fails the import.
#include "tools/mapgen/RouteHierarchyFile.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <memory>
#include <string>

#include "engine/core/jRouterTypes.h"
#include "engine/map/chart/jUpdatableChart.h"
#include "engine/route/graph/jRoadGrid.h"
#include "engine/route/jRouteHierarchy.h"
#include "engine/route/jRouteSearch.h"
#include "platform/files/File.h"
#include "platform/Text.h"
#include "tests/support/builders/MapFixtures.h"
#include "tests/support/builders/RoadMapBuilder.h"
#include "tests/support/program/TempFolder.h"
#include "tools/mapgen/city/DemoCity.h"

namespace {

constexpr mapgen::CityOptions kHierarchyCity{6, 5};

ino_t HierarchyTestInode(const std::u16string& path) {
  struct stat info {};
  return ::stat(platform::Utf16ToUtf8(path).c_str(), &info) == 0 ? info.st_ino : 0;
}

std::string HierarchyTestBytes(const std::u16string& path) {
  std::string bytes;
  return platform::ReadWholeFile(path, bytes) ? bytes : std::string();
}

TEST(RouteHierarchyFile, TheRouterReadsWhatTheImportWroteAndMakesNone) {
  testsupport::ScopedProgramFolder folder;  // the error log goes there
  std::string error;
  const std::u16string map = folder.File(u"city.dcm");
  ASSERT_TRUE(mapgen::WriteDemoCity(kHierarchyCity, map, nullptr, &error, true)) << error;
  const std::u16string file = folder.File(u"city.ndh");

  // A city's graph is searched plainly: the import leaves it none.
  mapgen::HierarchyFileSummary summary;
  ASSERT_TRUE(
      mapgen::WriteRouteHierarchy(map, mapgen::HierarchyWhen::kLargeGraph, &summary, &error))
      << error;
  EXPECT_FALSE(summary.written);
  EXPECT_GT(summary.roads, 0u);
  EXPECT_FALSE(GraphGetsHierarchy(summary.roads));
  EXPECT_FALSE(platform::FileExists(file));

  ASSERT_TRUE(mapgen::WriteRouteHierarchy(map, mapgen::HierarchyWhen::kAlways, &summary, &error))
      << error;
  EXPECT_TRUE(summary.written);
  const std::string written = HierarchyTestBytes(file);
  ASSERT_FALSE(written.empty());
  EXPECT_EQ(summary.bytes, written.size());

  // The router of a copy of the map in another folder makes its own: the same bytes.
  testsupport::TempFolder other;
  const std::u16string copy = other.File(u"city.dcm");
  ASSERT_TRUE(platform::WriteFileAtomically(copy, HierarchyTestBytes(map)));
  {
    testsupport::MapFixtureHost host;
    jUpdatableChart* chart = testsupport::OpenRoadMap(host, copy);
    ASSERT_NE(chart, nullptr);
    jRouter& router = *chart->Router();
    ASSERT_EQ(router.LoadGraph(chart), 0) << "the graph from the map's own entry";
    const jRouteCosts costs =
        RouteCostsOf(RouteSearchOptionsOf(host.context.Defaults()), router.penaltyScale);
    ASSERT_NE(LoadOrBuildHierarchy(router, costs), nullptr);
    EXPECT_EQ(HierarchyTestBytes(other.File(u"city.ndh")), written);
  }

  // The router beside the import's file reads it, the road grid too, and leaves it in place.
  const ino_t before = HierarchyTestInode(file);
  ASSERT_NE(before, 0u);
  testsupport::MapFixtureHost host;
  jUpdatableChart* chart = testsupport::OpenRoadMap(host, map);
  ASSERT_NE(chart, nullptr);
  jRouter& router = *chart->Router();
  ASSERT_EQ(router.LoadGraph(chart), 0);
  const jRouteCosts costs =
      RouteCostsOf(RouteSearchOptionsOf(host.context.Defaults()), router.penaltyScale);
  const std::unique_ptr<jRouteHierarchy> read = jRouteHierarchy::FromFile(router, file);
  ASSERT_NE(read, nullptr);
  EXPECT_TRUE(read->Costs() == costs) << "made for the settings a navigator starts with";
  ASSERT_EQ(router.roadGrid, nullptr);
  ASSERT_NE(LoadOrBuildHierarchy(router, costs), nullptr);
  EXPECT_NE(router.roadGrid, nullptr);
  EXPECT_EQ(HierarchyTestInode(file), before) << "read, not made and written again";
  EXPECT_EQ(HierarchyTestBytes(file), written);
}

TEST(RouteHierarchyFile, APlaceThatCannotTakeItFailsWithAReason) {
  testsupport::ScopedProgramFolder folder;
  std::string error;
  const std::u16string map = folder.File(u"city.dcm");
  ASSERT_TRUE(mapgen::WriteDemoCity(kHierarchyCity, map, nullptr, &error, true)) << error;
  const std::string mapBytes = HierarchyTestBytes(map);

  // A folder where the file should go: the map stays as written, no temporary file is left.
  std::filesystem::create_directory(platform::Utf16ToUtf8(folder.File(u"city.ndh")));
  mapgen::HierarchyFileSummary summary;
  EXPECT_FALSE(mapgen::WriteRouteHierarchy(map, mapgen::HierarchyWhen::kAlways, &summary, &error));
  EXPECT_NE(error.find("city.ndh"), std::string::npos) << error;
  EXPECT_FALSE(summary.written);
  EXPECT_EQ(HierarchyTestBytes(map), mapBytes);
  int files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(folder.NativePath())) {
    EXPECT_EQ(entry.path().string().find(".tmp"), std::string::npos) << entry.path();
    ++files;
  }
  EXPECT_GE(files, 2);

  // No map at all.
  error.clear();
  EXPECT_FALSE(mapgen::WriteRouteHierarchy(folder.File(u"none.dcm"), mapgen::HierarchyWhen::kAlways,
                                           nullptr, &error));
  EXPECT_FALSE(error.empty());
  EXPECT_FALSE(platform::FileExists(folder.File(u"none.ndh")));
}

}  // namespace
