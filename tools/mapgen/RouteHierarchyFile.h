// The route hierarchy file ("X.ndh") written beside a map at import: the hierarchy of shortcuts
// and the road grid the router would otherwise make at the map's first long route, made by the
// router's own code for the route settings a navigator starts with, so that the file is the one
// the router would write and reads it instead of blocking that route for seconds.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace mapgen {

enum class HierarchyWhen {
  kLargeGraph,  // only for a graph the router searches through a hierarchy
  kAlways,      // for any graph (tests of a small map)
};

struct HierarchyFileSummary {
  bool written = false;
  uint32_t roads = 0;  // of the map's graph
  uint64_t bytes = 0;  // of the file written
  double seconds = 0;  // reading the map, making the graph, the hierarchy and the file
};

// Writes the hierarchy file beside the map (whole or not at all) when its graph gets one. True
// also when it gets none (a small graph, or one the hierarchy cannot serve: the router then
// searches it plainly); false, with a reason, when the map cannot be read or the file cannot be
// written.
bool WriteRouteHierarchy(std::u16string_view mapPath, HierarchyWhen when,
                         HierarchyFileSummary* summary, std::string* error);

}  // namespace mapgen
