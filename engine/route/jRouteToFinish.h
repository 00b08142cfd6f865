// The route calculation of one leg: from the context's start to its finish on the map that
// mapSet belongs to.
#pragma once

class jChartSetBase;
class jDrawContext;

// Holding the map-table lock: forgets the route beyond the map when no route was planned since
// the last failure; a start outside the map's coverage sets the context's start-outside flag and
// gives 0; otherwise routes on the map set's graph towards the finish (headingDeg a compass
// bearing, or -7200 for none) with the context's route modes and turn settings. 1 when a route
// was found. A finish beyond the map is routed towards on this map alone.
int RouteToFinish(jDrawContext& context, jChartSetBase* mapSet, double headingDeg);
