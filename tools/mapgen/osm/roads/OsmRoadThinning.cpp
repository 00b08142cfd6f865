/*
 * Makes the road network smaller before it is charted: each object's line is simplified, then runs
 * of objects of one group that meet end to end are joined into single objects. FindLinks pairs the
 * ends that may be joined and skips the nodes BanNodes takes from the turn bans, so those nodes
 * stay object ends. ThinRoadNetwork walks each chain from its first piece, turning pieces to run
 * one way. It then renumbers the group object lists and ban parts through newIndex and turned. The
 * objects vector is replaced, so indices held from before the call no longer apply.
 */
#include "tools/mapgen/osm/roads/OsmRoadThinning.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <utility>

#include "engine/core/jRouterTypes.h"
#include "tools/mapgen/osm/OsmGeometry.h"

namespace osmimport {

namespace {

using mapwriter::ChartPoint;

// Marks an end with no linked piece, and an object not yet placed in a chain.
constexpr uint32_t kNone = std::numeric_limits<uint32_t>::max();
// The 24 bits of a road's length in the graph, less a margin for the rounding of its measure.
constexpr double kMaxGraphRoadUnits = 0xFFFFFF - 1024;

// One end of an object: 0 its first point, 1 its last.
struct End {
  int64_t node = 0;
  uint32_t object = 0;
  uint8_t side = 0;

