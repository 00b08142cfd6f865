/*
 * Joins the named road, path and waterway ways into name chains for street labels. Lines are
 * grouped by exact name. For each name, an index of end nodes lets a chain grow greedily from its
 * lowest unused way, first forwards past its last node and then backwards past its first. Append
 * merges the points so the node two joined ways share is kept once.
 */
#include "tools/mapgen/osm/drawing/OsmLabels.h"

#include <algorithm>
#include <map>

namespace osmimport {

namespace {

// Streams and tunnel ways (negative layer) are left out; only roads, paths and waterways with a
// non-empty name qualify.
bool Named(const DrawnLine& line) {
  if (line.name.empty() || line.layer < 0) return false;
  return IsRoad(line.kind) || line.kind == OsmLineKind::Path ||
         line.kind == OsmLineKind::Waterway;
}

// Skips a point equal to the last one kept, so the shared node of two joined ways appears once.
void Append(ChartPoints& to, const ChartPoints& from, bool reversed) {
  const size_t n = from.size();
  for (size_t k = 0; k < n; ++k) {
    const mapwriter::ChartPoint& p = reversed ? from[n - 1 - k] : from[k];
    if (!to.empty() && to.back().x == p.x && to.back().y == p.y) continue;
    to.push_back(p);
  }
}

}  // namespace

std::vector<NameChain> BuildNameChains(const std::vector<DrawnLine>& lines) {
  // Ways of one name, in id order (lines are sorted by id).
  std::map<std::u16string, std::vector<const DrawnLine*>> byName;
  for (const DrawnLine& line : lines) {
    if (Named(line)) byName[line.name].push_back(&line);
  }
  std::vector<NameChain> chains;
  for (const auto& [name, ways] : byName) {
    // A closed way is entered once. A multimap keeps equal keys in insertion order, so take()
    // returns the lowest-id unused way at a node.
    std::multimap<int64_t, size_t> atNode;  // end node → way
    for (size_t i = 0; i < ways.size(); ++i) {
      atNode.emplace(ways[i]->firstNode, i);
      if (ways[i]->lastNode != ways[i]->firstNode) atNode.emplace(ways[i]->lastNode, i);
    }
    std::vector<bool> used(ways.size(), false);
    // Not ways.size() in the lambda: clang before 16 cannot capture a structured binding.
    const size_t none = ways.size();
    auto take = [&](int64_t node) -> size_t {
      auto [begin, end] = atNode.equal_range(node);
      for (auto it = begin; it != end; ++it) {
        if (!used[it->second]) return it->second;
      }
      return none;
    };
    for (size_t start = 0; start < ways.size(); ++start) {
      if (used[start]) continue;
      used[start] = true;
      NameChain chain;
      chain.firstWay = ways[start]->id;
      chain.name = name;
      chain.path = !IsRoad(ways[start]->kind);
      chain.points = ways[start]->points;
      int64_t head = ways[start]->firstNode;
      int64_t tail = ways[start]->lastNode;
      // Forwards from the tail, then backwards from the head.
      for (size_t next = take(tail); tail != head && next != ways.size(); next = take(tail)) {
        used[next] = true;
        const bool reversed = ways[next]->lastNode == tail;
        Append(chain.points, ways[next]->points, reversed);
        tail = reversed ? ways[next]->firstNode : ways[next]->lastNode;
        chain.path = chain.path && !IsRoad(ways[next]->kind);
      }
      for (size_t before = take(head); tail != head && before != ways.size();
           before = take(head)) {
        used[before] = true;
        // A way that starts at the head is reversed so that it ends there, then put before the
        // chain's points.
        const bool reversed = ways[before]->firstNode == head;
        ChartPoints points;
        Append(points, ways[before]->points, reversed);
        Append(points, chain.points, false);
        chain.points = std::move(points);
        head = reversed ? ways[before]->lastNode : ways[before]->firstNode;
        chain.path = chain.path && !IsRoad(ways[before]->kind);
      }
      if (chain.points.size() >= 2) chains.push_back(std::move(chain));
    }
  }
  return chains;
}

}  // namespace osmimport
