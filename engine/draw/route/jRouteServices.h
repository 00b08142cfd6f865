// What the drawing level asks of route computation and of the road graph's jam speeds: the jam
// loader writes the jam speeds into the router and re-plans the route afterwards, the map switch
// re-plans it on the new map. The jam speeds and the restores are the road graph's own
// (engine/route/graph); route computation sits above this library and is reached through the
// context's CalcRoute and ReloadRoute.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/geometry/jGeoPoint.h"

class jDrawContext;

// Writes the jam values of count rows (road index, forward value, backward value; -1 = no value
// for that direction) into the current map set's router and makes the context's applied-jam
// list of them; the number of list entries (0 without a router or graph, or when LockRoute is
// refused). Takes LockRoute itself and marks the map for redrawing.
int ApplyJamSpeeds(jDrawContext& context, int32_t count, const int32_t* roads,
                   const int32_t* forward, const int32_t* backward);

// Undoes the jam speeds and puts the chart's speeds, turn bans and one-way states back into the
// current map's road graph (under LockRoute): the drawing level's share of ReloadRoute.
void RestoreGraphSpeeds(jDrawContext& context);

// The planned route of the current map as geographic points (radians), start first: its
// polyline on the map, then the points of its legs beyond the map. False, with points empty,
// when there is no route or it gives fewer than two points.
bool PlannedRoutePoints(jDrawContext& context, std::vector<jGeoPoint>& points);
