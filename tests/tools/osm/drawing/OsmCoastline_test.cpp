// The sea closed from coastline ways along the map's box: which side is sea, chains joined from
// several ways, chains that stop short of the edge, islands; coasts of extracts laid side by
// side, each closed within its own box.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "tools/mapgen/osm/drawing/OsmCoastline.h"

namespace {

using osmimport::ChartBox;
using osmimport::ChartPoints;
using osmimport::CoastWay;

const ChartBox kBox{0, 0, 1000, 1000};

CoastWay Way(int64_t id, int64_t first, int64_t last, ChartPoints points) {
  return {id, first, last, std::move(points)};
}

double SeaArea(const osmimport::CoastResult& result) {
  double area = 0.0;
  for (const ChartPoints& ring : result.seaRings) area += osmimport::RingArea2(ring) / 2.0;
  return area;
}

TEST(OsmCoastline, TheSeaLiesRightOfTheCoastlineAndIsClosedAlongTheBox) {
  struct Case {
    const char* label;
    std::vector<CoastWay> ways;
    double seaArea;  // square chart units
    size_t islands;
  };
  const Case cases[] = {
      // Eastwards across the box (y grows southwards): land north, sea south.
      {"eastwards", {Way(1, 10, 11, {{0, 400}, {1000, 400}})}, 600000.0, 0},
      {"westwards", {Way(1, 10, 11, {{1000, 400}, {0, 400}})}, 400000.0, 0},
      // Two ways joined at node 11, given out of order.
      {"joined",
       {Way(2, 11, 12, {{500, 400}, {1000, 400}}), Way(1, 10, 11, {{0, 400}, {500, 400}})},
       600000.0,
       0},
      // The extract stops short of both edges: the ends are carried to the nearest edge.
      {"short", {Way(1, 10, 11, {{5, 400}, {990, 400}})}, 600000.0, 0},
      // Beyond the box on both sides: cut at the edges.
      {"beyond", {Way(1, 10, 11, {{-500, 400}, {1500, 400}})}, 600000.0, 0},
      // Round a corner: sea in the south-east quarter.
      {"corner", {Way(1, 10, 11, {{500, 1000}, {500, 500}, {1000, 500}})}, 250000.0, 0},
      // An island alone, anticlockwise as shown: the sea fills the box, the island on top.
      {"island", {Way(1, 10, 10, {{400, 400}, {400, 600}, {600, 600}, {600, 400}, {400, 400}})},
       1000000.0, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    const osmimport::CoastResult result = osmimport::BuildSea(c.ways, kBox);
    EXPECT_EQ(result.unclosedChains, 0);
    EXPECT_NEAR(SeaArea(result), c.seaArea, 1.0);
    EXPECT_EQ(result.islandRings.size(), c.islands);
    for (const ChartPoints& ring : result.seaRings) {
      ASSERT_GE(ring.size(), 4u);
      EXPECT_EQ(ring.front().x, ring.back().x);
      EXPECT_EQ(ring.front().y, ring.back().y);
    }
  }
}

TEST(OsmCoastline, TwoCoastsMakeOneSeaBetweenThem) {
  // A strait: land north of y = 300 and south of y = 700; the sea between.
  const std::vector<CoastWay> ways = {Way(1, 10, 11, {{0, 300}, {1000, 300}}),
                                      Way(2, 20, 21, {{1000, 700}, {0, 700}})};
  const osmimport::CoastResult result = osmimport::BuildSea(ways, kBox);
  ASSERT_EQ(result.seaRings.size(), 1u);
  EXPECT_NEAR(SeaArea(result), 400000.0, 1.0);
}

TEST(OsmCoastline, NoCoastlineMakesNoSea) {
  const osmimport::CoastResult result = osmimport::BuildSea({}, kBox);
  EXPECT_TRUE(result.seaRings.empty());
  EXPECT_TRUE(result.islandRings.empty());
}

// Three copies of one coast side by side, as an overview of a tiling holds them: each runs from
// its cell's west edge (low) to its east edge (high), the sea south-east of it. Carried to the
// map's edge, the copies' seas overlap; closed within their own boxes each copy's sea stays in
// its cell, a triangle of 1000 x 400 / 2.
TEST(OsmCoastline, CoastsEndingInsideTheMapCloseWithinTheirOwnBoxes) {
  const ChartBox map{0, 0, 3000, 1000};
  std::vector<CoastWay> ways;
  for (int64_t copy = 0; copy < 3; ++copy) {
    const int32_t west = static_cast<int32_t>(1000 * copy);
    ways.push_back(Way(copy + 1, 10 * copy + 10, 10 * copy + 11,
                       {{west, 700}, {west + 500, 500}, {west + 1000, 300}}));
  }
  const osmimport::CoastResult apart = osmimport::BuildSea(ways, map, 10);
  EXPECT_EQ(apart.unclosedChains, 0);
  ASSERT_EQ(apart.seaRings.size(), 3u);
  EXPECT_NEAR(SeaArea(apart), 3 * 200000.0, 1.0);
  for (const ChartPoints& ring : apart.seaRings) {
    const ChartBox b = osmimport::BoxOf(ring);
    const int32_t cell = b.minX / 1000;
    EXPECT_GE(b.minX, 1000 * cell);
    EXPECT_LE(b.maxX, 1000 * (cell + 1));
    EXPECT_EQ(b.minY, 300);
    EXPECT_EQ(b.maxY, 700);
  }

  // Without the margin every copy is carried to the map's edge: more sea than the cells hold.
  const osmimport::CoastResult carried = osmimport::BuildSea(ways, map);
  EXPECT_GT(SeaArea(carried), 3 * 200000.0 + 1000.0);

  // Within the margin of the edge a coast is the extract's cut: carried to the edge as before.
  const std::vector<CoastWay> cut = {Way(1, 10, 11, {{5, 400}, {2995, 400}})};
  EXPECT_NEAR(SeaArea(osmimport::BuildSea(cut, map, 10)), 3000.0 * 600.0, 1.0);
}

}  // namespace
