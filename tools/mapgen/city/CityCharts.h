// The demo city's charts as chart streams. The routing chart carries the roads, one street
// feature per street (the five attributes the road graph, the address lookup and the address
// index read) and the turn bans; it is not drawn. The drawing charts carry the look: land use
// and water with holes, styled street lines with their names, the buildings of one height
// class each, and the point symbols and labels.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/mapgen/city/CityFrame.h"
#include "tools/mapgen/city/CityModel.h"
#include "tools/mapgen/city/Flyover.h"

namespace mapgen {

// Map symbols are glyphs of the font's "S52-C" face: points of interest 'A' to 'P', the one-way
// arrows 'a' (along the line) and 't' (against it).
inline constexpr char kPoiSymbolFace[] = "S52-C";
inline constexpr int kPoiSymbolSizePt = 14;
uint8_t PoiGlyph(PoiKind kind);

// The routing chart. streetFeatures receives the feature index of every street (0 for a
// street without roads), the key of its houses in the "address" entry. The flyover's roads are
// features of their own after the streets and the turn bans, with the avenue's attributes and
// their heights.
std::string RoadChart(const City& city, const CityFrame& frame,
                      std::vector<uint32_t>* streetFeatures, const Flyover& flyover = {});
std::string AreaChart(const City& city, const CityFrame& frame);
std::string StreetChart(const City& city, const CityFrame& frame);
// The buildings of one height class.
std::string BuildingChart(const City& city, const CityFrame& frame, int heightClass);
std::string SymbolChart(const City& city, const CityFrame& frame);
// The chart of raised junctions: the flyover's two lines in the avenue's look, raised with their
// heights.
std::string JunctionChart(const City& city, const CityFrame& frame, const Flyover& flyover);

}  // namespace mapgen
