/*
 * Turns a generated City into the separate chart layers of the demo map: roads with routing
 * attributes, area fills, drawn streets, the raised flyover, buildings of one height class, and
 * point symbols with labels. Each layer begins with NewChart, so every chart shares one projection
 * from the city's bounds, and each ends with ChartBuilder::Build, which returns its bytes. Objects
 * are added first, then parts or sub-object blocks that refer to them, then attribute lists, and
 * finally features pairing a block with a list. RoadChart and StreetChart both start with one
 * object per network road, so road r is object r + 1 in each of them.
 */
#include "tools/mapgen/city/CityCharts.h"

#include <algorithm>
#include <string>

#include "platform/Text.h"
#include "tools/mapwriter/ChartBuilder.h"
#include "engine/graphics/drawText.h"
#include "engine/map/chart/jChartKeys.h"
#include "tools/oafgen/MapSymbolCodes.h"

namespace mapgen {

namespace {

using mapwriter::ChartAttr;
using mapwriter::ChartBuilder;
using mapwriter::ChartPoint;
using mapwriter::ChartWord;

// Scale limits (denominators): minor streets and lanes leave the map when it is zoomed out.
constexpr int32_t kMinorStreetLimit = 50000;
// Each limit is a scale denominator passed as kMinScale; a limit of 0 adds no attribute, so the
// feature stays at every scale.
constexpr int32_t kLaneLimit = 20000;
constexpr int32_t kStreetNameLimit = 25000;
constexpr int32_t kPoiLabelLimit = 15000;
constexpr int32_t kParkLabelLimit = 30000;
// Passed as kMaxScale rather than kMinScale, the opposite of the limits above.
constexpr int32_t kCityLabelFrom = 20000;  // the city's name shows only when zoomed out

constexpr int32_t kOneWayArrowLimit = 15000;
// The level of a raised line.
constexpr int32_t kRaisedLevel = 1;
constexpr uint8_t kParkGlyph = oafgen::kParkCode;
constexpr uint8_t kArrowAlong = 'a';

constexpr int32_t kPoiLabelSizePt = 7;
constexpr int32_t kPoiLabelOffset = 280;  // 2.8 mm below the symbol
constexpr uint32_t kStreetNameColour = 0x00404040;
// Street names in points, as the imported maps write them (about 1.9 mm of capital height).
constexpr int32_t kStreetNameSizePt = 6;
constexpr uint32_t kPoiLabelColour = 0x00303030;

// Two styles per street rank: casing is drawn in a first pass over all streets and core in a
// second, on the same parts blocks.
struct StreetLook {
  const char16_t* casing;
  const char16_t* core;
};

StreetLook LookOf(StreetRank rank) {
  switch (rank) {
    case StreetRank::Avenue:
      return {u"#w160,rb07a3a", u"#w130,rffc870"};
    case StreetRank::Main:
      return {u"#w130,ra08c6e", u"#w105,rfff2b0"};
    case StreetRank::Minor:
      return {u"#w100,r9c9c9c", u"#w80,rffffff"};
    case StreetRank::Lane:
      return {u"#w70,r9c9c9c", u"#w55,rffffff"};
  }
  // Reached only for a value outside the enum; it reuses the Minor look.
  return {u"#w100,r9c9c9c", u"#w80,rffffff"};
}

const char16_t* AreaStyle(AreaKind kind) {
  switch (kind) {
    case AreaKind::Ground:
      return u"#rf2efe9";
    case AreaKind::Water:
      return u"#raad3df";
    // A fill, then a tree symbol every 5 mm over it.
    case AreaKind::Park:
      return u"#rc8e6b0#fS52-C:10,s44,r8cbc7c,dx500,dy500";
    case AreaKind::Lawn:
      return u"#rd0ecc0";
  }
  return u"#rf2efe9";
}

const char16_t* PoiColour(PoiKind kind) {
  switch (kind) {
    case PoiKind::Fuel:
      return u"b03020";
    case PoiKind::Cafe:
      return u"8b4513";
    case PoiKind::Hospital:
      return u"d01010";
    case PoiKind::Pharmacy:
      return u"108030";
    case PoiKind::Parking:
      return u"2050c0";
    case PoiKind::Hotel:
      return u"6030a0";
    case PoiKind::School:
      return u"a06000";
    case PoiKind::Museum:
      return u"705030";
    case PoiKind::Shop:
      return u"c05080";
    case PoiKind::Point:
      return u"404040";
  }
  return u"000000";
}

// Decimal text of an int in UTF-16, used for the numbers inside style strings.
std::u16string Decimal(int value) { return platform::Utf8ToUtf16(std::to_string(value)); }

// Builds "#f<face>:<size>,s<glyph>,r<colour>"; for example glyph 65 with colour "3c8c3c" gives
// "#f<face>:<size>,s65,r3c8c3c", taking face and size from kPoiSymbolFace and kPoiSymbolSizePt.
std::u16string SymbolStyle(uint8_t glyph, std::u16string_view colour) {
  return std::u16string(u"#f") + platform::Utf8ToUtf16(kPoiSymbolFace) + u":" + Decimal(kPoiSymbolSizePt) + u",s" +
         Decimal(glyph) + u",r" + std::u16string(colour);
}

// Arrows along a one-way street every 15 mm; the arrow glyph points the way its line runs,
// which the arrows' own block makes the way traffic goes.
std::u16string ArrowStyle() {
  return std::u16string(u"#f") + platform::Utf8ToUtf16(kPoiSymbolFace) + u":18,s" +
         Decimal(kArrowAlong) + u",dx1500,r5a5a5a";
}

// Every chart shares the projection derived from city.min and city.max, so chart coordinates agree
// across layers.
ChartBuilder NewChart(const City& city, const CityFrame& frame) {
  ChartBuilder chart;
  chart.Projection(frame.ChartProjection(city.min, city.max));
  return chart;
}

std::vector<ChartPoint> ToChart(const CityFrame& frame, const Polyline& line) {
  std::vector<ChartPoint> points;
  points.reserve(line.size());
  for (const LocalPoint& p : line) points.push_back(frame.ToChart(p));
  return points;
}

// One object per road, in road order: object r + 1 is road r in every chart that has roads.
void AddRoadObjects(ChartBuilder& chart, const City& city, const CityFrame& frame) {
  // Objects are numbered from 1 here, which is where the + 1 on every road index in a parts word
  // comes from.
  for (const NetworkRoad& road : city.network.Roads()) chart.AddObject(ToChart(frame, road.points));
}

// Roads that skip holds are left out of the block; RoadChart passes the flyover so that those
// roads get their own features with heights.
uint32_t StreetBlock(ChartBuilder& chart, const Street& street, const Flyover& skip = {}) {
  std::vector<ChartWord> words;
  for (int r : street.roads) {
    if (!skip.Holds(r)) words.push_back(ChartWord::Part(static_cast<uint32_t>(r) + 1));
  }
  return chart.AddPartsBlock(std::move(words));
}

// The street's roads each turned the way traffic goes on a street open only backwards.
uint32_t TravelBlock(ChartBuilder& chart, const Street& street) {
  std::vector<ChartWord> words;
  for (auto r = street.roads.rbegin(); r != street.roads.rend(); ++r) {
    words.push_back(ChartWord::Part(static_cast<uint32_t>(*r) + 1, true));
  }
  return chart.AddPartsBlock(std::move(words));
}

// The attributes the road graph and the guidance read of a street's roads.
std::vector<ChartAttr> RoadAttributes(const Street& street) {
  // The address index takes a named object of a kind from exactly these three keys.
  std::vector<ChartAttr> attrs = {
      ChartAttr::Text(jAttrKey::kStreetName, street.name),
      ChartAttr::Text(jAttrKey::kStreetKind, street.kind),
      ChartAttr::Int(jAttrKey::kMinScale, 0),
      ChartAttr::Int(jAttrKey::kRoadKind, street.roadKind),
      ChartAttr::Int(jAttrKey::kSpeed, street.speedKmh),
  };
  // A road type is written only when it is nonzero.
  if (street.roadType != 0) attrs.push_back(ChartAttr::Int(jAttrKey::kRoadType, street.roadType));
  return attrs;
}

std::vector<ChartAttr> WithHeights(std::vector<ChartAttr> attrs, const Flyover& flyover,
                                   int road) {
  // The heights at the road's start and end, taken from the flyover.
  attrs.push_back(ChartAttr::Int(jAttrKey::kLowerHeight, flyover.StartHeight(road)));
  attrs.push_back(ChartAttr::Int(jAttrKey::kUpperHeight, flyover.EndHeight(road)));
  return attrs;
}

std::vector<ChartAttr> WithScaleLimit(std::vector<ChartAttr> attrs, int32_t limit) {
  // A limit of 0 leaves the list unchanged, which is what StreetLimit gives for avenues and main
  // streets.
  if (limit > 0) attrs.push_back(ChartAttr::Int(jAttrKey::kMinScale, limit));
  return attrs;
}

int32_t StreetLimit(StreetRank rank) {
  switch (rank) {
    case StreetRank::Lane:
      return kLaneLimit;
    case StreetRank::Minor:
      return kMinorStreetLimit;
    default:
      return 0;
  }
}

}  // namespace

// School and Point share the point glyph, and a cafe uses the restaurant glyph; any value outside
// the enum falls back to the point glyph.
uint8_t PoiGlyph(PoiKind kind) {
  switch (kind) {
    case PoiKind::Fuel:
      return oafgen::kPoiFuelCode;
    case PoiKind::Cafe:
      return oafgen::kPoiRestaurantCode;
    case PoiKind::Hospital:
      return oafgen::kPoiHospitalCode;
    case PoiKind::Pharmacy:
      return oafgen::kPoiPharmacyCode;
    case PoiKind::Parking:
      return oafgen::kPoiParkingCode;
    case PoiKind::Hotel:
      return oafgen::kPoiHotelCode;
    case PoiKind::School:
      return oafgen::kPoiPointCode;
    case PoiKind::Museum:
      return oafgen::kPoiInformationCode;
    case PoiKind::Shop:
      return oafgen::kPoiShopCode;
    case PoiKind::Point:
      return oafgen::kPoiPointCode;
  }
  return oafgen::kPoiPointCode;
}

// Fills streetFeatures, indexed by street, with each street's feature number, or 0 for a street
// with no roads.
std::string RoadChart(const City& city, const CityFrame& frame,
                      std::vector<uint32_t>* streetFeatures, const Flyover& flyover) {
  ChartBuilder chart = NewChart(city, frame);
  AddRoadObjects(chart, city, frame);
  std::vector<uint32_t> features(city.streets.size(), 0);
  for (size_t s = 0; s < city.streets.size(); ++s) {
    const Street& street = city.streets[s];
    if (street.roads.empty()) continue;
    const uint32_t list = chart.AddAttrList(jClassCode::kRoad, RoadAttributes(street));
    features[s] = chart.AddPartsFeature(StreetBlock(chart, street, flyover), list);
  }
  // A turn ban is a feature made of two parts, the from road then the to road, each with its own
  // reversed flag, in the not-listed class with road kind kTurnBan.
  for (const TurnBan& ban : city.bans) {
    const uint32_t block = chart.AddPartsBlock(
        {ChartWord::Part(static_cast<uint32_t>(ban.fromRoad) + 1, ban.fromReversed),
         ChartWord::Part(static_cast<uint32_t>(ban.toRoad) + 1, ban.toReversed)});
    const uint32_t list = chart.AddAttrList(
        jClassCode::kNotListed, {ChartAttr::Int(jAttrKey::kRoadKind, jRoadKind::kTurnBan)});
    chart.AddPartsFeature(block, list);
  }
  // Without a flyover the loop breaks on its first pass; otherwise each of the two flyover roads
  // gets its own road feature with its street's attributes plus start and end heights.
  for (int road : {flyover.rising, flyover.falling}) {
    if (!flyover.Exists()) break;
    const Street& street = city.streets[city.network.Roads()[road].street];
    const uint32_t list =
        chart.AddAttrList(jClassCode::kRoad, WithHeights(RoadAttributes(street), flyover, road));
    chart.AddPartsFeature(
        chart.AddPartsBlock({ChartWord::Part(static_cast<uint32_t>(road) + 1)}), list);
  }
  // The feature numbers are moved out only when the caller asks for them.
  if (streetFeatures != nullptr) *streetFeatures = std::move(features);
  return chart.Build();
}

// Each ring of an area becomes its own object; the rings together make a single sub-object block
// and one composite feature with the area's fill style.
std::string AreaChart(const City& city, const CityFrame& frame) {
  ChartBuilder chart = NewChart(city, frame);
  for (const Area& area : city.areas) {
    std::vector<ChartWord> rings;
    for (const Ring& ring : area.rings) {
      rings.push_back(ChartWord::SubObject(chart.AddObject(ToChart(frame, ring))));
    }
    const uint32_t block = chart.AddSubFeatureBlock(std::move(rings));
    const uint32_t list = chart.AddAttrList(
        jClassCode::kArea, {ChartAttr::Text(jAttrKey::kStyleText, AreaStyle(area.kind))});
    chart.AddCompositeFeature(block, list);
  }
  return chart.Build();
}

// Features are added in drawing order: all casings, then all cores, then one-way arrows, then name
// labels, each pass over the same sorted streets.
std::string StreetChart(const City& city, const CityFrame& frame) {
  ChartBuilder chart = NewChart(city, frame);
  AddRoadObjects(chart, city, frame);
  // Lesser streets first, and every casing before every core, so junctions read as one surface.
  std::vector<size_t> order;
  for (size_t s = 0; s < city.streets.size(); ++s) {
    if (!city.streets[s].roads.empty()) order.push_back(s);
  }
  // The roundabout goes over the streets that end at it.
  std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
    const Street& x = city.streets[a];
    const Street& y = city.streets[b];
    // Streets whose roundabout flags differ sort the roundabout last; otherwise the lower rank
    // comes first, and stable_sort keeps city order among equals.
    return x.roundabout != y.roundabout ? y.roundabout : x.rank < y.rank;
  });
  // One parts block per street, built once and shared by the casing, core, arrow and label
  // features.
  std::vector<uint32_t> blocks(city.streets.size(), 0);
  for (size_t s : order) blocks[s] = StreetBlock(chart, city.streets[s]);
  for (bool core : {false, true}) {
    for (size_t s : order) {
      const Street& street = city.streets[s];
      const StreetLook look = LookOf(street.rank);
      const uint32_t list = chart.AddAttrList(
          jClassCode::kLine,
          WithScaleLimit({ChartAttr::Text(jAttrKey::kStyleText, core ? look.core : look.casing)},
                         StreetLimit(street.rank)));
      chart.AddPartsFeature(blocks[s], list);
    }
  }
  for (size_t s : order) {
    const Street& street = city.streets[s];
    // Two-way streets get no arrows.
    if (street.roadKind == jRoadKind::kTwoWay) continue;
    const uint32_t list = chart.AddAttrList(
        jClassCode::kLine,
        WithScaleLimit({ChartAttr::Text(jAttrKey::kStyleText, ArrowStyle())}, kOneWayArrowLimit));
    // A street open only against its drawn direction uses TravelBlock, so the arrows follow
    // traffic; other one-way streets reuse their drawn block.
    chart.AddPartsFeature(
        street.roadKind == jRoadKind::kOneWayAgainst ? TravelBlock(chart, street) : blocks[s],
        list);
  }
  for (size_t s : order) {
    const Street& street = city.streets[s];
    // Lane names share the lane scale limit of 20000; names of every other rank use 25000.
    const int32_t limit = street.rank == StreetRank::Lane ? kLaneLimit : kStreetNameLimit;
    const uint32_t list = chart.AddAttrList(
        jClassCode::kTextLabel,
        WithScaleLimit({ChartAttr::Text(jAttrKey::kLabelText, street.DisplayName()),
                        ChartAttr::Int(jAttrKey::kFontSize, kStreetNameSizePt),
                        ChartAttr::Int(jAttrKey::kColour, static_cast<int32_t>(kStreetNameColour))},
                       limit));
    chart.AddPartsFeature(blocks[s], list);
  }
  return chart.Build();
}

