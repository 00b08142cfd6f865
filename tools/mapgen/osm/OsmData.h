// What the road side of an import keeps of an OpenStreetMap file: the highway ways cars may
// use with the few tags that decide their road kind and speed, the turn restrictions, the
// addressed houses and named places, and the positions of just the nodes those ways need. The
// rest of the file (every other node, way and relation) is read and dropped, so memory follows
// the road network rather than the size of the file.
//
// Everything is kept in file order; node positions are sorted by node id. Tag values are the
// file's UTF-8.
#pragma once

#include <algorithm>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace osmimport {

// Degrees, WGS84.
struct OsmLatLon {
  double lat = 0.0;
  double lon = 0.0;
};

struct OsmBox {
  double south = 90.0;
  double west = 180.0;
  double north = -90.0;
  double east = -180.0;

  bool Valid() const { return south <= north && west <= east; }
  void Extend(OsmLatLon p) {
    south = std::min(south, p.lat);
    north = std::max(north, p.lat);
    west = std::min(west, p.lon);
    east = std::max(east, p.lon);
  }
};

// The tags that make a highway way a road and say how it is driven.
struct OsmRoadTags {
  std::string highway;
  std::string name;
  std::string oneway;
  std::string junction;
  std::string maxspeed;
  std::string maxspeedForward;
  std::string maxspeedBackward;
  std::string access;
  std::string vehicle;
  std::string motorVehicle;
  std::string motorcar;
  std::string area;
  std::string lanes;
  std::string tunnel;  // the road runs under ground (or through a building)
  std::string covered;
};

struct OsmRoadWay {
  int64_t id = 0;
  std::vector<int64_t> nodes;
  OsmRoadTags tags;
};

// A house number on a node (at) or on a way (the centroid of its nodes).
struct OsmHouse {
  int64_t id = 0;
  bool onWay = false;
  OsmLatLon at;                 // nodes only
  std::vector<int64_t> nodes;  // ways only
  std::string street;
  std::string number;
};

enum class OsmMemberType : uint8_t { None, Node, Way, Other };

// A relation of type "restriction" as its members and tags give it.
struct OsmRestriction {
  int64_t id = 0;
  std::string restriction;  // "no_left_turn", "only_straight_on", ...
  std::string except;
  std::vector<int64_t> fromWays;  // "no_entry" may name several
  std::vector<int64_t> toWays;    // "no_exit" may name several
  int64_t via = 0;
  OsmMemberType viaType = OsmMemberType::None;
  int viaCount = 0;
  int otherMembers = 0;  // nodes or relations in the from or to role
};

// A way kept only for its line: a coastline of the overview.
struct OsmLineWay {
  int64_t id = 0;
  std::vector<int64_t> nodes;
};

struct OsmPlace {
  std::string place;  // "city", "town", ...
  std::string name;
  std::string nameEn;
  int64_t population = 0;
  int64_t id = 0;
  OsmLatLon at;
};

struct OsmData {
  std::vector<OsmRoadWay> roads;
  std::vector<OsmRestriction> restrictions;
  std::vector<OsmHouse> houses;
  std::vector<OsmPlace> places;
  std::vector<OsmLineWay> coastline;  // read for the overview only
  // Positions of the nodes the roads, house and coastline ways name, sorted by id.
  std::vector<int64_t> nodeIds;
  std::vector<OsmLatLon> nodeAt;
  OsmBox dataBox;    // of every node of the file with a position
  OsmBox headerBox;  // the file header's, when it gives one
  std::map<std::string, int64_t> skipped;  // what was left out while reading, with counts

  // False when the file held no such node (or it had no position).
  bool Find(int64_t node, OsmLatLon* at) const {
    const auto it = std::lower_bound(nodeIds.begin(), nodeIds.end(), node);
    if (it == nodeIds.end() || *it != node) return false;
    *at = nodeAt[static_cast<size_t>(it - nodeIds.begin())];
    return true;
  }
};

}  // namespace osmimport
