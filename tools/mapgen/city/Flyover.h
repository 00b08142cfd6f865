// The demo city's one flyover: the avenue rises over a crossing south-west of the roundabout and
// comes down again. It is two consecutive roads of the avenue, the first climbing from the
// ground to the flyover's height at the crossing, the second falling back to the ground. In the
// routing chart each carries its heights (the road's own feature, so the route over it is drawn
// raised); a chart of raised junctions holds the same two lines, which the tilted view extrudes.
#pragma once

#include <cstdint>

#include "tools/mapgen/city/CityModel.h"

namespace mapgen {

// Height of the flyover over the crossing, in the units of the height attributes.
inline constexpr int32_t kFlyoverHeight = 60;

struct Flyover {
  int rising = -1;   // network road climbing to the crossing
  int falling = -1;  // network road coming down after it
  bool Exists() const { return rising >= 0 && falling >= 0; }
  bool Holds(int road) const { return road == rising || road == falling; }
  // The heights at the road's first and last point (0 for any other road).
  int32_t StartHeight(int road) const { return road == falling ? kFlyoverHeight : 0; }
  int32_t EndHeight(int road) const { return road == rising ? kFlyoverHeight : 0; }
};

// The two avenue roads before the one that ends at the roundabout from the south-west; none
// when the avenue is too short for them.
Flyover ChooseFlyover(const City& city);

}  // namespace mapgen
