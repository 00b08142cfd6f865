// The end points of a road's object: roads meet where one's end is another's.
#pragma once

#include <cstdint>

#include "engine/core/jTypes.h"

class jChart;

inline bool SamePoint(jPoint p, jPoint q) { return p.x == q.x && p.y == q.y; }

struct jRoadEnds {
  jPoint first;
  jPoint last;

  bool Touches(jPoint p) const { return SamePoint(p, first) || SamePoint(p, last); }
};

// The first and last point of road's object; false when the chart has no such object or it has
// no points.
bool GetRoadEnds(const jChart& chart, uint32_t road, jRoadEnds& ends);
