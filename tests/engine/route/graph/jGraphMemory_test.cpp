// jRouter::MapGraphMemory (engine/route/graph/jGraphMemory.cpp): where a loaded graph's arrays
// are placed for each graph-memory location, and that nothing is left behind.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/core/jRouterTypes.h"
#include "engine/map/chart/jUpdatableChart.h"
#include "platform/files/File.h"
#include "platform/files/Path.h"
#include "platform/Text.h"
#include "tests/support/program/FileSizeLimit.h"
#include "tests/support/builders/NdxWriter.h"
#include "tests/support/builders/RoadMapBuilder.h"

namespace {

using testsupport::NdxArrays;
using testsupport::RoadMapBuilder;

RoadMapBuilder Square() {
  RoadMapBuilder map(R"(
A---B
|   |
C---D
)");
  map.Road("AB");
  map.Road("BD");
  map.Road("DC");
  map.Road("CA");
  return map;
}

// Graph memory files ("~" names) anywhere under the folder, relative to it.
std::vector<std::string> ScratchFiles(const std::u16string& folder) {
  std::vector<std::string> names;
  const std::filesystem::path root(platform::ToNativePath(folder));
  for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
    const std::string name = entry.path().filename().string();
    if (entry.is_regular_file() && name.front() == '~') {
      names.push_back(entry.path().lexically_relative(root).string());
    }
  }
  std::sort(names.begin(), names.end());
  return names;
}

// The "~memNNN" number of a name.
int MemNumber(const std::string& path) { return std::stoi(path.substr(path.size() - 3)); }

class GraphMemory : public ::testing::Test {
 protected:
  GraphMemory() : setup(Square()), reference(setup.BuiltArrays()) {}

  // Loads the map's cache into a router placed by location; the chart, or null.
  jUpdatableChart* LoadWith(std::u16string_view location) {
    jUpdatableChart* chart = setup.Open(u"town.dcm");
    if (chart == nullptr) return nullptr;
    jRouter& router = *chart->Router();
    if (router.BuildGraph(chart) == 0 || router.SaveCache() == 0) return nullptr;
    router.graphLocation.assign(location);
    return router.LoadCache(chart) != 0 ? chart : nullptr;
  }

  testsupport::RoadMapSetup setup;
  const NdxArrays reference;
};

