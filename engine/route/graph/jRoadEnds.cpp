/*
 * Reads the first and last point of a road's chart object.
 */
#include "engine/route/graph/jRoadEnds.h"

#include "engine/map/chart/jChart.h"

bool GetRoadEnds(const jChart& chart, uint32_t road, jRoadEnds& ends) {
  const jObjectRecord* object = chart.Object(road);
  if (object == nullptr || object->PointCount() == 0) return false;
  ends.first = object->PointAt(0, chart);
  // A one-point object gives the same point for both ends.
  ends.last = object->PointAt(object->PointCount() - 1, chart);
  return true;
}
