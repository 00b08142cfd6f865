/*
 * Turns the accepted road ways of an import into road objects and groups. Ways are filtered by
 * their look and by the class limit, then visited in id order and cut into pieces at split nodes,
 * at nodes the file lacks and at the point limit. Each piece that spans two chart points becomes
 * an object appended to the network, and its index is filed under its way's group key. Each key
 * then becomes a group in key order, and that group's index is written back into its objects.
 * Whatever was left out is counted in the network's skipped map under a reason text.
 */
#include "tools/mapgen/osm/roads/OsmRoads.h"

#include <algorithm>
#include <string>
#include <tuple>

#include "platform/Text.h"

namespace osmimport {

namespace {

// Ways equal in all six fields share a group, and std::map orders groups by this key, name first.
struct GroupKey {
  std::u16string name;
  int roadClass;
  bool link;
  int32_t kind;
  int32_t speedKmh;
  int32_t type;

  bool operator<(const GroupKey& other) const {
    return std::tie(name, roadClass, link, kind, speedKmh, type) <
           std::tie(other.name, other.roadClass, other.link, other.kind, other.speedKmh,
                    other.type);
  }
};

// The vector must be ascending; the binary search makes each lookup logarithmic.
bool Contains(const std::vector<int64_t>& sorted, int64_t id) {
  return std::binary_search(sorted.begin(), sorted.end(), id);
}

// A node where a piece ends: used by two or more road ends or passes, or asked for.
class SplitNodes {
 public:
  // A node counts as shared when it is visited at least twice over all the ways, whether by two
  // ways or by one way looping back. For example, visits 5, 7, 5 make 5 shared. The extra nodes
  // are merged in, then the list is sorted and deduplicated for Contains.
  SplitNodes(const std::vector<const OsmRoadWay*>& ways, std::vector<int64_t> extra) {
    std::vector<int64_t> all;
    for (const OsmRoadWay* way : ways) {
      for (size_t i = 0; i < way->nodes.size(); ++i) {
        // A node repeated at once is one visit.
        if (i > 0 && way->nodes[i] == way->nodes[i - 1]) continue;
        all.push_back(way->nodes[i]);
      }
    }
    std::sort(all.begin(), all.end());
    for (size_t i = 1; i < all.size(); ++i) {
      // Because all is sorted, equal nodes sit side by side; checking back() stops a node seen
      // three times from being pushed twice.
      if (all[i] == all[i - 1] && (m_shared.empty() || m_shared.back() != all[i])) {
        m_shared.push_back(all[i]);
      }
    }
    m_shared.insert(m_shared.end(), extra.begin(), extra.end());
    std::sort(m_shared.begin(), m_shared.end());
    m_shared.erase(std::unique(m_shared.begin(), m_shared.end()), m_shared.end());
  }

  bool operator()(int64_t node) const { return Contains(m_shared, node); }

