// The street network of the demo city: streets given as whole polylines are cut into roads at
// every junction, so that a road runs from one junction (or dead end) to the next and two roads
// that meet share the very same end point. This is what the road-graph builder needs: it finds
// the graph's nodes by comparing road end points exactly.
//
// Cut points of different streets that lie within the merge distance become one node (the first
// one made); a street then runs through that node with a small kink. Each road keeps the order of
// its street, so a road's first point is nearer the street's start than its last.
#pragma once

#include <vector>

#include "tools/mapgen/city/CityGeometry.h"

namespace mapgen {

struct NetworkRoad {
  int street = -1;
  int from = -1;  // node at the first point
  int to = -1;    // node at the last point
  Polyline points;
};

class StreetNetwork {
 public:
  // Returns the new street's index. A closed street repeats its first point at the end.
  int AddStreet(Polyline line);
  // Cuts the streets into roads; see above.
  void Build(double mergeDistanceM);
  // Drops every road of other streets than keepStreet that lies inside the circle (the middle of
  // a roundabout), then the nodes no road uses any more.
  void RemoveRoadsInside(LocalPoint centre, double radiusM, int keepStreet);

  const std::vector<LocalPoint>& Nodes() const { return m_nodes; }
  const std::vector<NetworkRoad>& Roads() const { return m_roads; }
  // The roads of a street in the street's order.
  std::vector<int> RoadsOf(int street) const;
  int StreetCount() const { return static_cast<int>(m_streets.size()); }
  const Polyline& StreetLine(int street) const { return m_streets[street]; }

 private:
  int NodeAt(LocalPoint p, double mergeDistanceM);

  std::vector<Polyline> m_streets;
  std::vector<LocalPoint> m_nodes;
  std::vector<NetworkRoad> m_roads;
};

}  // namespace mapgen
