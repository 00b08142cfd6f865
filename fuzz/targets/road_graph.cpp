// The road-graph file, read three ways as the router meets it: the reader over the bytes, the
// router cache file beside a map (".ndx") and the map archive's entry "Router.ndx". A graph
// that loads is written out again and searched: routes between roads of its two ends and its
// middle, by time and by distance, as the route computation searches it.
#include <string>

#include "engine/core/jRouterTypes.h"
#include "engine/map/chart/jUpdatableChart.h"
#include "engine/route/graph/jGraphFile.h"
#include "engine/route/graph/jRoadGraph.h"
#include "engine/route/jRouteSearch.h"
#include "fuzz/FuzzInput.h"
#include "fuzz/FuzzMaps.h"
#include "platform/files/File.h"
#include "tests/support/builders/MemoryInStream.h"
#include "tests/support/builders/RoadMapBuilder.h"

namespace {

// A few searches, each bounded by the graph's size.
void SearchRoutes(jRouter& router) {
  if (!router.HasGraph() || router.roadCount < 2) return;
  const auto last = static_cast<int32_t>(router.roadCount - 1);
  const int32_t middle = 1 + last / 2;
  struct Ends {
    int32_t start;
    int32_t finish;
    int direction;
    bool shortest;
  };
  const Ends kEnds[] = {{1, last, 0, false}, {last, 1, 1, true}, {middle, 1, -1, false}};
  for (const Ends& ends : kEnds) {
    jRouteSearchOptions options;
    options.shortestDistance = ends.shortest;
    jRouteSearch search(router, options);
    if (search.AttachStart(ends.start, 1, ends.direction) == 1 &&
        search.AttachFinish(ends.finish, 1, 20, 0.1) == 1) {
      search.Search();
    }
    search.RestoreAttachments();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  testsupport::RoadMapSetup setup(fuzz::LoopRoadMap());
  const testsupport::RoadMapFile& file = setup.file;
  const jGraphFileHeader header{file.title,
                                file.localTitle,
                                file.copyright,
                                static_cast<uint16_t>(file.version),
                                static_cast<uint16_t>(file.subversion),
                                static_cast<uint32_t>(file.scale),
                                static_cast<uint16_t>(file.codePage)};

  jUpdatableChart chart;
  if (testsupport::LoadChartBytes(chart, setup.map.Chart())) {
    testsupport::MemoryInStream stream(bytes);
    jRouter router;
    router.graphLocation = u"*";
    if (ReadGraphFile(router, stream, bytes.size(), header, chart, "fuzz input") ==
        jGraphReadResult::Loaded) {
      GraphFileBytes(header, router);
      SearchRoutes(router);
    }
  }

  if (jUpdatableChart* cached = setup.Open(u"cached.dcm")) {
    if (platform::WriteFileAtomically(setup.folder.File(u"cached.ndx"), bytes)) {
      if (cached->Router()->LoadCache(cached) == 1) SearchRoutes(*cached->Router());
    }
  }

  testsupport::RoadMapFile withEntry = file;
  withEntry.router = bytes;
  if (jUpdatableChart* archived = setup.Open(u"archived.dcm", withEntry)) {
    if (archived->Router()->LoadGraph(archived) == 0) SearchRoutes(*archived->Router());
  }
  return 0;
}
