// The overview's road network thinned for its routing chart: chains of one group merged where
// only they meet (turned round on two-way roads only), junctions, other groups, ban nodes and
// rings left alone, lines simplified with their ends kept, bans moved onto the merged objects,
// and chains kept within what the road graph measures.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/jRouterTypes.h"
#include "tools/mapgen/osm/roads/OsmRoadThinning.h"

namespace {

using mapwriter::ChartPoint;
using osmimport::OsmRoadGroup;
using osmimport::OsmRoadNetwork;
using osmimport::OsmRoadObject;
using osmimport::OsmTurnBan;
using osmimport::OsmTurnPart;
using osmimport::ThinRoadNetwork;

// Node n lies at (100 n, 0) unless a piece says otherwise.
ChartPoint At(int64_t node) { return {static_cast<int32_t>(100 * node), 0}; }

OsmRoadObject Piece(int64_t from, int64_t to, uint32_t group = 0) {
  OsmRoadObject object;
  object.points = {At(from), At(to)};
  object.firstNode = from;
  object.lastNode = to;
  object.way = 1000 + from;
  object.group = group;
  return object;
}

// Groups 0 (two-way) and 1 (one-way) at 50 km/h; the objects listed by their group.
OsmRoadNetwork Network(std::vector<OsmRoadObject> objects,
                       int32_t group1Kind = jRoadKind::kOneWay) {
  OsmRoadNetwork network;
  network.groups.resize(2);
  network.groups[0].kind = jRoadKind::kTwoWay;
  network.groups[1].kind = group1Kind;
  for (OsmRoadGroup& group : network.groups) group.speedKmh = 50;
  network.objects = std::move(objects);
  for (uint32_t i = 0; i < network.objects.size(); ++i) {
    network.groups[network.objects[i].group].objects.push_back(i);
  }
  return network;
}

std::vector<int64_t> Nodes(const OsmRoadObject& object) {
  std::vector<int64_t> nodes;
  for (const ChartPoint& p : object.points) nodes.push_back(p.x / 100);
  return nodes;
}

TEST(OsmRoadThinning, AChainOfOneGroupBecomesOneObjectTurnedAlongItsFirstPiece) {
  // 1 -> 2, 3 -> 2 (drawn the other way), 3 -> 4: one two-way road from 1 to 4.
  OsmRoadNetwork network = Network({Piece(1, 2), Piece(3, 2), Piece(3, 4)});
  std::vector<OsmTurnBan> bans;
  const auto thinned = ThinRoadNetwork(0.0, &network, &bans);
  EXPECT_EQ(thinned.objectsBefore, 3u);
  EXPECT_EQ(thinned.objectsAfter, 1u);
  ASSERT_EQ(network.objects.size(), 1u);
  EXPECT_EQ(Nodes(network.objects[0]), (std::vector<int64_t>{1, 2, 3, 4}));
  EXPECT_EQ(network.objects[0].firstNode, 1);
  EXPECT_EQ(network.objects[0].lastNode, 4);
  EXPECT_EQ(network.groups[0].objects, (std::vector<uint32_t>{0}));
}

TEST(OsmRoadThinning, PiecesStaySeparateWhereTheRoadDoesNotMerelyGoOn) {
  struct Case {
    const char* label;
    std::vector<OsmRoadObject> objects;
    size_t objectsAfter;
  };
  std::vector<Case> cases = {
      {"a junction of three", {Piece(1, 2), Piece(2, 3), Piece(2, 5)}, 3},
      {"another group", {Piece(1, 2), Piece(2, 3, 1)}, 2},
      {"one-way pieces head to head", {Piece(1, 2, 1), Piece(3, 2, 1)}, 2},
      {"one-way pieces tail to tail", {Piece(2, 1, 1), Piece(2, 3, 1)}, 2},
      {"one-way pieces along each other", {Piece(1, 2, 1), Piece(2, 3, 1)}, 1},
      {"a ring of one group", {Piece(1, 2), Piece(2, 3), Piece(3, 1)}, 3},
      {"a chain that would close on itself",
       {Piece(1, 2), Piece(2, 1), Piece(1, 3), Piece(1, 4)},
       4},
  };
  for (Case& c : cases) {
    SCOPED_TRACE(c.label);
    OsmRoadNetwork network = Network(std::move(c.objects));
    std::vector<OsmTurnBan> bans;
    ThinRoadNetwork(0.0, &network, &bans);
    EXPECT_EQ(network.objects.size(), c.objectsAfter);
    // Every object still listed by exactly its own group.
    size_t listed = 0;
    for (uint32_t g = 0; g < network.groups.size(); ++g) {
      for (uint32_t object : network.groups[g].objects) {
        ASSERT_LT(object, network.objects.size());
        EXPECT_EQ(network.objects[object].group, g);
        ++listed;
      }
    }
    EXPECT_EQ(listed, network.objects.size());
  }
}

TEST(OsmRoadThinning, LinesAreSimplifiedWithinTheToleranceAndKeepTheirEnds) {
  // East 2 km, then north 2 km, each leg with a bump of 4 units.
  const std::vector<ChartPoint> line = {{0, 0}, {1000, 4}, {2000, 0}, {2004, 1000}, {2000, 2000}};
  struct Case {
    double tolerance;
    std::vector<ChartPoint> kept;
  };
  const Case cases[] = {
      {0.0, line},
      {3.0, line},
      {10.0, {{0, 0}, {2000, 0}, {2000, 2000}}},
      {5000.0, {{0, 0}, {2000, 2000}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tolerance);
    OsmRoadObject piece = Piece(1, 2);
    piece.points = line;
    OsmRoadNetwork network = Network({piece});
    std::vector<OsmTurnBan> bans;
    const auto thinned = ThinRoadNetwork(c.tolerance, &network, &bans);
    EXPECT_EQ(thinned.pointsBefore, line.size());
    EXPECT_EQ(thinned.pointsAfter, c.kept.size());
    ASSERT_EQ(network.objects.size(), 1u);
    const std::vector<ChartPoint>& points = network.objects[0].points;
    ASSERT_EQ(points.size(), c.kept.size());
    for (size_t i = 0; i < points.size(); ++i) {
      EXPECT_EQ(points[i].x, c.kept[i].x) << i;
      EXPECT_EQ(points[i].y, c.kept[i].y) << i;
    }
  }
}

TEST(OsmRoadThinning, BansFollowTheirObjectsAndTheirNodesEndObjects) {
  // One two-way road 1-2-3-4-5 in four pieces, 3 -> 2 drawn backwards. Unbanned it becomes one
  // object; a ban at node 3 (from 3 -> 4 walked backwards into 3 -> 2) keeps node 3 an end.
  const auto road = [] { return Network({Piece(1, 2), Piece(3, 2), Piece(3, 4), Piece(4, 5)}); };
  OsmRoadNetwork unbanned = road();
  std::vector<OsmTurnBan> none;
  ThinRoadNetwork(0.0, &unbanned, &none);
  ASSERT_EQ(unbanned.objects.size(), 1u);
  EXPECT_EQ(Nodes(unbanned.objects[0]), (std::vector<int64_t>{1, 2, 3, 4, 5}));

  OsmRoadNetwork network = road();
  OsmTurnBan ban;
  ban.relation = 7;
  ban.pairs.push_back({OsmTurnPart{OsmRoadNetwork::ChartObject(2), true},
                       OsmTurnPart{OsmRoadNetwork::ChartObject(1), false}});
  std::vector<OsmTurnBan> bans = {ban};
  ThinRoadNetwork(0.0, &network, &bans);
  ASSERT_EQ(network.objects.size(), 2u);
  EXPECT_EQ(Nodes(network.objects[0]), (std::vector<int64_t>{1, 2, 3}));
  EXPECT_EQ(Nodes(network.objects[1]), (std::vector<int64_t>{3, 4, 5}));
  ASSERT_EQ(bans.size(), 1u);
  ASSERT_EQ(bans[0].pairs.size(), 1u);
  const auto& [from, to] = bans[0].pairs[0];
  // Still arriving at node 3 by its first point.
  EXPECT_EQ(from.object, OsmRoadNetwork::ChartObject(1));
  EXPECT_TRUE(from.reversed);
  // The piece was turned round into 1-2-3, which leaves node 3 from its last point: backwards.
  EXPECT_EQ(to.object, OsmRoadNetwork::ChartObject(0));
  EXPECT_TRUE(to.reversed);
}

TEST(OsmRoadThinning, ChainsStopBeforeTheirCostOverflowsTheGraph) {
  // At 5 km/h a road's cost (length x 50 / speed) fills the graph's field at about 419 km of
  // chart units; two pieces of 300 000 units stay apart, two of 100 000 merge.
  for (const int32_t length : {300000, 100000}) {
    SCOPED_TRACE(length);
    OsmRoadObject a = Piece(1, 2);
    OsmRoadObject b = Piece(2, 3);
    a.points = {{0, 0}, {length, 0}};
    b.points = {{length, 0}, {2 * length, 0}};
    OsmRoadNetwork network = Network({a, b});
    network.groups[0].speedKmh = 5;
    std::vector<OsmTurnBan> bans;
    ThinRoadNetwork(0.0, &network, &bans);
    EXPECT_EQ(network.objects.size(), length == 300000 ? 2u : 1u);
    for (const OsmRoadObject& object : network.objects) {
      const double units = static_cast<double>(object.points.back().x - object.points.front().x);
      EXPECT_LT(RouteEdgeCost(units, 5), jRouterEdge::kMaxCost);
    }
  }
}

}  // namespace
