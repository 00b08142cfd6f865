/*
 * Turns whole street polylines into junction-to-junction roads. AddStreet only collects lines;
 * Build discards any earlier nodes and roads, finds every crossing between each pair of streets,
 * and gives each street a list of cuts that also holds its two ends; it then sorts each street's
 * cuts and makes one road between each pair of neighbouring cuts. All streets draw nodes from the
 * one list that NodeAt fills, so a crossing gives both streets the same node index.
 * RemoveRoadsInside and RoadsOf work on the roads Build made, and RemoveRoadsInside renumbers the
 * nodes.
 */
#include "tools/mapgen/city/StreetNetwork.h"

#include <algorithm>
#include <cmath>

namespace mapgen {

namespace {

// Points of a road closer than this to their neighbour are dropped (a vertex that coincides
// with a cut point).
constexpr double kMinPointSpacingM = 0.5;

// t orders the cuts along the street: t = 2.25 lies a quarter of the way from vertex 2 to vertex
// 3.
struct Cut {
  double t = 0.0;  // segment index plus the fraction along it
  LocalPoint at;
  int node = -1;
};

}  // namespace

int StreetNetwork::AddStreet(Polyline line) {
  m_streets.push_back(std::move(line));
  return static_cast<int>(m_streets.size()) - 1;
}

// Scans every node, so each call costs one pass over the list. Because the test is <=, a later
// node at exactly the same distance replaces an earlier one. When nothing lies within the merge
// distance, the point becomes a new node.
int StreetNetwork::NodeAt(LocalPoint p, double mergeDistanceM) {
  int best = -1;
  double bestDistance = mergeDistanceM;
  for (size_t i = 0; i < m_nodes.size(); ++i) {
    const double d = Distance(m_nodes[i], p);
    if (d <= bestDistance) {
      best = static_cast<int>(i);
      bestDistance = d;
    }
  }
  if (best >= 0) return best;
  m_nodes.push_back(p);
  return static_cast<int>(m_nodes.size()) - 1;
}

// Everything is rebuilt from m_streets, so Build may run again after more streets are added.
void StreetNetwork::Build(double mergeDistanceM) {
  m_nodes.clear();
  m_roads.clear();
  const size_t streetCount = m_streets.size();
  std::vector<std::vector<Cut>> cuts(streetCount);

  // Crossings first, in a fixed order, so that the nodes of earlier streets win the merges.
  for (size_t a = 0; a < streetCount; ++a) {
    const Polyline& la = m_streets[a];
    for (size_t b = a + 1; b < streetCount; ++b) {
      const Polyline& lb = m_streets[b];
      for (size_t i = 1; i < la.size(); ++i) {
        for (size_t j = 1; j < lb.size(); ++j) {
          double ta = 0.0;
          double tb = 0.0;
          if (!SegmentIntersection(la[i - 1], la[i], lb[j - 1], lb[j], ta, tb)) continue;
          // The point is taken on street a's segment, and street b's cut reuses it with the same
          // node, so both roads end at one point.
          const LocalPoint at = la[i - 1] + (la[i] - la[i - 1]) * ta;
          const int node = NodeAt(at, mergeDistanceM);
          cuts[a].push_back({static_cast<double>(i - 1) + ta, at, node});
          cuts[b].push_back({static_cast<double>(j - 1) + tb, at, node});
        }
      }
    }
  }
  // The ends are added after all crossings, so a crossing that lies within the merge distance of
  // an end takes the end's place. A line of fewer than two points gets no cuts and so no roads.
  for (size_t s = 0; s < streetCount; ++s) {
    const Polyline& line = m_streets[s];
    if (line.size() < 2) continue;
    cuts[s].push_back({0.0, line.front(), NodeAt(line.front(), mergeDistanceM)});
    cuts[s].push_back(
        {static_cast<double>(line.size() - 1), line.back(), NodeAt(line.back(), mergeDistanceM)});
  }

  for (size_t s = 0; s < streetCount; ++s) {
    const Polyline& line = m_streets[s];
    std::vector<Cut>& cs = cuts[s];
    // Cuts at equal t are ordered by node, so the result does not depend on the order in which the
    // cuts were found.
    std::sort(cs.begin(), cs.end(),
              [](const Cut& x, const Cut& y) { return x.t != y.t ? x.t < y.t : x.node < y.node; });
    // Drops a cut whose node equals the one before it. For example, a crossing at a shared vertex
    // is found on both segments next to it, and a crossing at a street's end repeats the end's
    // node; without this, a road would run from a node to itself.
    cs.erase(std::unique(cs.begin(), cs.end(),
                         [](const Cut& x, const Cut& y) { return x.node == y.node; }),
             cs.end());
    for (size_t k = 1; k < cs.size(); ++k) {
      const Cut& c0 = cs[k - 1];
      const Cut& c1 = cs[k];
      // The end is the node's point, not the cut's own point, so a merged node gives every road
      // that meets there the identical end point.
      const LocalPoint end = m_nodes[c1.node];
      NetworkRoad road;
      road.street = static_cast<int>(s);
      road.from = c0.node;
      road.to = c1.node;
      road.points.push_back(m_nodes[c0.node]);
      // Copies only the vertices strictly between the two cuts. With c0.t = 1.4 and c1.t = 3.0, v
      // starts at 2 and keeps vertex 2, then stops at 3 because that vertex is the end cut itself.
      for (size_t v = static_cast<size_t>(std::floor(c0.t)) + 1; v < line.size(); ++v) {
        const double vt = static_cast<double>(v);
        if (vt >= c1.t) break;
        if (vt <= c0.t) continue;
        if (Distance(road.points.back(), line[v]) > kMinPointSpacingM)
          road.points.push_back(line[v]);
      }
      // Keeps at least the start point, so a road always has its two node points.
      while (road.points.size() > 1 && Distance(road.points.back(), end) <= kMinPointSpacingM) {
        road.points.pop_back();
      }
      road.points.push_back(end);
      m_roads.push_back(std::move(road));
    }
  }
}

// A road goes only if every point lies within radius + 0.5 m and its midpoint, by length, lies
// within radius − 0.5 m. With radius 20, a road whose points are all within 20.5 m but whose
// middle is at 19.7 m stays.
void StreetNetwork::RemoveRoadsInside(LocalPoint centre, double radiusM, int keepStreet) {
  constexpr double kSlackM = 0.5;
  std::vector<NetworkRoad> kept;
  for (NetworkRoad& road : m_roads) {
    bool inside = road.street != keepStreet;
    for (const LocalPoint& p : road.points) {
      if (Distance(p, centre) > radiusM + kSlackM) inside = false;
    }
    if (inside) {
      const LocalPoint middle = PointAlong(road.points, PolylineLength(road.points) / 2.0);
      inside = Distance(middle, centre) < radiusM - kSlackM;
    }
    if (!inside) kept.push_back(std::move(road));
  }
  m_roads = std::move(kept);

  // Renumbers the nodes in the order the remaining roads first use them and rewrites from and to
  // in place, so node indices taken before this call no longer hold.
  std::vector<int> remap(m_nodes.size(), -1);
  std::vector<LocalPoint> nodes;
  for (NetworkRoad& road : m_roads) {
    for (int* end : {&road.from, &road.to}) {
      if (remap[*end] < 0) {
        remap[*end] = static_cast<int>(nodes.size());
        nodes.push_back(m_nodes[*end]);
      }
      *end = remap[*end];
    }
  }
  m_nodes = std::move(nodes);
}

// Build makes each street's roads in cut order, so scanning m_roads in order gives them along the
// street.
std::vector<int> StreetNetwork::RoadsOf(int street) const {
  std::vector<int> roads;
  for (size_t i = 0; i < m_roads.size(); ++i) {
    if (m_roads[i].street == street) roads.push_back(static_cast<int>(i));
  }
  return roads;
}

}  // namespace mapgen
