// The look of an imported map: which OpenStreetMap tags make which drawn thing (a kind of line,
// of area, of point of interest), the style strings each kind is drawn with in each scale band,
// and the scale limits of the things that leave the map as it is zoomed out. The colours follow
// the demo city's where both have the thing (streets, parks, water, buildings, symbols), so the
// two maps read alike.
//
// Widths and offsets of style strings are in 0.01 map millimetres, symbol sizes in points.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "tools/oafgen/MapSymbolCodes.h"

namespace osmium {
class TagList;
}

namespace osmimport {

// The scale bands of the drawing charts: every band has charts of its own, drawn at scale
// denominators above the band's lower bound and up to its upper one (0: no upper bound).
// A town's map has the first three bands, the far one with no upper limit. An overview map of a
// whole extract, seen from much further out, cuts its far band in four: beyond kWideFrom a
// pixel is some 20 m, beyond kCountryFrom some 60 m and beyond kContinentFrom some 90 m, and its
// roads are joined, simplified and thinned for that.
enum class OsmBand : uint8_t { Detail, Middle, Overview, Wide, Country, Continent };
inline constexpr int kOsmBandCount = 6;
inline constexpr int32_t kDetailUpTo = 25000;
inline constexpr int32_t kMiddleUpTo = 60000;
inline constexpr int32_t kWideFrom = 150000;
inline constexpr int32_t kCountryFrom = 500000;
inline constexpr int32_t kContinentFrom = 750000;
int32_t BandLower(OsmBand band);
int32_t BandUpper(OsmBand band, bool overviewMap = false);  // 0: no limit

// Drawn lines, in drawing order within a layer: lesser ways first, so greater roads cross over.
enum class OsmLineKind : uint8_t {
  Waterway,   // river, canal
  Stream,     // stream, ditch, drain
  Pier,
  Path,       // footway, path, cycleway, bridleway, steps, corridor
  Track,
  Pedestrian,
  Service,
  Residential,  // residential, unclassified, living_street, road
  Tertiary,
  Secondary,
  Primary,
  Trunk,
  Motorway,
  Railway,     // rail, light_rail, narrow_gauge, preserved
  Tram,        // tram, subway, monorail, funicular
};
inline constexpr int kOsmLineKindCount = 15;

// Filled areas, in drawing order: ground cover first, then what lies on it.
enum class OsmAreaKind : uint8_t {
  Residential,
  Commercial,
  Retail,
  Industrial,
  Construction,
  Farmland,
  Cemetery,
  Grass,
  Scrub,
  Forest,
  Park,
  Garden,
  Golf,
  Beach,
  Sports,      // pitch, stadium, sports centre, playground, track
  School,
  Hospital,
  Parking,
  PedestrianArea,
  Water,
  Pool,
  Pier,
  Islet,       // place=islet / island drawn as land over the water
};
inline constexpr int kOsmAreaKindCount = 23;

// Points of interest, each with its symbol of the "S52-C" face.
enum class OsmPoiKind : uint8_t {
  Fuel,
  Parking,
  Hospital,
  Pharmacy,
  Police,
  Restaurant,  // restaurant, cafe, fast food, bar, pub
  Hotel,
  Shop,
  Museum,
  Information,
  Worship,
  School,
  Bank,
  Post,
  Station,
  BusStation,
  Airport,
  Townhall,
  Attraction,
};
inline constexpr int kOsmPoiKindCount = 19;

// Classification. False when the tags make nothing of that sort. Bridges and tunnels are read
// apart: layer is −1 for a tunnel, 1 for a bridge, else 0.
bool ClassifyLine(const osmium::TagList& tags, OsmLineKind* kind, int* layer);
bool ClassifyArea(const osmium::TagList& tags, OsmAreaKind* kind);
bool ClassifyPoi(const osmium::TagList& tags, OsmPoiKind* kind);
bool IsBuilding(const osmium::TagList& tags);
// One-way traffic along the way (1), against it (-1) or both ways (0); roundabouts are one-way.
int OneWayOf(const osmium::TagList& tags);

// Roads: the kinds with a name of their own along the line, and the kinds drawn in each band.
bool IsRoad(OsmLineKind kind);
bool LineInBand(OsmLineKind kind, OsmBand band);
bool AreaInBand(OsmAreaKind kind, OsmBand band);

// Style texts of a line: casing (drawn under every core; empty for lines without one) and
// core, for a way at a layer (tunnels paler and dashed). A link (ramp) is drawn narrower.
struct OsmLineLook {
  std::u16string casing;
  std::u16string core;
};
OsmLineLook LineLook(OsmLineKind kind, OsmBand band, int layer, bool link);
// Largest scale denominator a line shows at within its band's chart (0: the whole band).
int32_t LineScaleLimit(OsmLineKind kind, OsmBand band);
// In the far bands: the primary roads show up to this scale denominator, the other lines but the
// trunks and motorways up to the other.
inline constexpr int32_t kFarPrimaryUpTo = 750000;
inline constexpr int32_t kFarLesserUpTo = 500000;

// Style text of an area, and the land the map is laid on and the sea.
std::u16string AreaStyle(OsmAreaKind kind);
inline constexpr char16_t kLandStyle[] = u"#rf2efe9";
inline constexpr char16_t kSeaStyle[] = u"#raad3df";

// Buildings: fill style text and the colour of the 3D walls per height class.
inline constexpr char16_t kBuildingStyle[] = u"#rd9d0c9";
uint32_t BuildingColour(int heightClass);

// Symbols: the glyph of a kind, its colour as "RRGGBB", and the whole style string.
inline constexpr char kPoiSymbolFace[] = "S52-C";
inline constexpr int kPoiSymbolSizePt = 14;
inline constexpr uint8_t kPoiDefaultGlyph = oafgen::kPoiPointCode;
uint8_t PoiGlyph(OsmPoiKind kind);
std::u16string PoiSymbolStyle(OsmPoiKind kind);
// Largest scale denominator a kind's symbol shows at: the common ones (cafés, shops, parking)
// only close up, where there is room for them; those a driver looks for further out.
int32_t PoiScaleLimit(OsmPoiKind kind);
// Largest scale denominator a kind's name shows at: closer than its symbol's, where there is
// room for the text.
int32_t PoiLabelLimit(OsmPoiKind kind);
// Arrows along one-way roads: each points the way its line runs, so a road open only
// backwards is written with its points reversed.
std::u16string OneWayArrowStyle();

// Scale limits of labels and arrows (largest scale denominator they show at).
inline constexpr int32_t kStreetNameLimit = 25000;
inline constexpr int32_t kPathNameLimit = 8000;
inline constexpr int32_t kPoiLabelLimit = 15000;
inline constexpr int32_t kOneWayArrowLimit = 8000;
inline constexpr int32_t kAreaLabelLimit = 30000;

inline constexpr uint32_t kStreetNameColour = 0x00404040;  // 0x00BBGGRR
// Street names in points (times the program's text scale, 1.3 by default): about 1.9 mm of
// capital height on the screen, the smallest a driver reads at arm's length. The names must
// fit along the short pieces of road a handheld's screen shows of a town.
inline constexpr int32_t kStreetNameSizePt = 6;
inline constexpr uint32_t kPoiLabelColour = 0x00303030;
inline constexpr uint32_t kWaterLabelColour = 0x00A05A1E;
inline constexpr uint32_t kParkLabelColour = 0x00206020;
inline constexpr int32_t kPoiLabelSizePt = 7;
inline constexpr int32_t kPoiLabelOffset = 280;  // 2.8 mm below the symbol

}  // namespace osmimport
