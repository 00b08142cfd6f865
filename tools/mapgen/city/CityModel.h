// The demo city as the generator lays it out, before any file format: a grid of N x N blocks
// with a diagonal avenue, a roundabout where the avenue crosses the two main streets, one-way
// streets and dead-end lanes, a river with an island south of the grid, a park with a pond,
// buildings along the streets with their house numbers, points of interest and a few map
// labels. Everything is drawn from one seed, so the same options give the same city.
//
// Streets own their roads (StreetNetwork); a street has one road kind and one speed. Houses
// belong to a street: odd numbers on its left, even on its right, counted from the street's
// start. Lengths are metres in the local frame of CityGeometry.h.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/map/chart/jChartKeys.h"
#include "tools/mapgen/city/CityGeometry.h"
#include "tools/mapgen/city/StreetNetwork.h"

namespace mapgen {

struct CityOptions {
  int grid = 10;  // blocks per side
  uint64_t seed = 1;
};

inline constexpr int kMinGrid = 3;
inline constexpr int kMaxGrid = 30;

enum class StreetRank { Lane, Minor, Main, Avenue };

struct Street {
  std::u16string name;  // without its kind for Cyrillic names
  std::u16string kind;  // a jStreetKind word
  StreetRank rank = StreetRank::Minor;
  int roadKind = jRoadKind::kTwoWay;
  int speedKmh = 40;
  int roadType = jRoadType::kNone;
  bool roundabout = false;
  std::vector<int> roads;  // network roads in street order

  // The name as a map shows it: "Садовая улица", "Oak Street".
  std::u16string DisplayName() const;
};

// A banned turn from one road into another at the node they share. A reversed road is
// travelled from its last point to its first.
struct TurnBan {
  int fromRoad = 0;
  bool fromReversed = false;
  int toRoad = 0;
  bool toReversed = false;
};

enum class AreaKind { Ground, Water, Park, Lawn };

struct Area {
  AreaKind kind = AreaKind::Ground;
  std::vector<Ring> rings;  // the outline, then its holes
};

struct Building {
  Ring ring;
  int heightClass = 0;  // index into kBuildingHeights
  uint32_t colour = 0;  // 0x00BBGGRR
};

// Heights of the building classes, metres; each class is a chart of its own.
inline constexpr int kBuildingHeights[] = {9, 18, 33};
inline constexpr int kBuildingClassCount = 3;

struct House {
  int street = 0;
  LocalPoint at;
  double along = 0.0;  // metres from the street's start
  bool left = false;
  std::u16string number;
};

// Point is no kind of its own: the symbol of a point without one.
enum class PoiKind { Fuel, Cafe, Hospital, Pharmacy, Parking, Hotel, School, Museum, Shop, Point };
inline constexpr int kPoiKindCount = 9;  // the kinds placed, Point excluded

struct Poi {
  PoiKind kind = PoiKind::Cafe;
  std::u16string name;
  LocalPoint at;
};

enum class LabelKind { City, Park, Water };

// A map symbol without a label: the park's.
struct MapSymbol {
  LocalPoint at;
};

struct MapLabel {
  LabelKind kind = LabelKind::City;
  std::u16string text;
  LocalPoint at;
};

struct City {
  CityOptions options;
  StreetNetwork network;
  std::vector<Street> streets;  // index = the network's street index
  std::vector<TurnBan> bans;
  std::vector<Area> areas;  // in drawing order
  std::vector<Building> buildings;
  std::vector<House> houses;
  std::vector<Poi> pois;
  std::vector<MapLabel> labels;
  std::vector<MapSymbol> parks;
  LocalPoint min;  // extent of everything
  LocalPoint max;
  LocalPoint centre;  // the roundabout
};

// Half the paved width of a street of a rank, metres.
double HalfWidthM(StreetRank rank);

// Lays out the city; the options must be valid (grid within kMinGrid..kMaxGrid).
City GenerateCity(const CityOptions& options);

}  // namespace mapgen