  // Orders by node first, so all ends at one node lie together after sorting.
  bool operator<(const End& other) const {
    return node != other.node
               ? node < other.node
               : (object != other.object ? object < other.object : side < other.side);
  }
};

// Per object and end, the piece of the same group that continues the road there.
struct Links {
  std::vector<std::array<uint32_t, 2>> object;
  std::vector<std::array<uint8_t, 2>> side;
};

Links FindLinks(const OsmRoadNetwork& network, const std::vector<int64_t>& keepNodes) {
  const std::vector<OsmRoadObject>& objects = network.objects;
  std::vector<End> ends;
  ends.reserve(2 * objects.size());
  for (uint32_t i = 0; i < objects.size(); ++i) {
    ends.push_back({objects[i].firstNode, i, 0});
    ends.push_back({objects[i].lastNode, i, 1});
  }
  std::sort(ends.begin(), ends.end());
  Links links;
  links.object.assign(objects.size(), {kNone, kNone});
  links.side.assign(objects.size(), {0, 0});
  for (size_t i = 0; i < ends.size();) {
    size_t j = i;
    while (j < ends.size() && ends[j].node == ends[i].node) ++j;
    // Exactly two ends, of two pieces of one group: the road merely goes on.
    if (j - i == 2) {
      const End& a = ends[i];
      const End& b = ends[i + 1];
      const uint32_t group = objects[a.object].group;
      // For a one-way group the two ends must differ in side, a last point meeting a first, as
      // one-way traffic continues. Two-way pieces may also meet first to first or last to last.
      // keepNodes must be sorted for binary_search.
      const bool twoWay = network.groups[group].kind == jRoadKind::kTwoWay;
      if (a.object != b.object && objects[b.object].group == group &&
          (twoWay || a.side != b.side) &&
          !std::binary_search(keepNodes.begin(), keepNodes.end(), a.node)) {
        links.object[a.object][a.side] = b.object;
        links.side[a.object][a.side] = b.side;
        links.object[b.object][b.side] = a.object;
        links.side[b.object][b.side] = a.side;
      }
    }
    i = j;
  }
  return links;
}

// The nodes the banned turns pass: where the from-object arrives and the to-object leaves.
std::vector<int64_t> BanNodes(const OsmRoadNetwork& network, const std::vector<OsmTurnBan>& bans) {
  std::vector<int64_t> nodes;
  for (const OsmTurnBan& ban : bans) {
    for (const auto& [from, to] : ban.pairs) {
      // Ban parts hold chart object numbers, and the network index is one less.
      const OsmRoadObject& arriving = network.objects[from.object - 1];
      const OsmRoadObject& leaving = network.objects[to.object - 1];
      // A reversed from-object is walked backwards and so arrives at its first node; a reversed
      // to-object leaves from its last.
      nodes.push_back(from.reversed ? arriving.firstNode : arriving.lastNode);
      nodes.push_back(to.reversed ? leaving.lastNode : leaving.firstNode);
    }
  }
  std::sort(nodes.begin(), nodes.end());
  nodes.erase(std::unique(nodes.begin(), nodes.end()), nodes.end());
  return nodes;
}

// Chart units along a line.
double LengthOf(const std::vector<ChartPoint>& points) {
  double length = 0.0;
  for (size_t i = 1; i < points.size(); ++i) {
    length += std::hypot(static_cast<double>(points[i].x) - points[i - 1].x,
                         static_cast<double>(points[i].y) - points[i - 1].y);
  }
  return length;
}

// The longest object of a group the road graph measures and charges in full.
double MaxChainUnits(const OsmRoadGroup& group) {
  // At 50 km/h the cap equals kMaxCost units, and at 100 km/h it is twice that. The 24-bit length
  // bound applies in every case, and it is the only bound when the speed is not positive.
  double units = kMaxGraphRoadUnits;
  if (group.speedKmh > 0) {
    units = std::min(units, static_cast<double>(jRouterEdge::kMaxCost) * group.speedKmh / 50.0);
  }
  return units;
}

}  // namespace

OsmRoadThinning ThinRoadNetwork(double toleranceUnits, OsmRoadNetwork* network,
                                std::vector<OsmTurnBan>* bans) {
  OsmRoadThinning result;
  std::vector<OsmRoadObject>& objects = network->objects;
  result.objectsBefore = objects.size();
  for (OsmRoadObject& object : objects) {
    result.pointsBefore += object.points.size();
    // Simplified first, so the point limits and lengths below use the simplified lines.
    object.points = SimplifyLine(object.points, toleranceUnits);
  }
  const std::vector<int64_t> keepNodes = BanNodes(*network, *bans);
  const Links links = FindLinks(*network, keepNodes);

  std::vector<uint32_t> newIndex(objects.size(), kNone);
  std::vector<bool> turned(objects.size(), false);
  std::vector<OsmRoadObject> merged;
  for (uint32_t o = 0; o < objects.size(); ++o) {
    if (newIndex[o] != kNone) continue;
    // Back to the chain's first piece; a chain that comes round to o again is a ring.
    uint32_t piece = o;
    bool forward = true;
    bool ring = false;
    for (;;) {
      // A piece walked forward is entered at its first point. If the linked piece touches with its
      // last point, that piece also runs forward.
      const uint8_t entry = forward ? 0 : 1;
      const uint32_t before = links.object[piece][entry];
      if (before == kNone) break;
      forward = links.side[piece][entry] == 1;
      piece = before;
      if (piece == o) {
        ring = true;
        break;
      }
    }
    // Each piece of a ring finds itself on its own walk back, so every ring piece stays a separate
    // object.
    if (ring) {
      newIndex[o] = static_cast<uint32_t>(merged.size());
      merged.push_back(std::move(objects[o]));
      continue;
    }
    // Forward along the chain, each piece turned to run the chain's way.
    OsmRoadObject chain;
    double chainUnits = 0.0;
    const double maxUnits = MaxChainUnits(network->groups[objects[piece].group]);
    for (;;) {
      OsmRoadObject& part = objects[piece];
      if (!forward) {
        std::reverse(part.points.begin(), part.points.end());
        std::swap(part.firstNode, part.lastNode);
      }
      const double partUnits = LengthOf(part.points);
      // The shared point is counted once, hence the +1: a 10-point chain and a 5-point part make
      // 14 points.
      const bool fits = chain.points.size() + part.points.size() <= kMaxObjectPoints + 1 &&
                        chainUnits + partUnits <= maxUnits;
      // A new chain starts when the chain is empty, when the part would break a limit, or when the
      // part would end where the chain starts, so no joined object closes on itself.
      if (chain.points.empty() || !fits || part.lastNode == chain.firstNode) {
        if (!chain.points.empty()) merged.push_back(std::move(chain));
        chain = std::move(part);
        chainUnits = partUnits;
      } else {
        chain.points.insert(chain.points.end(), part.points.begin() + 1, part.points.end());
        chain.lastNode = part.lastNode;
        chainUnits += partUnits;
      }
      // merged.size() is the index the current chain will get, because every earlier chain is
      // pushed before it.
      newIndex[piece] = static_cast<uint32_t>(merged.size());
      turned[piece] = !forward;
      const uint8_t exit = forward ? 1 : 0;
      const uint32_t next = links.object[piece][exit];
      if (next == kNone) break;
      forward = links.side[piece][exit] == 0;
      piece = next;
    }
    merged.push_back(std::move(chain));
  }

  // Several pieces may now name one object, so each list is sorted and made unique.
  for (OsmRoadGroup& group : network->groups) {
    for (uint32_t& object : group.objects) object = newIndex[object];
    std::sort(group.objects.begin(), group.objects.end());
    group.objects.erase(std::unique(group.objects.begin(), group.objects.end()),
                        group.objects.end());
  }
  for (OsmTurnBan& ban : *bans) {
    for (auto& [from, to] : ban.pairs) {
      for (OsmTurnPart* part : {&from, &to}) {
        const uint32_t old = part->object - 1;
        part->object = OsmRoadNetwork::ChartObject(newIndex[old]);
        // A turned piece flips the travel flag of every ban part that names it.
        part->reversed = part->reversed != turned[old];
      }
    }
  }
  objects = std::move(merged);
  result.objectsAfter = objects.size();
  for (const OsmRoadObject& object : objects) result.pointsAfter += object.points.size();
  return result;
}

}  // namespace osmimport
