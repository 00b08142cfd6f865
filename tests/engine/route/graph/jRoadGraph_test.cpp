// jRouter::LoadGraph, LoadCache and SaveCache, and the graph file they read and write
// (engine/route/graph/jRoadGraph.cpp, jGraphFile.cpp).
#include "engine/route/graph/jRoadGraph.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "engine/core/jRouterTypes.h"
#include "engine/map/chart/jChartSet.h"
#include "engine/map/chart/jUpdatableChart.h"
#include "engine/route/graph/jGraphFile.h"
#include "platform/files/File.h"
#include "platform/files/Path.h"
#include "tests/support/builders/MemoryInStream.h"
#include "tests/support/builders/NdxWriter.h"
#include "tests/support/builders/RoadMapBuilder.h"

namespace road_graph_test {

using mapwriter::ArchiveDate;
using testsupport::NdxArrays;
using testsupport::NdxWriter;
using testsupport::ReadFileText;
using testsupport::RoadMapBuilder;
using testsupport::RoadMapFile;
using testsupport::RoadSpec;

// Three roads meeting at B, added in the order AB, BC, BD: a named road, a kind-2 road limited to
// 30, and a plain road, with a turn ban between roads 1 and 3.
RoadMapBuilder TJunction() {
  RoadMapBuilder map(R"(
A---B---C
    |
    D
)");
  map.Road("AB", RoadSpec().Name(u"West"));
  map.Road("BC", RoadSpec().Kind(2).Speed(30));
  map.Road("BD");
  map.TurnBan(1, 3);
  return map;
}

// Sorted so that expectations do not depend on the order the directory lists its files.
std::vector<std::string> FilesIn(const std::u16string& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(platform::ToNativePath(folder))) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

class RoadGraphFiles : public ::testing::Test {
 protected:
  // reference is taken from setup and is declared after it, so setup is built first. The graph
  // BuildGraph makes for the T junction is what every loaded or cached graph must match.
  RoadGraphFiles() : setup(TJunction()), reference(setup.BuiltArrays()) {}

  jRouter& RouterOf(jUpdatableChart* chart) { return *chart->Router(); }
  std::u16string Path(std::u16string_view name) const { return setup.folder.File(name); }

  testsupport::RoadMapSetup setup;
  const NdxArrays reference;
};

// Here LoadGraph reports success as 0, unlike BuildGraph's 1. The router entry is read when its
// date equals the chart's or is later than it.
TEST_F(RoadGraphFiles, RouterEntryNoOlderThanTheChartIsLoaded) {
  for (const bool sameDate : {true, false}) {
    SCOPED_TRACE(sameDate);
    RoadMapFile file = setup.file;
    file.router = setup.GraphFile(reference);
    if (!sameDate) file.routerDate = {2021, 1, 1, 0, 0, 0};
    jUpdatableChart* chart = setup.Open(sameDate ? u"same.dcm" : u"newer.dcm", file);
    ASSERT_NE(chart, nullptr);
    jRouter& router = RouterOf(chart);
    ASSERT_EQ(router.LoadGraph(chart), 0);
    EXPECT_EQ(NdxArrays::Of(router), reference);
    EXPECT_EQ(router.chart, chart);
    EXPECT_EQ(router.penaltyScale, PenaltyScaleOf(*chart));
    EXPECT_TRUE(router.InMappedMemory());  // an empty location means paging memory
  }
}

// A missing router entry, or one dated before the chart or before a later chart entry, makes
// LoadGraph return 2 and leaves no graph.
TEST_F(RoadGraphFiles, StaleOrMissingRouterEntriesAreNotRead) {
  struct Case {
    const char* label;
    std::function<void(RoadMapFile&)> edit;
  };
  const Case cases[] = {
      {"no entry", [](RoadMapFile& f) { f.router.reset(); }},
      {"older than the chart", [](RoadMapFile& f) { f.routerDate = {2020, 5, 31, 23, 58, 0}; }},
      {"older than a later chart entry",
       [](RoadMapFile& f) { f.laterChartDate = ArchiveDate{2020, 6, 1, 12, 0, 2}; }},
  };
  int index = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    RoadMapFile file = setup.file;
    file.router = setup.GraphFile(reference);
    c.edit(file);
    // Each case opens its own file: stale0.dcm, stale1.dcm, stale2.dcm.
    const std::u16string name = u"stale" + std::u16string(1, u'0' + index++) + u".dcm";
    jUpdatableChart* chart = setup.Open(name, file);
    ASSERT_NE(chart, nullptr);
    EXPECT_EQ(RouterOf(chart).LoadGraph(chart), 2);
    EXPECT_FALSE(RouterOf(chart).HasGraph());
  }
  EXPECT_EQ(setup.ErrorLog(), "");  // an older edition is no fault
}

