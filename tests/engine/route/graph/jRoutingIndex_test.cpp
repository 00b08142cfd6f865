// LoadRoutingIndex (engine/route/graph/jRoutingIndex.cpp): which source the graph comes from,
// what is written on the way, and that a bad file is rebuilt.
#include "engine/route/graph/jRoutingIndex.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "engine/core/jRouterTypes.h"
#include "engine/map/chart/jUpdatableChart.h"
#include "engine/route/graph/jGraphFile.h"
#include "platform/files/File.h"
#include "platform/Text.h"
#include "tests/support/contexts/HeadlessLocks.h"
#include "tests/support/builders/NdxWriter.h"
#include "tests/support/builders/RoadMapBuilder.h"

namespace {

using testsupport::NdxArrays;
using testsupport::NdxWriter;
using testsupport::ReadFileText;
using testsupport::RoadMapBuilder;
using testsupport::RoadMapFile;
using testsupport::RoadSpec;

// Four roads meet at X, one of another kind, one with its own speed, plus a turn ban between roads
// 1 and -3; every test compares a loaded graph with the arrays this map builds.
RoadMapBuilder Crossing() {
  RoadMapBuilder map(R"(
    N
    |
W---X---E
    |
    S
)");
  map.Road("WX");
  map.Road("XE", RoadSpec().Kind(3));
  map.Road("NX");
  map.Road("XS", RoadSpec().Speed(90));
  map.TurnBan(1, -3);
  return map;
}

class RoutingIndex : public ::testing::Test {
 protected:
  // The reference holds the arrays built straight from the map, before any file is involved.
  RoutingIndex() : setup(Crossing()), reference(setup.BuiltArrays()) {}

  // Gives LoadRoutingIndex's result: 1 when a graph stands on the chart, 0 when none could be had.
  int Load(jUpdatableChart* chart, std::u16string_view location = u"") {
    return LoadRoutingIndex(setup.host.context, *chart, location);
  }
  // Looks in the test folder, where the .ndx cache files are written beside the maps.
  bool Exists(std::u16string_view name) const {
    return platform::FileExists(setup.folder.File(name));
  }

