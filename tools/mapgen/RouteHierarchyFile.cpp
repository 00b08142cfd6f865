/*
 * Reopens a map already written, reads back its last base chart and, when the graph warrants it,
 * builds the road graph and has BuildAndKeepHierarchy make the shortcut hierarchy and write it at
 * HierarchyPath of the map. The summary is filled in step by step: roads once the chart is loaded,
 * then written, bytes and seconds only after the file is saved. Failing to open, read, build, name
 * or save returns false with a reason. A map with no base chart, a small graph under kLargeGraph,
 * or a graph that gets no hierarchy returns true with nothing written.
 */
#include "tools/mapgen/RouteHierarchyFile.h"

#include <algorithm>
#include <memory>

#include "engine/core/jContext.h"
#include "engine/core/jRouterTypes.h"
#include "engine/map/chart/jChartSet.h"
#include "engine/map/chart/jUpdatableChart.h"
#include "engine/route/jRouteHierarchy.h"
#include "engine/route/jRouteSearch.h"
#include "platform/Clock.h"
#include "platform/files/File.h"
#include "platform/Text.h"

namespace mapgen {

namespace hierarchy_file {

bool Fail(std::string* error, std::string reason) {
  if (error != nullptr) *error = std::move(reason);
  return false;
}

}  // namespace hierarchy_file

bool WriteRouteHierarchy(std::u16string_view mapPath, HierarchyWhen when,
                         HierarchyFileSummary* summary, std::string* error) {
  // A local summary stands in when the caller passes none, so the steps below can fill it without
  // checks.
  HierarchyFileSummary local;
  if (summary == nullptr) summary = &local;
  *summary = HierarchyFileSummary{};
  // Taken before the map is opened, so seconds covers reading, graph building and writing.
  const uint32_t began = platform::TickCountMs();
  // The base chart read as the engine reads it, as "Router.ndx" is made from it.
  jChartSet mapSet(nullptr);
  if (mapSet.Open(mapPath, nullptr, false) != kMapSetOk) {
    return hierarchy_file::Fail(error, "the map just written cannot be opened");
  }
  const jChartEntry* entry = mapSet.Entry(mapSet.LastBaseEntry());
  if (entry == nullptr) return true;  // no roads, no routes
  jUpdatableChart chart;
  if (chart.LoadFromArchive(mapSet.Archive(), entry->Name(), std::u16string(mapPath).c_str()) !=
      kChartOk) {
    return hierarchy_file::Fail(error, "the base chart cannot be read back");
  }
  summary->roads = chart.ObjectCount();
  // Under kLargeGraph a graph that GraphGetsHierarchy declines returns here with only roads set.
  if (when == HierarchyWhen::kLargeGraph && !GraphGetsHierarchy(summary->roads)) return true;
  // The chart is marked as base, with the map set's left-traffic flag, before BuildGraph reads it.
  uint16_t flags = kChartFlagBase;
  if ((mapSet.flags & jChartSetBase::kFlagLeftTraffic) != 0) flags |= kChartFlagLeftTraffic;
  chart.SetFlags(flags);
  jRouter router;
  if (router.BuildGraph(&chart) == 0)
    return hierarchy_file::Fail(error, "the road graph cannot be built");
  const std::u16string path = HierarchyPath(mapPath);
  if (path.empty())
    return hierarchy_file::Fail(error, "the map's name has no room for its route hierarchy file");
  // The default context's route settings with the router's own penalty scale, so the hierarchy is
  // made for the costs a navigator starts with.
  const jRouteCosts costs =
      RouteCostsOf(RouteSearchOptionsOf(jContextDefaults{}), router.penaltyScale);
  bool saved = false;
  const std::unique_ptr<jRouteHierarchy> made = BuildAndKeepHierarchy(router, costs, path, &saved);
  // The graph and road grid are released once the hierarchy exists; made is kept only to tell
  // whether one was produced.
  router.roadGrid.reset();
  router.FreeGraph();
  if (made == nullptr) return true;
  if (!saved) return hierarchy_file::Fail(error, "cannot write " + platform::Utf16ToUtf8(path));
  summary->written = true;
  // A negative FileSize is clamped to 0 bytes.
  summary->bytes = static_cast<uint64_t>(std::max<int64_t>(0, platform::FileSize(path)));
  summary->seconds = (platform::TickCountMs() - began) / 1000.0;
  return true;
}

}  // namespace mapgen
