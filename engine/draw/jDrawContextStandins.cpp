// Operations of the drawing context whose bodies later layers bring: the route layer (route
// edges, route points, jam speeds) and the GPS level (position log). Each answers
// neutrally, so the tools and the demo run; docs/LAYERS.md ("Draw context") says what
// replaces each.
#include <algorithm>

#include "engine/core/jContextLock.h"
#include "engine/draw/jDrawContext.h"
#include "engine/map/chart/jChartSet.h"
#include "engine/map/jMapTableOps.h"
#include "engine/map/chart/jUpdatableChart.h"

// Only frees the applied-jam list: the speeds stay until ApplyChartSpeeds (ReloadRoute). The
// list is the user-interface thread's alone, so no lock is taken (the destructor calls this
// too, when the derived levels' locks are gone).
void jDrawContext::ClearPositionLog(int /*flag*/) {}