// Draws only the two flyover roads, each as a separate object raised to kRaisedLevel, carrying its
// heights and a style made of casing followed by core.
std::string JunctionChart(const City& city, const CityFrame& frame, const Flyover& flyover) {
  ChartBuilder chart = NewChart(city, frame);
  for (int road : {flyover.rising, flyover.falling}) {
    if (!flyover.Exists()) break;
    const Street& street = city.streets[city.network.Roads()[road].street];
    const StreetLook look = LookOf(street.rank);
    const uint32_t object = chart.AddObject(ToChart(frame, city.network.Roads()[road].points));
    const std::u16string style = std::u16string(look.casing) + look.core;
    const uint32_t list = chart.AddAttrList(
        jClassCode::kLine, WithHeights({ChartAttr::Int(jAttrKey::kExtrusionLevel, kRaisedLevel),
                                        ChartAttr::Text(jAttrKey::kStyleText, style)},
                                       flyover, road));
    chart.AddObjectFeature(object, list);
  }
  return chart.Build();
}

// Holds only the buildings whose heightClass matches, so one chart is built for each class.
std::string BuildingChart(const City& city, const CityFrame& frame, int heightClass) {
  ChartBuilder chart = NewChart(city, frame);
  for (const Building& building : city.buildings) {
    if (building.heightClass != heightClass) continue;
    const uint32_t object = chart.AddObject(ToChart(frame, building.ring));
    // Each building is one object in a single-word sub-object block.
    const uint32_t block = chart.AddSubFeatureBlock({ChartWord::SubObject(object)});
    // One style: the building's own colour wins over the style's (the 3D pass reads it too).
    const uint32_t list = chart.AddAttrList(
        jClassCode::kArea,
        {ChartAttr::Text(jAttrKey::kStyleText, u"#rd6cbbf"),
         ChartAttr::Int(jAttrKey::kColour, static_cast<int32_t>(building.colour))});
    chart.AddCompositeFeature(block, list);
  }
  return chart.Build();
}