// After LoseArchive, LoadGraph opens the archive again from its file and still returns 0. Once the
// file is removed, it returns 1.
TEST_F(RoadGraphFiles, ALostArchiveIsOpenedAgainAndNoArchiveGivesOne) {
  RoadMapFile file = setup.file;
  file.router = setup.GraphFile(reference);
  jUpdatableChart* chart = setup.Open(u"city.dcm", file);
  ASSERT_NE(chart, nullptr);
  jChartSet* mapSet = MapSetOfChart(chart);
  mapSet->LoseArchive();
  EXPECT_EQ(RouterOf(chart).LoadGraph(chart), 0);

  mapSet->LoseArchive();
  ASSERT_TRUE(platform::RemoveFile(Path(u"city.dcm")));
  EXPECT_EQ(RouterOf(chart).LoadGraph(chart), 1);
  // A chart of no map set has no archive either.
  jUpdatableChart loose;
  ASSERT_TRUE(testsupport::LoadChartBytes(loose, setup.map.Chart()));
  // A chart loaded on its own belongs to no map set. LoadGraph returns 1, LoadCache returns 0, and
  // no graph is left.
  EXPECT_EQ(RouterOf(chart).LoadGraph(&loose), 1);
  EXPECT_EQ(RouterOf(chart).LoadCache(&loose), 0);
  EXPECT_FALSE(RouterOf(chart).HasGraph());
}

// The file is written with junk in the first five links, edges 0, n and 2n, roadFeature[0] and
// linkHeads 0 and n. The loaded graph still equals reference, so loading writes those entries
// itself rather than taking them from the file.
TEST_F(RoadGraphFiles, ReservedEntriesAreSetAfreshWhateverTheFileHolds) {
  NdxArrays arrays = reference;
  const uint32_t n = static_cast<uint32_t>(arrays.roadFeature.size());
  for (int l = 0; l < 5; ++l) arrays.links[l] = 0xFFFFFFFFu;
  arrays.edges[0] = NdxArrays::Edge(90, 5, true);
  arrays.edges[n] = NdxArrays::Edge(90, 5, true);
  arrays.edges[2 * n] = NdxArrays::Road(3, 77);
  arrays.roadFeature[0] = 2;
  arrays.linkHeads[0] = NdxArrays::Head(2, 5);
  arrays.linkHeads[n] = NdxArrays::Head(1, 6);
  RoadMapFile file = setup.file;
  file.router = setup.GraphFile(arrays);
  jUpdatableChart* chart = setup.Open(u"city.dcm", file);
  ASSERT_NE(chart, nullptr);
  ASSERT_EQ(RouterOf(chart).LoadGraph(chart), 0);
  EXPECT_EQ(NdxArrays::Of(RouterOf(chart)), reference);
}

