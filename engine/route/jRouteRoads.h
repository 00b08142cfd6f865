// What route guidance reads of a route's roads on their chart: the road type (attribute 1697),
// the street name and the traffic side.
#pragma once

#include <cstdint>
#include <string>

class jChart;
class jDrawContext;
class jRouter;

// Attribute 1697 of the feature that lists the road; 0 when there is none.
int32_t RoadTypeOf(const jChart& chart, const jRouter& router, uint32_t road);
// The street name (attribute 102) of the feature that lists the road, cut at " ("; empty when
// there is none.
std::u16string RoadStreetName(const jChart& chart, const jRouter& router, uint32_t road);
// Whether traffic keeps left on the chart: its own flag, or that of the current map set.
bool DrivesOnTheLeft(const jChart& chart, jDrawContext& context);
