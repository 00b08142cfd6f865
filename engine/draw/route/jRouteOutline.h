// The route outline of the draw context: the planned route's polyline in screen pixels, rebuilt
// once per drawing pass for the first visible map (PrepareRoutePolyline). The label
// decluttering keeps labels off it, so no name covers the route.
//
// The list is the context's routeOutline block (engine allocator) with routeOutlineCount
// points; its segments join consecutive points, so a list of fewer than two points has none. The
// context owns the block and frees it when destroyed.
#pragma once

#include <cstdint>

#include "engine/core/jTypes.h"

class jDrawContext;

struct jOutlineList {
  const jPoint* points = nullptr;
  int32_t count = 0;

  int32_t SegmentCount() const { return count > 1 ? count - 1 : 0; }
};

// The current outline (empty when there is none).
jOutlineList RouteOutline(const jDrawContext& context);

// Replaces the outline by a copy of count points. False, the outline then empty, when the copy
// cannot be allocated or count is negative; count 0 just empties it.
bool SetRouteOutline(jDrawContext& context, const jPoint* points, int32_t count);
void ClearRouteOutline(jDrawContext& context);

// Rebuilds the outline for the view rectangle from the current map's planned route (the
// router's route points, read under LockRoute): projected to the screen (through the camera in
// the tilted view), rounded, thinned to points more than 3 pixels apart in x or y, and cut to
// the stretch that reaches the view. Empty without a route and in drawing mode 2.
void PrepareRoutePolyline(jDrawContext& context, const jBox& view);