TEST_F(RoadGraphFiles, SaveCacheWritesTheFormatAndLoadCacheReadsItBackUnchanged) {
  jUpdatableChart* chart = setup.Open(u"city.dcm.zip");
  ASSERT_NE(chart, nullptr);
  jRouter& router = RouterOf(chart);
  // SaveCache returns 0 while the router has no graph.
  EXPECT_EQ(router.SaveCache(), 0);  // nothing to save
  ASSERT_EQ(router.BuildGraph(chart), 1);
  ASSERT_EQ(router.SaveCache(), 1);
  // The cache for city.dcm.zip is written as city.ndx, in the same format as a router entry made
  // from reference.
  const std::string saved = ReadFileText(Path(u"city.ndx"));
  EXPECT_EQ(saved, setup.GraphFile(reference));
  // Written through a temporary file that is gone again.
  EXPECT_EQ(FilesIn(setup.folder.Path()), (std::vector<std::string>{"city.dcm.zip", "city.ndx"}));

  router.graphLocation = u"*";
  ASSERT_EQ(router.LoadCache(chart), 1);
  EXPECT_EQ(NdxArrays::Of(router), reference);
  EXPECT_EQ(router.penaltyScale, PenaltyScaleOf(*chart));
  // Loading the cache and saving it again gives the same bytes, so nothing is lost on the way
  // through.
  ASSERT_EQ(router.SaveCache(), 1);
  EXPECT_EQ(ReadFileText(Path(u"city.ndx")), saved);
}

