// The route calculation of one leg: from the context's start to its finish on the map that
// mapSet belongs to.
#pragma once

class jChartSetBase;
class jDrawContext;

// Holding the map-table lock: forgets the route beyond the map when no route was planned since
// the last failure; a start outside the map's coverage sets the context's start-outside flag and
// gives 0; otherwise routes on the map set's graph towards the finish (headingDeg a compass
// bearing, or -7200 for none) with the context's route modes and turn settings. 1 when a route
// was found. The route-end kind becomes the route-target kind, or 11 when the finish lies
// beyond the map: the route then runs on the smallest larger map that covers both ends (loaded
// for it after releasing the maps not in use, and kept loaded until room is made for another),
// and the part beyond the map's edge goes into the router's multi-map buffer with its distance
// and time, which later calls for the same map and finish reuse; the route on this map ends
// where that route leaves it. Without such a map the route heads for the finish on this map
// alone.
int RouteToFinish(jDrawContext& context, jChartSetBase* mapSet, double headingDeg);