std::string SymbolChart(const City& city, const CityFrame& frame) {
  ChartBuilder chart = NewChart(city, frame);
  // Each style byte string starts with a count of the codes that follow it: 1 for the halo alone,
  // 2 for bold or italic plus halo.
  const std::string halo = {1, jStyleListCode::kHalo};
  const std::string boldHalo = {2, jStyleListCode::kBold, jStyleListCode::kHalo};
  const std::string italicHalo = {2, jStyleListCode::kItalic, jStyleListCode::kHalo};

  // Park symbols are added before the POI symbols, and all symbols before any label.
  for (const MapSymbol& park : city.parks) {
    const ChartPoint at = frame.ToChart(park.at);
    chart.AddPointFeature(chart.AddPoint(at.x, at.y),
                          chart.AddAttrList(jClassCode::kPointSymbol,
                                            {ChartAttr::Text(jAttrKey::kStyleText,
                                                             SymbolStyle(kParkGlyph, u"3c8c3c"))}));
  }
  for (const Poi& poi : city.pois) {
    const ChartPoint at = frame.ToChart(poi.at);
    chart.AddPointFeature(
        chart.AddPoint(at.x, at.y),
        chart.AddAttrList(jClassCode::kPointSymbol,
                          {ChartAttr::Text(jAttrKey::kStyleText,
                                           SymbolStyle(PoiGlyph(poi.kind), PoiColour(poi.kind)))}));
  }
  // Labels after the symbols, so they are drawn over them.
  for (const Poi& poi : city.pois) {
    const ChartPoint at = frame.ToChart(poi.at);
    chart.AddPointFeature(
        chart.AddPoint(at.x, at.y),
        chart.AddAttrList(jClassCode::kTextLabel,
                          {ChartAttr::Text(jAttrKey::kLabelText, poi.name),
                           ChartAttr::Int(jAttrKey::kFontSize, kPoiLabelSizePt),
                           ChartAttr::Int(jAttrKey::kOffsetY, kPoiLabelOffset),
                           ChartAttr::Int(jAttrKey::kAlignH, kTextAlignCenter),
                           ChartAttr::Bytes(jAttrKey::kFontStyle, halo),
                           ChartAttr::Int(jAttrKey::kColour, static_cast<int32_t>(kPoiLabelColour)),
                           ChartAttr::Int(jAttrKey::kMinScale, kPoiLabelLimit)}));
  }
  // City names show only above 20000 through kMaxScale, park names only below 30000, and water
  // names have no scale limit.
  for (const MapLabel& label : city.labels) {
    const ChartPoint at = frame.ToChart(label.at);
    std::vector<ChartAttr> attrs = {ChartAttr::Text(jAttrKey::kLabelText, label.text),
                                    ChartAttr::Int(jAttrKey::kAlignH, kTextAlignCenter)};
    switch (label.kind) {
      case LabelKind::City:
        attrs.push_back(ChartAttr::Int(jAttrKey::kFontSize, 16));
        attrs.push_back(ChartAttr::Bytes(jAttrKey::kFontStyle, boldHalo));
        attrs.push_back(ChartAttr::Int(jAttrKey::kColour, 0x00202020));
        attrs.push_back(ChartAttr::Int(jAttrKey::kMaxScale, kCityLabelFrom));
        break;
      case LabelKind::Park:
        attrs.push_back(ChartAttr::Int(jAttrKey::kFontSize, 9));
        attrs.push_back(ChartAttr::Bytes(jAttrKey::kFontStyle, italicHalo));
        attrs.push_back(ChartAttr::Int(jAttrKey::kColour, 0x00206020));
        attrs.push_back(ChartAttr::Int(jAttrKey::kMinScale, kParkLabelLimit));
        break;
      case LabelKind::Water:
        attrs.push_back(ChartAttr::Int(jAttrKey::kFontSize, 10));
        attrs.push_back(ChartAttr::Bytes(jAttrKey::kFontStyle, italicHalo));
        attrs.push_back(ChartAttr::Int(jAttrKey::kColour, 0x00A05A1E));
        break;
    }
    chart.AddPointFeature(chart.AddPoint(at.x, at.y),
                          chart.AddAttrList(jClassCode::kTextLabel, attrs));
  }
  return chart.Build();
}

}  // namespace mapgen