TEST_F(RoadGraphFiles, CachesOfAnotherEditionOrShapeAreIgnored) {
  jUpdatableChart* chart = setup.Open(u"city.dcm");
  ASSERT_NE(chart, nullptr);
  jRouter& router = RouterOf(chart);
  // LoadCache returns 0 until a cache file exists.
  EXPECT_EQ(router.LoadCache(chart), 0);  // none yet
  struct Case {
    const char* label;
    std::function<void(NdxWriter&)> edit;
  };
  const Case cases[] = {
      {"subversion", [](NdxWriter& w) { ++w.header.subversion; }},
      {"an earlier program's format", [](NdxWriter& w) { w.header.fileVersion = 3; }},
      {"road count", [](NdxWriter& w) { w.roadCount = 9; }},
      {"cut short", [](NdxWriter& w) { w.arrays.links.pop_back(); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    NdxWriter writer;
    writer.header = setup.file.Header();
    writer.arrays = reference;
    // Each case starts from a good file for this chart and changes one field before writing it
    // over city.ndx. Every such file is ignored and leaves no graph.
    c.edit(writer);
    ASSERT_TRUE(platform::WriteFileAtomically(Path(u"city.ndx"), writer.Build()));
    EXPECT_EQ(router.LoadCache(chart), 0);
    EXPECT_FALSE(router.HasGraph());
  }
}

// With a name ending in neither .dcm nor .zip, SaveCache writes nothing and LoadCache finds
// nothing, so only the map stays in the folder.
TEST_F(RoadGraphFiles, AMapNamedWithoutDcmOrZipHasNoCache) {
  jUpdatableChart* chart = setup.Open(u"city.map");
  ASSERT_NE(chart, nullptr);
  jRouter& router = RouterOf(chart);
  ASSERT_EQ(router.BuildGraph(chart), 1);
  EXPECT_EQ(router.SaveCache(), 0);
  EXPECT_EQ(router.LoadCache(chart), 0);
  EXPECT_EQ(FilesIn(setup.folder.Path()), std::vector<std::string>{"city.map"});
}

// The reader on its own, over bytes: every count and index checked before the graph is used.
TEST_F(RoadGraphFiles, MalformedFilesAreRejectedWithALogLine) {
  jUpdatableChart chart;
  ASSERT_TRUE(testsupport::LoadChartBytes(chart, setup.map.Chart()));
  // The header the reader expects. Any field of the file's header that differs from it refuses the
  // file silently.
  const jGraphFileHeader header{setup.file.title, setup.file.localTitle, setup.file.copyright,
                                3, 7, 10000, 1251};
  // n is the number of roads. m is the number of links without the five reserved ones.
  const uint32_t n = static_cast<uint32_t>(reference.roadFeature.size());
  const uint32_t m = static_cast<uint32_t>(reference.links.size() - 5);
  struct Case {
    const char* label;
    std::function<void(NdxWriter&)> edit;
    jGraphRefusal refusal;         // kNone: another program's file, not logged
    std::vector<int64_t> leading;  // the refusal's first values
  };
  using R = jGraphRefusal;
  const Case cases[] = {
      {"good", [](NdxWriter&) {}, R::kNone, {}},
      {"file version", [](NdxWriter& w) { w.header.fileVersion = 2; }, R::kNone, {}},
      // Made before the classes of going round a roundabout and of destination-only roads.
      {"previous file version", [](NdxWriter& w) { w.header.fileVersion = 3; }, R::kNone, {}},
      {"title", [](NdxWriter& w) { w.header.title = "Road tesT"; }, R::kNone, {}},
      {"local title", [](NdxWriter& w) { w.header.localTitle = ""; }, R::kNone, {}},
      {"copyright", [](NdxWriter& w) { w.header.copyright += "!"; }, R::kNone, {}},
      {"version", [](NdxWriter& w) { w.header.version = 4; }, R::kNone, {}},
      {"scale", [](NdxWriter& w) { w.header.scale = 10001; }, R::kNone, {}},
      {"code page", [](NdxWriter& w) { w.header.codePage = 1252; }, R::kNone, {}},
      {"one road more", [&](NdxWriter& w) { w.roadCount = n + 1; }, R::kRoadCount, {n + 1, n}},
      {"no roads", [](NdxWriter& w) { w.roadCount = 0; }, R::kRoadCount, {0, n}},
      {"huge link count",
       [](NdxWriter& w) { w.linkCount = 0xFFFFFFF0u; },
       R::kLinkCount,
       {0xFFFFFFF0}},
      {"links beyond the file",
       [&](NdxWriter& w) { w.linkCount = m + 1000; },
       R::kShorterThanCounts,
       {}},
      {"link target past the directions",
       [&](NdxWriter& w) { w.arrays.links[5] = NdxArrays::Link(2 * n, 1); },
       R::kLinkTarget,
       {5, 2 * n, 2 * n}},
      {"last link's target past the directions",
       [&](NdxWriter& w) { w.arrays.links.back() = NdxArrays::Link(0x7FFFFF, 1); },
       R::kLinkTarget,
       {m + 4, 0x7FFFFF, 2 * n}},
      {"link list past the links",
       [&](NdxWriter& w) { w.arrays.linkHeads[1] = NdxArrays::Head(2, m + 4); },
       R::kLinkList,
       {1}},
      {"link list inside the reserved links",
       [](NdxWriter& w) { w.arrays.linkHeads[1] = NdxArrays::Head(1, 4); },
       R::kReservedLinks,
       {1, 4}},
      {"reverse link list inside the reserved links",
       [&](NdxWriter& w) { w.arrays.linkHeads[n + 1] = NdxArrays::Head(2, 0); },
       R::kReservedLinks,
       {n + 1}},
      {"feature past the chart's",
       [](NdxWriter& w) { w.arrays.roadFeature[1] = 99; },
       R::kRoadFeature,
       {1, 99}},
      {"negative feature",
       [](NdxWriter& w) { w.arrays.roadFeature[2] = 0xFFFFFFFFu; },
       R::kRoadFeature,
       {2, -1}},
  };
  // Each case starts from the reference arrays with one change, and is read from memory by a fresh
  // router.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    NdxWriter writer;
    writer.header = setup.file.Header();
    writer.arrays = reference;
    c.edit(writer);
    const std::string bytes = writer.Build();
    // The log's length before the read tells whether this case added a line.
    const std::string before = setup.ErrorLog();
    // Clears the last refusal so that a kNone case cannot see the refusal of the case before it.
    jClearRefusal<R>();
    testsupport::MemoryInStream stream(bytes);
    jRouter router;
    router.graphLocation = u"*";
    const jGraphReadResult result =
        ReadGraphFile(router, stream, bytes.size(), header, chart, "test file");
    // Only the unchanged file is loaded; every other case is rejected and leaves no graph.
    const bool good = std::string_view(c.label) == "good";
    EXPECT_EQ(result, good ? jGraphReadResult::Loaded : jGraphReadResult::Rejected);
    EXPECT_EQ(router.HasGraph(), good);
    // A line is logged exactly when the refusal has a kind. Header mismatches log nothing.
    EXPECT_EQ(setup.ErrorLog().size() > before.size(), c.refusal != R::kNone);
    EXPECT_EQ(jLastRefusal<R>().kind, c.refusal);
    const std::vector<int64_t> values = jLastRefusal<R>().Values();
    ASSERT_GE(values.size(), c.leading.size());
    // Only the values a case lists are compared. For example, the link-target case expects link 5,
    // target 2n and the limit 2n.
    EXPECT_EQ(std::vector<int64_t>(values.begin(), values.begin() + c.leading.size()), c.leading);
  }
  // The line itself, as the user reads it, for one of them.
  const std::string found = "bad road graph test file: link target out of range: link 5 leads to " +
                            std::to_string(2 * n) + " of " + std::to_string(2 * n) + " directions";
  // For the link-target case, the log line names the file as "test file" and gives link 5 with its
  // target and limit, both 2n.
  EXPECT_NE(setup.ErrorLog().find(found), std::string::npos) << setup.ErrorLog();

  // Every cut of a good file is a short file.
  NdxWriter writer;
  writer.header = setup.file.Header();
  writer.arrays = reference;
  const std::string whole = writer.Build();
  // The cut grows one byte at a time up to 70 bytes, then 13 at a time. Each cut is read twice:
  // declaring its own size, and declaring the whole file's size so the stream ends before the
  // declared end.
  for (size_t size = 0; size < whole.size(); size += size < 70 ? 1 : 13) {
    SCOPED_TRACE(size);
    const std::string cut = whole.substr(0, size);
    for (const uint64_t declared : {uint64_t{size}, uint64_t{whole.size()}}) {
      testsupport::MemoryInStream stream(cut);
      jRouter router;
      EXPECT_EQ(ReadGraphFile(router, stream, declared, header, chart, "cut"),
                jGraphReadResult::Rejected);
      EXPECT_FALSE(router.HasGraph());
    }
  }
}

// Whatever a damaged file holds, a graph that is accepted keeps every index inside itself.
TEST_F(RoadGraphFiles, RandomlyDamagedFilesNeverLeaveAGraphPointingOutside) {
  jUpdatableChart chart;
  ASSERT_TRUE(testsupport::LoadChartBytes(chart, setup.map.Chart()));
  const jGraphFileHeader header{setup.file.title, setup.file.localTitle, setup.file.copyright,
                                3, 7, 10000, 1251};
  const std::string whole = setup.GraphFile(reference);
  // A fixed seed makes every round, and any failure, repeat from run to run.
  std::mt19937 random(20240611);
  int loaded = 0;
  for (int round = 0; round < 3000; ++round) {
    std::string bytes = whole;
    // One to four random bytes are replaced in each round, and in about a quarter of the rounds
    // the file is also cut at a random length.
    const int flips = 1 + static_cast<int>(random() % 4);
    for (int f = 0; f < flips; ++f) {
      bytes[random() % bytes.size()] = static_cast<char>(random());
    }
    if (random() % 4 == 0) bytes.resize(random() % bytes.size());
    testsupport::MemoryInStream stream(bytes);
    jRouter router;
    router.graphLocation = u"*";
    if (ReadGraphFile(router, stream, bytes.size(), header, chart, "damaged") !=
        jGraphReadResult::Loaded) {
      EXPECT_FALSE(router.HasGraph());
      continue;
    }
    ++loaded;
    const uint32_t n = router.roadCount;
    // The link array holds the file's links plus the reserved ones.
    const uint32_t entries = static_cast<uint32_t>(router.linkCount) + kReservedLinks;
    ASSERT_EQ(n, chart.ObjectCount());
    // Every direction's link list ends inside the link array.
    for (uint32_t d = 0; d < 2 * n; ++d) {
      ASSERT_LE(router.FirstLinkOf(d) + router.LinkCountOf(d), entries) << round;
    }
    for (uint32_t l = 0; l < entries; ++l) {
      // Reserved links point at most at n; all other links point below 2n.
      ASSERT_LT(router.links[l].Target(), l < kReservedLinks ? n + 1 : 2 * n) << round;
    }
    ASSERT_EQ(router.links[kFinishLink].Target(), n);
    ASSERT_EQ(router.linkHeads[n], 0u);
  }
  EXPECT_GT(loaded, 100);  // the arrays' own bytes are data, not structure
}

}  // namespace road_graph_test
