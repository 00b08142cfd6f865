// Preparing the road graph of a routing chart: what the cell painter's LoadRoutingIndex does
// once it has rebuilt its draw list and found that its chart is a map set's base chart.
//
// The graph comes, in this order, from the map archive's "Router.ndx", from the router cache
// file beside the map, or from the chart's road objects. A graph built while the archive had no
// usable "Router.ndx" is written to the cache file and read back from it, so that it lies where
// graphMemoryLocation places graphs. The old graph is freed and the new one put in place under
// the context's LockRoute.
#pragma once

#include <string_view>

class jContext;
class jUpdatableChart;

// 1 when a graph stands, else 0 with "cannot load ndx of <map>" in the error log (also when
// the chart has no router or LockRoute cannot be taken). graphMemoryLocation is the context's
// graph-memory location (setting "MapperDir", see jRouter::graphLocation).
int LoadRoutingIndex(jContext& context, jUpdatableChart& chart,
                     std::u16string_view graphMemoryLocation);
