// A route between two points of one road: along the road when its direction allows, else
// (against a one-way road) on to its end and round to its beginning.
#pragma once

#include <cstdint>

class jRouter;
struct jRouteSearchOptions;

// Writes the router's path (finish end first), searchCost and searchSettled; the number of path
// entries, 0 when no route exists. Along the road the path is the two entries of that road
// (forward, -r then r, when startOffset lies below finishOffset). Against a one-way road the
// route is searched to each road that leads into it, finishing where that road enters it, and
// the cheapest is kept. The caller holds LockRoute; the graph is left unpatched.
int OneRoadRoute(jRouter& router, const jRouteSearchOptions& options, int32_t road,
                 int32_t startOffset, int32_t finishOffset, double metresPerChartUnit);
