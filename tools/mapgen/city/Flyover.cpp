/*
 * Looks at the first avenue street and, among its roads ending west of the roundabout, picks the
 * one whose end lies nearest the centre. The two roads before it in street order become the rising
 * and falling roads of the flyover.
 */
#include "tools/mapgen/city/Flyover.h"

#include <cmath>
#include <vector>

namespace mapgen {

Flyover ChooseFlyover(const City& city) {
  Flyover flyover;
  for (const Street& street : city.streets) {
    if (street.rank != StreetRank::Avenue) continue;
    const std::vector<int>& roads = street.roads;
    // The road that reaches the roundabout from the south-west: its end lies nearest the centre.
    int last = -1;
    double nearest = 0.0;
    for (size_t k = 0; k < roads.size(); ++k) {
      const LocalPoint end = city.network.Roads()[roads[k]].points.back();
      if (end.x >= city.centre.x) continue;
      const double distance = std::hypot(end.x - city.centre.x, end.y - city.centre.y);
      if (last < 0 || distance < nearest) {
        last = static_cast<int>(k);
        nearest = distance;
      }
    }
    // Two roads are needed before the chosen one; with fewer, both members stay -1 and Exists is
    // false.
    if (last >= 2) {
      flyover.rising = roads[last - 2];
      flyover.falling = roads[last - 1];
    }
    // Only the first avenue is considered.
    break;
  }
  return flyover;
}

}  // namespace mapgen
