/*
 * Splits a density grid's cells as a quadtree into region boxes. Planner::Split counts a rectangle
 * of cells, keeps it as a leaf once it holds no more than the budget and spans no more than
 * kOsmMaxRegionSideM, and otherwise recurses into its halves. Cell indices become degrees through
 * Lon and Lat. QuartersOf halves any box at its middle degrees, and BoxWidthM and BoxHeightM give
 * the ground size the fit test uses.
 */
#include "tools/mapgen/osm/set/OsmRegionPlan.h"

#include <cmath>

#include "engine/core/geometry/jTrig.h"

namespace osmimport {

namespace {

constexpr double kPlanMetresPerDegree = 111319.49079327357;

struct Planner {
  const OsmDensity& density;
  int64_t budget;
  std::vector<OsmRegion> leaves;

  // Cell edges as degrees; the grid's outer edges are the box's own, not recomputed.
  double Lon(int col) const {
    return col >= density.cells ? density.box.east : density.box.west + col * density.CellWidth();
  }
  double Lat(int row) const {
    return row >= density.cells ? density.box.north
                                : density.box.south + row * density.CellHeight();
  }

  void Split(int west, int south, int east, int north) {
    const int64_t nodes = density.Count(west, south, east, north);
    // An empty rectangle gives no leaf, so an all-empty grid plans no regions.
    if (nodes == 0) return;
    OsmBox box;
    box.west = Lon(west);
    box.east = Lon(east);
    box.south = Lat(south);
    box.north = Lat(north);
    const bool fits = nodes <= budget && BoxWidthM(box) <= kOsmMaxRegionSideM &&
                      BoxHeightM(box) <= kOsmMaxRegionSideM;
    // A single cell stops the recursion even when it is over budget or too wide.
    if (fits || (east - west <= 1 && north - south <= 1)) {
      leaves.push_back({box, nodes});
      return;
    }
    // With one column left, midCol is east and only the west half recurses: for west 4, east 5,
    // midCol is 5.
    const int midCol = east - west > 1 ? (west + east) / 2 : east;
    const int midRow = north - south > 1 ? (south + north) / 2 : north;
    // North first, then west first: reading order. An unsplit side gives empty halves.
    if (midRow < north) {
      Split(west, midRow, midCol, north);
      if (midCol < east) Split(midCol, midRow, east, north);
    }
    Split(west, south, midCol, midRow);
    if (midCol < east) Split(midCol, south, east, midRow);
  }
};

}  // namespace

double BoxWidthM(const OsmBox& box) {
  const double middle = (box.south + box.north) / 2.0;
  // Width shrinks with the cosine of the middle latitude; height does not.
  return (box.east - box.west) * kPlanMetresPerDegree * std::cos(middle * kRadiansPerDegree);
}

double BoxHeightM(const OsmBox& box) { return (box.north - box.south) * kPlanMetresPerDegree; }

std::vector<OsmRegion> PlanOsmRegions(const OsmDensity& density, int64_t regionNodes) {
  // The budget is clamped to at least 1 node.
  Planner planner{density, regionNodes < 1 ? 1 : regionNodes, {}};
  if (density.cells > 0 && density.box.Valid()) {
    planner.Split(0, 0, density.cells, density.cells);
  }
  return std::move(planner.leaves);
}

std::vector<OsmBox> QuartersOf(const OsmBox& box) {
  const double midLat = (box.south + box.north) / 2.0;
  const double midLon = (box.west + box.east) / 2.0;
  // Each quarter copies the box and moves two edges to the midpoints, so the quarters share their
  // edges exactly.
  std::vector<OsmBox> quarters(4, box);
  quarters[0].south = midLat;  // north-west
  quarters[0].east = midLon;
  quarters[1].south = midLat;  // north-east
  quarters[1].west = midLon;
  quarters[2].north = midLat;  // south-west
  quarters[2].east = midLon;
  quarters[3].north = midLat;  // south-east
  quarters[3].west = midLon;
  return quarters;
}

}  // namespace osmimport
