// The road-graph file, read three ways as the router meets it: the reader over the bytes, the
// router cache file beside a map (".ndx") and the map archive's entry "Router.ndx". A graph
// that loads is written out again.
#include <string>

#include "engine/core/jRouterTypes.h"
#include "engine/map/chart/jUpdatableChart.h"
#include "engine/route/graph/jGraphFile.h"
#include "engine/route/graph/jRoadGraph.h"
#include "fuzz/FuzzInput.h"
#include "fuzz/FuzzMaps.h"
#include "platform/files/File.h"
#include "tests/support/builders/MemoryInStream.h"
#include "tests/support/builders/RoadMapBuilder.h"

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
    }
  }

  if (jUpdatableChart* cached = setup.Open(u"cached.dcm")) {
    if (platform::WriteFileAtomically(setup.folder.File(u"cached.ndx"), bytes)) {
      cached->Router()->LoadCache(cached);
    }
  }

  testsupport::RoadMapFile withEntry = file;
  withEntry.router = bytes;
  if (jUpdatableChart* archived = setup.Open(u"archived.dcm", withEntry)) {
    archived->Router()->LoadGraph(archived);
  }
  return 0;
}
