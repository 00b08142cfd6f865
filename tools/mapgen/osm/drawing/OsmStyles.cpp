/*
 * Turns OpenStreetMap tags into the drawing's kinds of line, area and point of interest, and turns
 * those kinds into the bands they appear in, their scale limits and their style strings. The
 * classifiers are asked for every way or tagged node, so LineTags and FirstValues gather the first
 * value of each wanted key in a single walk over the tags. In each classifier the first matching
 * rule wins. LineLook, AreaStyle and PoiSymbolStyle build style text from parts such as "#w"
 * width, ",r" colour and ",dx" dashes. LineLook also folds a line's layer into tunnel and bridge
 * looks per band. Several band tests compare kinds and bands by their declared enum order.
 */
#include "tools/mapgen/osm/drawing/OsmStyles.h"

#include <osmium/osm/tag.hpp>

#include <algorithm>
#include <array>
#include <cstring>

#include "platform/Text.h"
#include "tools/oafgen/MapSymbolCodes.h"

namespace osmimport {

namespace {

// A missing tag (null) never matches, and the comparison is exact and case-sensitive.
bool Is(const char* value, const char* expected) {
  return value != nullptr && std::strcmp(value, expected) == 0;
}

// Null is false before any comparison; otherwise the result is true on the first expected value
// equal to it.
bool IsAnyOf(const char* value, std::initializer_list<const char*> expected) {
  if (value == nullptr) return false;
  for (const char* e : expected) {
    if (std::strcmp(value, e) == 0) return true;
  }
  return false;
}

// Only these exact spellings count, so "Yes" or "on" is not yes.
bool IsYes(const char* value) { return IsAnyOf(value, {"yes", "true", "1"}); }

// Example: 130 gives u"130".
std::u16string Decimal(int value) { return platform::Utf8ToUtf16(std::to_string(value)); }

// One stroke: width in 0.01 mm, colour "RRGGBB", and an optional dash list "a:b".
std::u16string Stroke(int width, std::u16string_view colour, std::u16string_view dashes = {}) {
  // Example: Stroke(130, u"fff2b0") gives "#w130,rfff2b0", and with dashes "120:80" it gains
  // ",dx120:80". LineLook concatenates two such strokes for a bridge's casing.
  std::u16string style = u"#w" + Decimal(width) + u",r" + std::u16string(colour);
  if (!dashes.empty()) style += u",dx" + std::u16string(dashes);
  return style;
}

struct Widths {
  int casing;  // 0: no casing
  int core;
};

// Core and casing widths of the detailed band; the demo city's streets: avenues 1.6/1.3 mm,
// main streets 1.3/1.05, minor 1.0/0.8, lanes 0.7/0.55.
Widths DetailWidths(OsmLineKind kind) {
  // Kinds not listed get {0, 0}. LineLook reaches this only for kinds its first switch does not
  // handle.
  switch (kind) {
    case OsmLineKind::Motorway: return {180, 150};
    case OsmLineKind::Trunk: return {170, 140};
    case OsmLineKind::Primary: return {160, 130};
    case OsmLineKind::Secondary: return {130, 105};
    case OsmLineKind::Tertiary: return {115, 92};
    case OsmLineKind::Residential: return {100, 80};
    case OsmLineKind::Service: return {70, 55};
    case OsmLineKind::Pedestrian: return {80, 62};
    default: return {0, 0};
  }
}

// A road's width beyond kContinentFrom: about a pixel on a handheld's screen.
constexpr int kHairlineWidth = 12;

// Casing and core colours of the road kinds.
struct RoadColours {
  const char16_t* casing;
  const char16_t* core;
};

// Colours are six hex digits, which Stroke writes after ",r". Any kind not listed, Residential and
// Service among them, takes the minor-street pair.
RoadColours RoadColoursOf(OsmLineKind kind) {
  switch (kind) {
    case OsmLineKind::Motorway: return {u"c24e6b", u"e892a2"};
    case OsmLineKind::Trunk: return {u"c84e2f", u"f9b29c"};
    case OsmLineKind::Primary: return {u"b07a3a", u"ffc870"};    // the demo's avenues
    case OsmLineKind::Secondary: return {u"a08c6e", u"fff2b0"};  // the demo's main streets
    case OsmLineKind::Tertiary: return {u"a0a0a0", u"fffbe8"};
    case OsmLineKind::Pedestrian: return {u"a8a8b0", u"e4e4ec"};
    default: return {u"9c9c9c", u"ffffff"};  // the demo's minor streets and lanes
  }
}

}  // namespace

// Each band begins where the previous one ends in BandUpper (with overviewMap), so the bands meet
// without gap or overlap.
int32_t BandLower(OsmBand band) {
  switch (band) {
    case OsmBand::Detail: return 0;
    case OsmBand::Middle: return kDetailUpTo;
    case OsmBand::Overview: return kMiddleUpTo;
    case OsmBand::Wide: return kWideFrom;
    case OsmBand::Country: return kCountryFrom;
    case OsmBand::Continent: return kContinentFrom;
  }
  // Reached only for a value outside the listed enumerators.
  return 0;
}

int32_t BandUpper(OsmBand band, bool overviewMap) {
  switch (band) {
    case OsmBand::Detail: return kDetailUpTo;
    case OsmBand::Middle: return kMiddleUpTo;
    // The Overview band's upper bound is kWideFrom only on an overview map and 0 otherwise;
    // Continent's is always 0.
    case OsmBand::Overview: return overviewMap ? kWideFrom : 0;
    case OsmBand::Wide: return kCountryFrom;
    case OsmBand::Country: return kContinentFrom;
    case OsmBand::Continent: return 0;
  }
  return 0;
}

namespace {

// The values of the keys a line is told by, each the first of its key, found in one walk over
// the tags: every way of the file is asked.
struct LineTags {
  const char* tunnel = nullptr;
  const char* covered = nullptr;
  const char* bridge = nullptr;
  const char* highway = nullptr;
  const char* area = nullptr;
  const char* railway = nullptr;
  const char* waterway = nullptr;
  const char* manMade = nullptr;