TEST_F(GraphMemory, EachLocationPlacesTheGraphAndLeavesNoFileBehind) {
  ASSERT_TRUE(platform::CreateFolders(setup.folder.File(u"graphs")));
  // "\" and "/" folders: the folder as the map's old platform wrote it, and as Linux does.
  std::u16string backslashed = setup.folder.File(u"graphs");
  std::replace(backslashed.begin(), backslashed.end(), u'/', u'\\');
  struct Case {
    const char* label;
    std::u16string location;
    bool mapped;
    std::string file;  // "~mem" stands for "~memNNN"
  };
  const Case cases[] = {
      {"heap", u"*", false, ""},
      {"paging memory", u"", true, ""},
      {"beside the map", u"=", true, "~town.ndx~mem"},
      {"backslash folder", backslashed, true, "graphs/~mem"},
      {"slash folder with its separator", setup.folder.File(u"graphs/"), true, "graphs/~mem"},
      {"program folder", u"#", true, "~mem"},
      {"anything else", u"graphs", true, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    jUpdatableChart* chart = LoadWith(c.location);
    ASSERT_NE(chart, nullptr);
    jRouter& router = *chart->Router();
    EXPECT_EQ(router.InMappedMemory(), c.mapped);
    EXPECT_EQ(NdxArrays::Of(router), reference);
    const std::vector<std::string> files = ScratchFiles(setup.folder.Path());
    if (c.file.empty()) {
      EXPECT_TRUE(files.empty());
    } else {
      ASSERT_EQ(files.size(), 1u);
      EXPECT_EQ(files[0].substr(0, c.file.size()), c.file);
    }
    // The graph is usable in place: an edit sticks.
    router.edges[1].word = NdxArrays::Edge(12, 34, false);
    EXPECT_EQ(router.edges[1].Speed(), 12);
    router.FreeGraph();
    EXPECT_TRUE(ScratchFiles(setup.folder.Path()).empty());
  }
}

TEST_F(GraphMemory, FolderFilesAreNumberedOnePerGraphPlacedThere) {
  jUpdatableChart* chart = LoadWith(u"#");
  ASSERT_NE(chart, nullptr);
  const std::vector<std::string> first = ScratchFiles(setup.folder.Path());
  ASSERT_EQ(first.size(), 1u);
  // A second map set's graph placed meanwhile gets the next number.
  jUpdatableChart* other = setup.Open(u"village.dcm");
  ASSERT_NE(other, nullptr);
  jRouter& otherRouter = *other->Router();
  otherRouter.graphLocation = u"#";
  ASSERT_EQ(otherRouter.BuildGraph(other), 1);
  ASSERT_EQ(otherRouter.SaveCache(), 1);
  ASSERT_EQ(otherRouter.LoadCache(other), 1);
  const std::vector<std::string> both = ScratchFiles(setup.folder.Path());
  ASSERT_EQ(both.size(), 2u);
  EXPECT_EQ(MemNumber(both[1]), MemNumber(both[0]) + 1);
  EXPECT_EQ(both[0], first[0]);
  // Closing the map sets removes both.
  setup.host.context.ClearMapTable();
  EXPECT_TRUE(ScratchFiles(setup.folder.Path()).empty());
}

TEST_F(GraphMemory, APlacementThatCannotBeMadeFallsBackToTheHeap) {
  // "=" beside a map that has no cache name has no file to use.
  jUpdatableChart* chart = setup.Open(u"town.map");
  ASSERT_NE(chart, nullptr);
  jRouter& router = *chart->Router();
  router.graphLocation = u"=";
  router.roadCount = 0;
  EXPECT_EQ(router.MapGraphMemory(chart, 5), 0);
  router.graphLocation = u"*";
  EXPECT_EQ(router.MapGraphMemory(chart, 5), 0);
  EXPECT_FALSE(router.InMappedMemory());
  // A folder that does not exist still gives a block, in paging memory.
  router.graphLocation = setup.folder.File(u"missing");
  router.linkCount = 10;
  ASSERT_EQ(router.MapGraphMemory(chart, 5), 1);
  ASSERT_NE(router.graphMemory, nullptr);
  // The arrays follow each other: 5 features, 15 edge and road words, 10 heads, 15 links.
  const auto* base = static_cast<const uint8_t*>(router.graphMemory->View());
  EXPECT_EQ(reinterpret_cast<const uint8_t*>(router.roadFeature), base);
  EXPECT_EQ(reinterpret_cast<const uint8_t*>(router.edges), base + 20);
  EXPECT_EQ(reinterpret_cast<const uint8_t*>(router.linkHeads), base + 80);
  EXPECT_EQ(reinterpret_cast<const uint8_t*>(router.links), base + 120);
  router.links[14].word = 1;  // the last word of the block
  router.FreeGraph();
  EXPECT_TRUE(ScratchFiles(setup.folder.Path()).empty());
}

TEST_F(GraphMemory, MapsThatShareAStemNeverShareABlockBesideThem) {
  jUpdatableChart* town = setup.Open(u"town.dcm");
  jUpdatableChart* zipped = setup.Open(u"town.zip");
  ASSERT_NE(town, nullptr);
  ASSERT_NE(zipped, nullptr);
  jRouter& first = *town->Router();
  jRouter& second = *zipped->Router();
  for (jRouter* router : {&first, &second}) {
    router->graphLocation = u"=";
    router->linkCount = 10;
    ASSERT_EQ(router->MapGraphMemory(router == &first ? town : zipped, 5), 1);
  }
  EXPECT_EQ(ScratchFiles(setup.folder.Path()).size(), 2u);
  EXPECT_NE(first.graphMemory->View(), second.graphMemory->View());
  first.links[14].word = 7;
  second.links[14].word = 9;
  EXPECT_EQ(first.links[14].word, 7u);
  // Freeing one leaves the other's file.
  first.FreeGraph();
  EXPECT_EQ(ScratchFiles(setup.folder.Path()).size(), 1u);
  EXPECT_EQ(second.links[14].word, 9u);
  second.FreeGraph();
  EXPECT_TRUE(ScratchFiles(setup.folder.Path()).empty());
}

// A disk with no room for the block: the graph goes to paging memory, with a log line naming
// the reason, and no scratch file is left.
TEST_F(GraphMemory, AFullDiskPutsTheGraphInPagingMemory) {
  jUpdatableChart* chart = setup.Open(u"town.dcm");
  ASSERT_NE(chart, nullptr);
  jRouter& router = *chart->Router();
  constexpr uint32_t kRoads = 100000;  // a block of about 2.8 MB
  for (const char16_t* location : {u"=", u"#"}) {
    SCOPED_TRACE(platform::Utf16ToUtf8(location));
    router.graphLocation = location;
    router.linkCount = static_cast<int32_t>(kRoads);
    const std::string logBefore = setup.ErrorLog();
    {
      testsupport::ScopedFileSizeLimit smallDisk(1024 * 1024);
      ASSERT_TRUE(smallDisk.Active());
      ASSERT_EQ(router.MapGraphMemory(chart, kRoads), 1);
    }
    EXPECT_TRUE(router.InMappedMemory());
    EXPECT_TRUE(ScratchFiles(setup.folder.Path()).empty());
    const std::string log = setup.ErrorLog().substr(logBefore.size());
    EXPECT_NE(log.find("paging memory used"), std::string::npos) << log;
    EXPECT_NE(log.find("File too large"), std::string::npos) << log;
    // Every byte of the block can be written.
    router.links[kRoads + kReservedLinks - 1].word = 1;
    router.roadFeature[0] = 1;
    router.FreeGraph();
  }
}

}  // namespace
