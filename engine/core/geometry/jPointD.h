// A point with double coordinates: pixels of a view or chart units before rounding. The pixel
// output of the projections and of the chart-to-view transform.
#pragma once

struct jPointD {
  double x = 0.0;
  double y = 0.0;
};
static_assert(sizeof(jPointD) == 16);