  explicit LineTags(const osmium::TagList& tags) {
    for (const osmium::Tag& tag : tags) {
      const char* key = tag.key();
      const char** slot = nullptr;
      // Switching on the key's first letter lets most tags be passed over without a strcmp. Each
      // letter leads to exactly one key, and an empty key reads '\0' and falls to default.
      switch (key[0]) {
        case 't': slot = std::strcmp(key, "tunnel") == 0 ? &tunnel : nullptr; break;
        case 'c': slot = std::strcmp(key, "covered") == 0 ? &covered : nullptr; break;
        case 'b': slot = std::strcmp(key, "bridge") == 0 ? &bridge : nullptr; break;
        case 'h': slot = std::strcmp(key, "highway") == 0 ? &highway : nullptr; break;
        case 'a': slot = std::strcmp(key, "area") == 0 ? &area : nullptr; break;
        case 'r': slot = std::strcmp(key, "railway") == 0 ? &railway : nullptr; break;
        case 'w': slot = std::strcmp(key, "waterway") == 0 ? &waterway : nullptr; break;
        case 'm': slot = std::strcmp(key, "man_made") == 0 ? &manMade : nullptr; break;
        default: break;
      }
      // Only the first value of a repeated key is kept.
      if (slot != nullptr && *slot == nullptr) *slot = tag.value();
    }
  }
};

}  // namespace

// The layer is written before any kind test, so it is set even when false is returned and kind is
// left untouched. Keys are tried in a fixed order: a way with both highway and railway is judged
// by highway alone. A way whose highway value is not listed returns false without looking at
// railway.
bool ClassifyLine(const osmium::TagList& list, OsmLineKind* kind, int* layer) {
  const LineTags tags(list);
  *layer = 0;
  // Only covered=yes counts, while tunnel also takes "true", "1" and "building_passage".
  if (IsYes(tags.tunnel) || Is(tags.tunnel, "building_passage") || Is(tags.covered, "yes")) {
    *layer = -1;
  } else if (IsYes(tags.bridge) || Is(tags.bridge, "viaduct")) {
    *layer = 1;
  }
  if (const char* highway = tags.highway) {
    // Pedestrian squares and other highway areas are drawn as areas.
    if (Is(tags.area, "yes")) return false;
    std::string_view h(highway);
    // Strips a "_link" suffix, so "primary_link" becomes Primary. The length test leaves a bare
    // "_link" unmatched.
    if (h.size() > 5 && h.substr(h.size() - 5) == "_link") h = h.substr(0, h.size() - 5);
    if (h == "motorway") *kind = OsmLineKind::Motorway;
    else if (h == "trunk") *kind = OsmLineKind::Trunk;
    else if (h == "primary") *kind = OsmLineKind::Primary;
    else if (h == "secondary") *kind = OsmLineKind::Secondary;
    else if (h == "tertiary") *kind = OsmLineKind::Tertiary;
    else if (h == "residential" || h == "unclassified" || h == "living_street" || h == "road")
      *kind = OsmLineKind::Residential;
    else if (h == "service") *kind = OsmLineKind::Service;
    else if (h == "pedestrian") *kind = OsmLineKind::Pedestrian;
    else if (h == "track") *kind = OsmLineKind::Track;
    else if (h == "footway" || h == "path" || h == "cycleway" || h == "bridleway" ||
             h == "steps" || h == "corridor")
      *kind = OsmLineKind::Path;
    else
      return false;
    return true;
  }
  if (const char* railway = tags.railway) {
    if (IsAnyOf(railway, {"rail", "light_rail", "narrow_gauge", "preserved"})) {
      *kind = OsmLineKind::Railway;
      return true;
    }
    if (IsAnyOf(railway, {"tram", "subway", "monorail", "funicular"})) {
      *kind = OsmLineKind::Tram;
      return true;
    }
    return false;
  }
  if (const char* waterway = tags.waterway) {
    // A waterway in a culvert is not seen.
    if (*layer < 0) return false;
    if (IsAnyOf(waterway, {"river", "canal"})) {
      *kind = OsmLineKind::Waterway;
      return true;
    }
    if (IsAnyOf(waterway, {"stream", "ditch", "drain"})) {
      *kind = OsmLineKind::Stream;
      return true;
    }
    return false;
  }
  if (Is(tags.manMade, "pier") || Is(tags.manMade, "breakwater")) {
    *kind = OsmLineKind::Pier;
    return true;
  }
  return false;
}

// Rules are tried in order and the first match wins. For example, natural=water with leisure=park
// is Water, and leisure=park with landuse=grass is Park. Each tags[] call searches the tag list
// again.
bool ClassifyArea(const osmium::TagList& tags, OsmAreaKind* kind) {
  const char* landuse = tags["landuse"];
  const char* natural = tags["natural"];
  const char* leisure = tags["leisure"];
  const char* amenity = tags["amenity"];
  if (IsAnyOf(natural, {"water", "bay"}) || Is(tags["waterway"], "riverbank") ||
      IsAnyOf(landuse, {"reservoir", "basin"}) || Is(tags["water"], "yes")) {
    *kind = OsmAreaKind::Water;
  } else if (IsAnyOf(leisure, {"swimming_pool"}) || Is(amenity, "swimming_pool")) {
    *kind = OsmAreaKind::Pool;
  } else if (IsAnyOf(tags["man_made"], {"pier", "breakwater"})) {
    *kind = OsmAreaKind::Pier;
  } else if (IsAnyOf(tags["place"], {"islet", "island"})) {
    *kind = OsmAreaKind::Islet;
  } else if (IsAnyOf(leisure, {"park", "nature_reserve", "common", "dog_park"})) {
    *kind = OsmAreaKind::Park;
  } else if (IsAnyOf(leisure, {"garden"})) {
    *kind = OsmAreaKind::Garden;
  } else if (IsAnyOf(leisure, {"golf_course", "miniature_golf"})) {
    *kind = OsmAreaKind::Golf;
  } else if (IsAnyOf(leisure, {"pitch", "stadium", "sports_centre", "playground", "track"})) {
    *kind = OsmAreaKind::Sports;
  } else if (IsAnyOf(landuse, {"forest"}) || IsAnyOf(natural, {"wood"})) {
    *kind = OsmAreaKind::Forest;
  } else if (IsAnyOf(natural, {"scrub", "heath"})) {
    *kind = OsmAreaKind::Scrub;
  } else if (IsAnyOf(natural, {"beach", "sand"})) {
    *kind = OsmAreaKind::Beach;
  } else if (IsAnyOf(landuse, {"grass", "meadow", "village_green", "recreation_ground",
                               "flowerbed"}) ||
             IsAnyOf(natural, {"grassland"})) {
    *kind = OsmAreaKind::Grass;
  } else if (IsAnyOf(landuse, {"cemetery"}) || Is(amenity, "grave_yard")) {
    *kind = OsmAreaKind::Cemetery;
  } else if (IsAnyOf(landuse, {"farmland", "farm", "farmyard", "orchard", "vineyard",
                               "allotments"})) {
    *kind = OsmAreaKind::Farmland;
  } else if (IsAnyOf(landuse, {"residential"})) {
    *kind = OsmAreaKind::Residential;
  } else if (IsAnyOf(landuse, {"commercial"})) {
    *kind = OsmAreaKind::Commercial;
  } else if (IsAnyOf(landuse, {"retail"})) {
    *kind = OsmAreaKind::Retail;
  } else if (IsAnyOf(landuse, {"industrial", "railway", "port", "quarry"})) {
    *kind = OsmAreaKind::Industrial;
  } else if (IsAnyOf(landuse, {"construction", "brownfield"})) {
    *kind = OsmAreaKind::Construction;
  } else if (IsAnyOf(amenity, {"school", "university", "college", "kindergarten"})) {
    *kind = OsmAreaKind::School;
  } else if (IsAnyOf(amenity, {"hospital", "clinic"})) {
    *kind = OsmAreaKind::Hospital;
  } else if (IsAnyOf(amenity, {"parking"})) {
    *kind = OsmAreaKind::Parking;
  } else if (tags["highway"] != nullptr && Is(tags["area"], "yes")) {
    *kind = OsmAreaKind::PedestrianArea;
  } else {
    // No rule matched, and kind is left unchanged.
    return false;
  }
  return true;
}

namespace {

// The values of the keys, each the first of its key, in one walk over the tags.
template <size_t N>
std::array<const char*, N> FirstValues(const osmium::TagList& tags,
                                       const std::array<const char*, N>& keys) {
  // Slots start null, so a key absent from the tags stays null and matches nothing in Is or
  // IsAnyOf.
  std::array<const char*, N> values{};
  for (const osmium::Tag& tag : tags) {
    const char* key = tag.key();
    for (size_t i = 0; i < N; ++i) {
      // The first-letter test skips most strcmp calls. The break stops one tag filling two slots,
      // and the null test keeps a repeated key's first value.
      if (values[i] == nullptr && key[0] == keys[i][0] && std::strcmp(key, keys[i]) == 0) {
        values[i] = tag.value();
        break;
      }
    }
  }
  return values;
}

}  // namespace

bool ClassifyPoi(const osmium::TagList& tags, OsmPoiKind* kind) {
  // Every tagged node and every area is asked.
  static constexpr std::array<const char*, 6> kKeys = {"amenity",          "tourism", "railway",
                                                       "public_transport", "aeroway", "shop"};
  // The six values come back in kKeys order, so the names in this binding must stay in that order.
  const auto [amenity, tourism, railway, publicTransport, aeroway, shop] = FirstValues(tags, kKeys);
  // Rules are tried in order, so a node with amenity=fuel and shop=supermarket is Fuel.
  // Information and attraction points count only when they have a name.
  if (Is(amenity, "fuel")) *kind = OsmPoiKind::Fuel;
  else if (Is(amenity, "parking")) *kind = OsmPoiKind::Parking;
  else if (IsAnyOf(amenity, {"hospital", "clinic"})) *kind = OsmPoiKind::Hospital;
  else if (Is(amenity, "pharmacy")) *kind = OsmPoiKind::Pharmacy;
  else if (Is(amenity, "police")) *kind = OsmPoiKind::Police;
  else if (IsAnyOf(amenity, {"restaurant", "cafe", "fast_food", "bar", "pub", "ice_cream"}))
    *kind = OsmPoiKind::Restaurant;
  else if (IsAnyOf(tourism, {"hotel", "hostel", "guest_house", "motel"}))
    *kind = OsmPoiKind::Hotel;
  else if (IsAnyOf(tourism, {"museum", "gallery"})) *kind = OsmPoiKind::Museum;
  else if (Is(tourism, "information") && tags["name"] != nullptr) *kind = OsmPoiKind::Information;
  else if (IsAnyOf(tourism, {"attraction", "viewpoint"}) && tags["name"] != nullptr)
    *kind = OsmPoiKind::Attraction;
  else if (Is(amenity, "place_of_worship")) *kind = OsmPoiKind::Worship;
  else if (IsAnyOf(amenity, {"school", "university", "college"})) *kind = OsmPoiKind::School;
  else if (IsAnyOf(amenity, {"bank", "bureau_de_change"})) *kind = OsmPoiKind::Bank;
  else if (Is(amenity, "post_office")) *kind = OsmPoiKind::Post;
  else if (Is(amenity, "townhall")) *kind = OsmPoiKind::Townhall;
  else if (Is(amenity, "bus_station")) *kind = OsmPoiKind::BusStation;
  else if (Is(railway, "station") || Is(publicTransport, "station"))
    *kind = OsmPoiKind::Station;
  else if (IsAnyOf(aeroway, {"aerodrome", "heliport"}))
    *kind = OsmPoiKind::Airport;
  else if (IsAnyOf(shop, {"supermarket", "mall", "department_store", "convenience"}))
    *kind = OsmPoiKind::Shop;
  else
    return false;
  return true;
}

// Any value but "no" counts, such as "yes", "house" or "roof".
bool IsBuilding(const osmium::TagList& tags) {
  const char* building = tags["building"];
  return building != nullptr && !Is(building, "no");
}

// An explicit oneway value decides first: 1 along the way, -1 against it, and 0 for "no", even on
// a roundabout or motorway. Without one, roundabouts and motorways (links too) are one-way;
// anything else, including an unrecognised value, gives 0.
int OneWayOf(const osmium::TagList& tags) {
  const char* oneway = tags["oneway"];
  if (IsYes(oneway)) return 1;
  if (Is(oneway, "-1") || Is(oneway, "reverse")) return -1;
  if (Is(oneway, "no")) return 0;
  if (IsAnyOf(tags["junction"], {"roundabout", "circular"})) return 1;
  if (IsAnyOf(tags["highway"], {"motorway", "motorway_link"})) return 1;
  return 0;
}

// Track, Path, Railway, Tram, Waterway, Stream and Pier are not roads, so the Wide band and beyond
// keep none of them.
bool IsRoad(OsmLineKind kind) {
  switch (kind) {
    case OsmLineKind::Motorway:
    case OsmLineKind::Trunk:
    case OsmLineKind::Primary:
    case OsmLineKind::Secondary:
    case OsmLineKind::Tertiary:
    case OsmLineKind::Residential:
    case OsmLineKind::Service:
    case OsmLineKind::Pedestrian:
      return true;
    default:
      return false;
  }
}

// The >= tests go by the enum's declared order, so moving an enumerator changes which lines a band
// keeps. Only Detail, Middle and Overview can keep a non-road line, and Waterway is named there
// explicitly.
bool LineInBand(OsmLineKind kind, OsmBand band) {
  switch (band) {
    case OsmBand::Detail:
      return true;
    case OsmBand::Middle:
      return kind >= OsmLineKind::Residential || kind == OsmLineKind::Waterway;
    case OsmBand::Overview:
      return kind >= OsmLineKind::Secondary || kind == OsmLineKind::Waterway;
    case OsmBand::Wide: return IsRoad(kind) && kind >= OsmLineKind::Secondary;
    case OsmBand::Country: return IsRoad(kind) && kind >= OsmLineKind::Primary;
    // The primary roads leave the map at kFarPrimaryUpTo, where this band begins.
    case OsmBand::Continent: return IsRoad(kind) && kind >= OsmLineKind::Trunk;
  }
  return false;
}

// Detail keeps every area, and the listed broad kinds stay in every band. Pier, Garden and Sports
// last only into Middle, while the rest (schools, parking, pedestrian areas and so on) appear in
// Detail alone.
bool AreaInBand(OsmAreaKind kind, OsmBand band) {
  if (band == OsmBand::Detail) return true;
  switch (kind) {
    case OsmAreaKind::Water:
    case OsmAreaKind::Forest:
    case OsmAreaKind::Park:
    case OsmAreaKind::Residential:
    case OsmAreaKind::Commercial:
    case OsmAreaKind::Retail:
    case OsmAreaKind::Industrial:
    case OsmAreaKind::Cemetery:
    case OsmAreaKind::Grass:
    case OsmAreaKind::Scrub:
    case OsmAreaKind::Beach:
    case OsmAreaKind::Golf:
    case OsmAreaKind::Farmland:
    case OsmAreaKind::Islet:
      return true;
    case OsmAreaKind::Pier:
    case OsmAreaKind::Garden:
    case OsmAreaKind::Sports:
      return band == OsmBand::Middle;
    default:
      return false;
  }
}

OsmLineLook LineLook(OsmLineKind kind, OsmBand band, int layer, bool link) {
  OsmLineLook look;
  // Seen from further out, a bridge is only road; in the overview a tunnel too.
  if (band != OsmBand::Detail && layer > 0) layer = 0;
  if (band >= OsmBand::Overview) layer = 0;
  switch (kind) {
    case OsmLineKind::Waterway:
      // Non-road kinds return in this switch and never use the road widths or colours below.
      look.core = Stroke(band == OsmBand::Detail ? 120 : 60, u"aad3df");
      return look;
    case OsmLineKind::Stream:
      look.core = Stroke(45, u"aad3df");
      return look;
    case OsmLineKind::Pier:
      look.core = Stroke(60, u"f2efe9");
      return look;
    case OsmLineKind::Path:
      // Dotted salmon, paler in tunnels.
      look.core = Stroke(30, layer < 0 ? u"e0b8a8" : u"e27a60", u"120:80");
      // A layer above 0 survives only in Detail, so a path's white bridge casing appears only
      // there.
      if (layer > 0) look.casing = Stroke(70, u"ffffff");
      return look;
    case OsmLineKind::Track:
      look.core = Stroke(40, u"996633", u"200:100");
      return look;
    case OsmLineKind::Railway:
      // The railway's classic grey and white ties; in tunnels only a pale dashed line.
      if (layer < 0) {
        look.core = Stroke(40, u"a8a8a8", u"200:150");
      } else if (band == OsmBand::Detail) {
        look.casing = Stroke(75, u"707070");
        look.core = Stroke(40, u"ffffff", u"300:300");
      } else {
        look.core = Stroke(40, u"808080", u"300:150");
      }
      return look;
    case OsmLineKind::Tram:
      // An empty dash list makes Stroke add no ",dx" part.
      look.core = Stroke(30, layer < 0 ? u"b0b0b0" : u"6a6a6a", layer < 0 ? u"200:150" : u"");
      return look;
    default:
      break;
  }
  const RoadColours colours = RoadColoursOf(kind);
  Widths widths = DetailWidths(kind);
  // Example: Secondary in Middle gets {130*11/20, 105*11/20} = {71, 57}.
  if (band == OsmBand::Middle) {
    // Beyond the detailed band roads are thinner, and lesser ones a single grey line.
    widths = {widths.casing * 11 / 20, widths.core * 11 / 20};
    // Kinds declared up to Residential return a single grey line here, without casing, link
    // narrowing or tunnel styling.
    if (kind <= OsmLineKind::Residential) {
      look.core = Stroke(35, u"b8b8b8");
      return look;
    }
  } else if (band == OsmBand::Overview) {
    // Beyond Middle, casings are dropped and only the core width depends on the kind's rank in
    // enum order.
    widths = {0, kind >= OsmLineKind::Trunk ? 70 : (kind >= OsmLineKind::Primary ? 55 : 40)};
  } else if (band == OsmBand::Wide) {
    // A few pixels at most: seen from this far a road's width is no longer its own.
    widths = {0, kind >= OsmLineKind::Trunk ? 45 : (kind >= OsmLineKind::Primary ? 35 : 25)};
  } else if (band == OsmBand::Country) {
    widths = {0, kind >= OsmLineKind::Trunk ? 40 : 30};
  } else if (band == OsmBand::Continent) {
    // A country or more in a view: every road a hairline, which the canvas draws as a
    // one-pixel line rather than filling a stroke's outline round it.
    widths = {0, kHairlineWidth};
  }
  // Links are three quarters as wide, rounded down: a Primary link in Detail goes from {160, 130}
  // to {120, 97}.
  if (link) widths = {widths.casing * 3 / 4, widths.core * 3 / 4};
  if (layer < 0) {
    // A tunnel: a dashed pale casing round a pale core.
    look.casing = Stroke(widths.casing, u"b8b8b8", u"150:100");
    look.core = Stroke(widths.core, u"f6f6f6");
    return look;
  }
  if (widths.casing > 0) {
    look.casing = Stroke(widths.casing, colours.casing);
    // A bridge: a dark edge wider than the casing.
    if (layer > 0) look.casing = Stroke(widths.casing + 30, u"606060") + look.casing;
  }
  // Seen from far, the pale cores of lesser roads would vanish into the land: their casing
  // colour draws them.
  const bool pale = band >= OsmBand::Overview && kind < OsmLineKind::Primary;
  look.core = Stroke(widths.core, pale ? colours.casing : colours.core);
  return look;
}

int32_t LineScaleLimit(OsmLineKind kind, OsmBand band) {
  if (band == OsmBand::Detail) {
    // Paths and tracks are limited to 12000 in Detail, and every other kind there returns 0.
    if (kind == OsmLineKind::Path || kind == OsmLineKind::Track) return 12000;
    return 0;
  }
  if (band == OsmBand::Middle) {
    // In Middle only Residential and Tram get a limit; other kinds fall through to 0, since Middle
    // is below Overview.
    if (kind == OsmLineKind::Residential || kind == OsmLineKind::Tram) return 40000;
  }
  if (band >= OsmBand::Overview) {
    // A region's or a country's view: the lesser roads, the rivers and the railways would
    // cover it at their full width; the main roads stay a while longer, the motorways and
    // trunks always.
    if (kind == OsmLineKind::Primary) return kFarPrimaryUpTo;
    // Kinds outside Trunk..Motorway in enum order get kFarLesserUpTo, while Trunk through Motorway
    // return 0.
    if (kind < OsmLineKind::Trunk || kind > OsmLineKind::Motorway) return kFarLesserUpTo;
  }
  return 0;
}

// Each style starts with "#r" and a fill colour. Forest and Park add a "#f" symbol fill with dx
// and dy spacing, where 400 stands for the stated 4 mm.
std::u16string AreaStyle(OsmAreaKind kind) {
  switch (kind) {
    case OsmAreaKind::Residential: return u"#re0dfdf";
    case OsmAreaKind::Commercial: return u"#rf2dad9";
    case OsmAreaKind::Retail: return u"#rffd6d1";
    case OsmAreaKind::Industrial: return u"#rebdbe8";
    case OsmAreaKind::Construction: return u"#rc7c7b4";
    case OsmAreaKind::Farmland: return u"#reef0d5";
    case OsmAreaKind::Cemetery: return u"#raacbaf";
    case OsmAreaKind::Grass: return u"#rd0ecc0";  // the demo's lawns
    case OsmAreaKind::Scrub: return u"#rc8d7ab";
    // A fill with a tree symbol every 4 mm over it.
    case OsmAreaKind::Forest: return u"#radd19e#fS52-C:10,s44,r6fa86a,dx400,dy400";
    // The demo's parks.
    case OsmAreaKind::Park: return u"#rc8e6b0#fS52-C:10,s44,r8cbc7c,dx500,dy500";
    case OsmAreaKind::Garden: return u"#rc8e6b0";
    case OsmAreaKind::Golf: return u"#rdef6c0";
    case OsmAreaKind::Beach: return u"#rfff1ba";
    case OsmAreaKind::Sports: return u"#raae0cb";
    case OsmAreaKind::School: return u"#rffffe5";
    case OsmAreaKind::Hospital: return u"#rf7e8e8";
    case OsmAreaKind::Parking: return u"#reeeeee";
    case OsmAreaKind::PedestrianArea: return u"#re4e4ec";
    case OsmAreaKind::Water: return u"#raad3df";  // the demo's water
    case OsmAreaKind::Pool: return u"#r9fd0e0";
    case OsmAreaKind::Pier: return u"#re8e4de";
    // Islets take the land style, so an island inside water is drawn as land.
    case OsmAreaKind::Islet: return kLandStyle;
  }
  return kLandStyle;
}

uint32_t BuildingColour(int heightClass) {
  // Taller buildings a shade darker, so the 3D walls of a skyline stand apart.
  const int shade = std::max(0, 0xd9 - 6 * heightClass);
  const uint32_t r = static_cast<uint32_t>(shade);
  const uint32_t g = static_cast<uint32_t>(std::max(0, shade - 9));
  const uint32_t b = static_cast<uint32_t>(std::max(0, shade - 16));
  // Red goes in the low byte and blue in the third byte.
  return (b << 16) | (g << 8) | r;
}

// Museum and Information share the information glyph, while Attraction, School and Bank take
// kPoiDefaultGlyph.
uint8_t PoiGlyph(OsmPoiKind kind) {
  switch (kind) {
    case OsmPoiKind::Fuel: return oafgen::kPoiFuelCode;
    case OsmPoiKind::Parking: return oafgen::kPoiParkingCode;
    case OsmPoiKind::Hospital: return oafgen::kPoiHospitalCode;
    case OsmPoiKind::Pharmacy: return oafgen::kPoiPharmacyCode;
    case OsmPoiKind::Police: return oafgen::kPoiPoliceCode;
    case OsmPoiKind::Restaurant: return oafgen::kPoiRestaurantCode;
    case OsmPoiKind::Hotel: return oafgen::kPoiHotelCode;
    case OsmPoiKind::Shop: return oafgen::kPoiShopCode;
    case OsmPoiKind::Museum:
    case OsmPoiKind::Information:
      return oafgen::kPoiInformationCode;
    case OsmPoiKind::Worship: return oafgen::kPoiWorshipCode;
    case OsmPoiKind::Post: return oafgen::kPoiPostCode;
    case OsmPoiKind::Townhall: return oafgen::kPoiTownHallCode;
    case OsmPoiKind::Airport: return oafgen::kPoiAirportCode;
    case OsmPoiKind::Station: return oafgen::kPoiStationCode;
    case OsmPoiKind::BusStation: return oafgen::kPoiBusStationCode;
    default: return kPoiDefaultGlyph;
  }
}

namespace {

const char16_t* PoiColour(OsmPoiKind kind) {
  switch (kind) {
    case OsmPoiKind::Fuel: return u"b03020";
    case OsmPoiKind::Parking: return u"2050c0";
    case OsmPoiKind::Hospital: return u"d01010";
    case OsmPoiKind::Pharmacy: return u"108030";
    case OsmPoiKind::Police: return u"1a3d8f";
    case OsmPoiKind::Restaurant: return u"8b4513";
    case OsmPoiKind::Hotel: return u"6030a0";
    case OsmPoiKind::Shop: return u"c05080";
    case OsmPoiKind::Museum:
    case OsmPoiKind::Information:
    case OsmPoiKind::Attraction:
      return u"705030";
    case OsmPoiKind::School: return u"a06000";
    case OsmPoiKind::Worship: return u"404040";
    case OsmPoiKind::Bank: return u"306060";
    case OsmPoiKind::Post: return u"b08000";
    case OsmPoiKind::Station:
    case OsmPoiKind::BusStation:
    case OsmPoiKind::Airport:
      return u"3050a0";
    case OsmPoiKind::Townhall: return u"505050";
  }
  // Reached for any kind the switch does not list.
  return u"404040";
}

}  // namespace

// The result is "#f", face, ":", point size, ",s", glyph number, ",r" and colour; a fuel symbol
// ends in ",rb03020".
std::u16string PoiSymbolStyle(OsmPoiKind kind) {
  return u"#f" + platform::Utf8ToUtf16(kPoiSymbolFace) + u":" + Decimal(kPoiSymbolSizePt) + u",s" +
         Decimal(PoiGlyph(kind)) + u",r" + PoiColour(kind);
}

// Fuel, hospitals, stations and airports show across the band. Other kinds are limited to 20000,
// 12000 or, by default, 8000.
int32_t PoiScaleLimit(OsmPoiKind kind) {
  switch (kind) {
    case OsmPoiKind::Fuel:
    case OsmPoiKind::Hospital:
    case OsmPoiKind::Station:
    case OsmPoiKind::Airport:
      return 0;  // the whole band of the symbol chart
    case OsmPoiKind::Police:
    case OsmPoiKind::BusStation:
    case OsmPoiKind::Museum:
    case OsmPoiKind::Townhall:
      return 20000;
    case OsmPoiKind::Parking:
    case OsmPoiKind::Pharmacy:
    case OsmPoiKind::School:
      return 12000;
    default:
      return 8000;
  }
}

int32_t PoiLabelLimit(OsmPoiKind kind) {
  const int32_t symbol = PoiScaleLimit(kind);
  // Labels stop at three quarters of the symbol's limit, capped at kPoiLabelLimit. A default 8000
  // gives 6000 unless the cap is below 8000, and a symbol with limit 0 takes the cap.
  if (symbol == 0 || symbol > kPoiLabelLimit) return kPoiLabelLimit;
  return symbol * 3 / 4;
}

std::u16string OneWayArrowStyle() {
  // Decimal('a') writes the character's code, so the glyph appears as ",s97". The size 14 and the
  // spacing dx1500 are fixed here rather than taken from kPoiSymbolSizePt.
  return u"#f" + platform::Utf8ToUtf16(kPoiSymbolFace) + u":14,s" + Decimal('a') + u",dx1500,r5a5a5a";
}

}  // namespace osmimport