  testsupport::RoadMapSetup setup;
  const NdxArrays reference;
};

TEST_F(RoutingIndex, AnOlderRouterEntryIsRebuiltCachedAndReadBackIntoPlacedMemory) {
  RoadMapFile file = setup.file;
  NdxArrays old = reference;
  // The stale entry differs from the reference in one edge, so matching the reference afterwards
  // proves the entry was rebuilt, not read.
  old.edges[1] = NdxArrays::Edge(5, 99, false);  // what an earlier edition said
  file.router = setup.GraphFile(old);
  // This 2019 date is what makes the entry count as older; the next test's 2021 entry is read as
  // it stands.
  file.routerDate = {2019, 1, 1, 0, 0, 0};
  jUpdatableChart* chart = setup.Open(u"X.dcm", file);
  ASSERT_NE(chart, nullptr);
  // The count before loading lets the test check that the load took the route lock and released it
  // as often as it took it.
  const int routeLocks = setup.host.context.TimesTaken(testsupport::HeadlessLocks::kRoute);
  ASSERT_EQ(Load(chart), 1);
  EXPECT_GT(setup.host.context.TimesTaken(testsupport::HeadlessLocks::kRoute), routeLocks);
  EXPECT_EQ(setup.host.context.Depth(testsupport::HeadlessLocks::kRoute), 0);
  jRouter& router = *chart->Router();
  EXPECT_EQ(NdxArrays::Of(router), reference);
  // The rebuilt graph is read back from the written X.ndx into mapped memory, not kept in the
  // heap.
  EXPECT_TRUE(router.InMappedMemory());
  EXPECT_EQ(router.chart, chart);
  EXPECT_EQ(router.graphLocation, u"");
  ASSERT_TRUE(Exists(u"X.ndx"));
  EXPECT_EQ(ReadFileText(setup.folder.File(u"X.ndx")), setup.GraphFile(reference));

  // The next preparation takes the cache: make it say something the chart does not.
  NdxArrays cached = reference;
  // This edge differs from both the reference and the old entry, so the result shows the cache was
  // the source.
  cached.edges[1] = NdxArrays::Edge(17, 3, false);
  ASSERT_TRUE(platform::WriteFileAtomically(setup.folder.File(u"X.ndx"), setup.GraphFile(cached)));
  // With the location "*", the cached file is read, and the graph then lies outside mapped memory.
  ASSERT_EQ(Load(chart, u"*"), 1);
  EXPECT_EQ(NdxArrays::Of(router), cached);
  EXPECT_FALSE(router.InMappedMemory());
  // Neither the rebuild nor the reread may log an error.
  EXPECT_EQ(setup.ErrorLog(), "");
}

TEST_F(RoutingIndex, AUsableRouterEntryIsReadAndNothingIsWritten) {
  RoadMapFile file = setup.file;
  file.router = setup.GraphFile(reference);
  file.routerDate = {2021, 3, 4, 5, 6, 8};
  jUpdatableChart* chart = setup.Open(u"X.dcm.zip", file);
  ASSERT_NE(chart, nullptr);
  ASSERT_EQ(Load(chart), 1);
  EXPECT_EQ(NdxArrays::Of(*chart->Router()), reference);
  // A usable entry leaves no cache file behind.
  EXPECT_FALSE(Exists(u"X.ndx"));
}

TEST_F(RoutingIndex, WithoutAnyFileTheGraphIsBuiltAndCachedAndElseBuiltEveryTime) {
  jUpdatableChart* cached = setup.Open(u"Y.zip");
  ASSERT_NE(cached, nullptr);
  ASSERT_EQ(Load(cached), 1);
  EXPECT_EQ(NdxArrays::Of(*cached->Router()), reference);
  EXPECT_TRUE(Exists(u"Y.ndx"));

  // No cache name: built on every load, in the heap, and nothing written.
  jUpdatableChart* uncached = setup.Open(u"Z.map");
  ASSERT_NE(uncached, nullptr);
  for (int load = 0; load < 2; ++load) {
    ASSERT_EQ(Load(uncached), 1);
    EXPECT_EQ(NdxArrays::Of(*uncached->Router()), reference);
    EXPECT_FALSE(uncached->Router()->InMappedMemory());
  }
  EXPECT_FALSE(Exists(u"Z.ndx"));
  // Both possible cache names are checked, with and without the map's extension.
  EXPECT_FALSE(Exists(u"Z.map.ndx"));
}

TEST_F(RoutingIndex, ABadRouterEntryIsRejectedAndRebuilt) {
  // The road count is used for the wrong-count case and for a link target beyond twice the road
  // count.
  const uint32_t n = static_cast<uint32_t>(reference.roadFeature.size());
  struct Case {
    const char* label;
    std::function<void(NdxWriter&)> edit;
    size_t cutBytes;  // taken off the end of the file
  };
  const Case cases[] = {
      {"catalog title", [](NdxWriter& w) { w.header.title = "Other town"; }, 0},
      {"catalog subversion", [](NdxWriter& w) { w.header.subversion = 8; }, 0},
      // An earlier program's graph lacks the classes the search now relies on: built anew.
      {"earlier file version", [](NdxWriter& w) { w.header.fileVersion = 3; }, 0},
      {"wrong road count", [&](NdxWriter& w) { w.roadCount = n - 1; }, 0},
      {"huge link count", [](NdxWriter& w) { w.linkCount = 0x7FFFFFFFu; }, 0},
      {"bad link target", [&](NdxWriter& w) { w.arrays.links[7] = NdxArrays::Link(2 * n + 3, 2); },
       0},
      {"truncated links", [](NdxWriter&) {}, 1},
      {"truncated header", [](NdxWriter&) {}, 0},
  };
  int index = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    NdxWriter writer;
    writer.header = setup.file.Header();
    writer.arrays = reference;
    c.edit(writer);
    std::string bytes = writer.Build();
    // Only 20 bytes of the header remain; cutBytes then removes nothing more for this case.
    if (std::string_view(c.label) == "truncated header") bytes.resize(20);
    bytes.resize(bytes.size() - c.cutBytes);
    RoadMapFile file = setup.file;
    file.router = bytes;
    // Each case gets its own map name (bada, badb, ...), so one case's cache file cannot be read
    // by the next.
    const std::u16string name = u"bad" + std::u16string(1, u'a' + index++);
    jUpdatableChart* chart = setup.Open(name + u".dcm", file);
    ASSERT_NE(chart, nullptr);
    jRouter& router = *chart->Router();
    // 2 is the graph loader's rejection of the entry; the routing index then builds the graph and
    // writes the cache.
    EXPECT_EQ(router.LoadGraph(chart), 2);
    ASSERT_EQ(Load(chart), 1);
    EXPECT_EQ(NdxArrays::Of(router), reference);
    EXPECT_TRUE(Exists(name + u".ndx"));
  }
}

TEST_F(RoutingIndex, NoGraphIsReportedInTheErrorLog) {
  jUpdatableChart* chart = setup.Open(u"X.dcm");
  ASSERT_NE(chart, nullptr);
  ASSERT_EQ(Load(chart), 1);
  setup.host.context.failRoute = true;
  // Cleared first, so the refusal read below can only come from this load.
  jClearRefusal<jGraphRefusal>();
  EXPECT_EQ(Load(chart), 0);
  EXPECT_EQ(jLastRefusal<jGraphRefusal>().kind, jGraphRefusal::kNoIndex);
  // The graph standing before is not touched without the lock.
  EXPECT_TRUE(chart->Router()->HasGraph());
  const std::string log = setup.ErrorLog();
  EXPECT_NE(log.find(" -- cannot load ndx of " +
                     platform::Utf16ToUtf8(setup.folder.File(u"X.dcm")) + "\n"),
            std::string::npos)
      << log;
  // The only newline is the last character, so the failure takes exactly one log line.
  EXPECT_EQ(log.find('\n'), log.size() - 1);  // one line
}

}  // namespace