 private:
  std::vector<int64_t> m_shared;
};

// Says which classes stayed, so a summary shows what a map lost (the joins of a tiling are
// primary roads, for one).
std::string ShedReason(int classLimit) {
  static constexpr const char* kNames[kOsmRoadClassCount] = {
      "motorway",     "trunk",       "primary",       "secondary", "tertiary",
      "unclassified", "residential", "living street", "service",   "track"};
  // The lowest kept class is the one below the limit, clamped so that any limit names a class: a
  // limit of 3 names kNames[2], "primary".
  const int lowest = std::clamp(classLimit - 1, 0, kOsmRoadClassCount - 1);
  return std::string("roads below the ") + kNames[lowest] + " class shed to fit the routing chart";
}

}  // namespace

OsmRoadNetwork BuildRoadNetwork(const OsmData& data, const OsmFrame& frame,
                                const OsmRoadNetworkOptions& options) {
  OsmRoadNetwork network;
  std::vector<const OsmRoadWay*> ways;
  std::vector<OsmRoadLook> looks;
  for (const OsmRoadWay& way : data.roads) {
    OsmRoadLook look = LookOfRoad(way.tags, options.includeTracks);
    if (!look.accepted) {
      ++network.skipped[look.skipReason];
      continue;
    }
    // Class numbers at or above the limit are shed, and the count goes under a reason that names
    // the lowest kept class.
    if (static_cast<int>(look.roadClass) >= options.classLimit) {
      ++network.skipped[ShedReason(options.classLimit)];
      continue;
    }
    ways.push_back(&way);
    looks.push_back(look);
  }
  // Ways in id order, so the objects do not depend on the file's order.
  std::vector<size_t> order(ways.size());
  for (size_t i = 0; i < order.size(); ++i) order[i] = i;
  // Ties in id keep their input order.
  std::stable_sort(order.begin(), order.end(),
                   [&](size_t a, size_t b) { return ways[a]->id < ways[b]->id; });

  // Only accepted ways feed the split set, so a road that was left out splits nothing.
  const SplitNodes isSplit(ways, options.splitNodes);
  std::map<GroupKey, std::vector<uint32_t>> groups;
  int64_t missingNodes = 0;
  int64_t tinyPieces = 0;

  for (size_t w : order) {
    const OsmRoadWay& way = *ways[w];
    const OsmRoadLook& look = looks[w];
    const GroupKey key{platform::Utf8ToUtf16(way.tags.name),
                       static_cast<int>(look.roadClass),
                       look.link,
                       look.kind,
                       look.speedKmh,
                       look.type};
    bool gaveObject = false;
    OsmRoadObject piece;
    // Counts distinct consecutive node ids, which can exceed the points, since nodes that fall on
    // one chart point share a point.
    size_t nodesInPiece = 0;
    int64_t previous = 0;  // the last node put into the piece
    // An object is made only when the piece spans two nodes and two distinct points; two nodes on
    // one chart point count as a tiny piece instead. Either way the piece state is reset.
    auto finish = [&](int64_t lastNode) {
      if (nodesInPiece >= 2) {
        if (piece.points.size() >= 2) {
          piece.lastNode = lastNode;
          piece.way = way.id;
          groups[key].push_back(static_cast<uint32_t>(network.objects.size()));
          network.objects.push_back(std::move(piece));
          gaveObject = true;
        } else {
          ++tinyPieces;
        }
      }
      piece = OsmRoadObject{};
      nodesInPiece = 0;
    };
    for (size_t i = 0; i < way.nodes.size(); ++i) {
      const int64_t node = way.nodes[i];
      if (i > 0 && node == way.nodes[i - 1]) continue;
      OsmLatLon at;
      if (!data.Find(node, &at)) {
        ++missingNodes;
        // The open piece ends at the last node that had a position, and the next found node starts
        // a new piece.
        finish(previous);
        continue;
      }
      const mapwriter::ChartPoint point = frame.ToChart(at.lat, at.lon);
      if (nodesInPiece == 0) piece.firstNode = node;
      if (piece.points.empty() || piece.points.back().x != point.x ||
          piece.points.back().y != point.y) {
        piece.points.push_back(point);
      }
      ++nodesInPiece;
      previous = node;
      const bool last = i + 1 == way.nodes.size();
      // A piece ends at the way's last node, at a split node, or at kMaxObjectPoints points, but
      // only once it has two nodes, so a way that starts at a split node does not close an empty
      // piece.
      if (nodesInPiece >= 2 && (last || isSplit(node) || piece.points.size() >= kMaxObjectPoints)) {
        finish(node);
        if (!last) {
          // The next piece starts where this one ended.
          piece.firstNode = node;
          piece.points.push_back(point);
          nodesInPiece = 1;
        }
      }
    }
    // Closes a piece left open when the last nodes were skipped; for nodes 1, 2, 2 the final
    // repeat takes the continue path, and the piece 1–2 is finished here.
    finish(previous);
    if (gaveObject) ++network.roadWays;
  }
  if (missingNodes > 0) network.skipped["road nodes the file lacks (roads broken there)"] += missingNodes;
  if (tinyPieces > 0) network.skipped["road pieces shorter than a chart unit"] += tinyPieces;

  // Group i is the i-th key in map order, and each of its objects records i before the group is
  // pushed at index i.
  for (auto& [key, objects] : groups) {
    OsmRoadGroup group;
    group.name = key.name;
    group.roadClass = static_cast<OsmRoadClass>(key.roadClass);
    group.link = key.link;
    group.kind = key.kind;
    group.speedKmh = key.speedKmh;
    group.type = key.type;
    group.objects = objects;
    std::sort(group.objects.begin(), group.objects.end());
    for (uint32_t object : group.objects) {
      network.objects[object].group = static_cast<uint32_t>(network.groups.size());
    }
    network.groups.push_back(std::move(group));
  }
  return network;
}

}  // namespace osmimport
