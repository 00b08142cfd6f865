// What the drawing side of an import keeps of an OpenStreetMap file: the lines, areas,
// buildings, points of interest and coastline ways it draws, already projected into chart
// units of the import's frame, with their names in UTF-16 (already limited to what the map's
// code page can hold, so a label reads as the search lists it). Nothing here refers back to the
// file: once read, the file's nodes, ways and relations are gone.
//
// Every list is sorted by OSM id (and ring order within an id) after reading, so what is drawn
// from it does not depend on the order the file or the area assembler delivered things in.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "tools/mapgen/osm/OsmGeometry.h"
#include "tools/mapgen/osm/drawing/OsmStyles.h"
#include "tools/mapwriter/ChartBuilder.h"

namespace osmimport {

// One outer ring with its holes, of an area of the assembler (a closed way or a multipolygon).
// An area of several outer rings gives several of these with the same id.
struct DrawnArea {
  int64_t id = 0;  // the assembler's area id: way id × 2, relation id × 2 + 1
  int part = 0;    // index of the outer ring within the area
  OsmAreaKind kind = OsmAreaKind::Residential;
  std::u16string name;
  std::vector<ChartPoints> rings;  // the outer ring first, then its inner rings; closed
};

struct DrawnLine {
  int64_t id = 0;  // way id
  OsmLineKind kind = OsmLineKind::Residential;
  int8_t layer = 0;   // −1 tunnel, 1 bridge
  int8_t oneWay = 0;  // 1 along the way, −1 against it
  bool link = false;
  int64_t firstNode = 0;
  int64_t lastNode = 0;
  std::u16string name;
  ChartPoints points;
};

struct DrawnBuilding {
  int64_t id = 0;
  int part = 0;
  double heightM = 0.0;  // 0: unknown
  std::vector<ChartPoints> rings;
};

struct DrawnPoi {
  int64_t id = 0;  // node id × 2, or area id × 2 + 1 for a point of interest drawn as an area
                   // (wrapping at the ends of the range)
  OsmPoiKind kind = OsmPoiKind::Fuel;
  std::u16string name;
  mapwriter::ChartPoint at;
};

// Settlements and parts of them, by the size of the place.
enum class OsmPlaceKind : uint8_t { City, Town, Village, Suburb, Hamlet };

// A named place node: a settlement's name drawn at its position.
struct DrawnPlace {
  int64_t id = 0;  // node id
  OsmPlaceKind kind = OsmPlaceKind::Town;
  int64_t population = 0;
  std::u16string name;
  mapwriter::ChartPoint at;
};

struct CoastWay {
  int64_t id = 0;
  int64_t firstNode = 0;
  int64_t lastNode = 0;
  ChartPoints points;
};

struct OsmDrawingData {
  std::vector<DrawnArea> areas;
  std::vector<DrawnLine> lines;
  std::vector<DrawnBuilding> buildings;
  std::vector<DrawnPoi> pois;
  std::vector<DrawnPlace> places;
  std::vector<CoastWay> coast;
  std::map<std::string, int64_t> skipped;  // reason → count
  std::vector<std::string> notes;          // how the file was read, when that is worth saying
  uint64_t storedPoints = 0;
};

}  // namespace osmimport
