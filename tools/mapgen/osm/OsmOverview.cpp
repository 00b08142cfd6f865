/*
 * Turns the roads, places and coastline read for the overview into drawing data in chart units.
 * Roads are kept by their look and a class limit, and places by kind (hamlets dropped) and by
 * name. Each way's node ids are resolved through data to chart points, and ways that lose nodes
 * are counted in out.skipped. Names go through the map's code page, and the three lists are
 * finally stable-sorted by id.
 */
#include "tools/mapgen/osm/OsmOverview.h"

#include <algorithm>
#include <string>

#include "engine/core/text/jCodePageSpelling.h"
#include "platform/Text.h"
#include "tools/mapgen/osm/drawing/OsmDrawingReader.h"

namespace osmimport {

namespace {

// Every class past Tertiary, and any other value, draws as Residential.
OsmLineKind LineKindOf(OsmRoadClass roadClass) {
  switch (roadClass) {
    case OsmRoadClass::Motorway: return OsmLineKind::Motorway;
    case OsmRoadClass::Trunk: return OsmLineKind::Trunk;
    case OsmRoadClass::Primary: return OsmLineKind::Primary;
    case OsmRoadClass::Secondary: return OsmLineKind::Secondary;
    case OsmRoadClass::Tertiary: return OsmLineKind::Tertiary;
    default: return OsmLineKind::Residential;
  }
}

// Through the map's code page and back, as the drawing reader writes names.
std::u16string Name(const std::string& name, int codePage) {
  // An empty name skips the round trip through the code page.
  if (name.empty()) return {};
  return platform::DecodeCodePage(
      codePage, platform::EncodeCodePage(
                    codePage, ::SpellForCodePage(platform::Utf8ToUtf16(name), codePage)));
}

// The way's points with a position, repeated chart points dropped; false when fewer than two.
bool WayPoints(const OsmData& data, const OsmFrame& frame, const std::vector<int64_t>& nodes,
               ChartPoints* points, OsmDrawingData* out) {
  // Nodes not found in data are skipped rather than failing the way, and the way is counted once
  // however many nodes it lacks.
  bool missing = false;
  for (const int64_t node : nodes) {
    OsmLatLon at;
    if (!data.Find(node, &at)) {
      missing = true;
      continue;
    }
    const mapwriter::ChartPoint p = frame.ToChart(at.lat, at.lon);
    // Only consecutive duplicates are dropped: two nodes that land on one chart point become one,
    // while a point revisited later stays.
    if (points->empty() || p.x != points->back().x || p.y != points->back().y) {
      points->push_back(p);
    }
  }
  if (missing) ++out->skipped["ways missing some of their nodes (drawn without them)"];
  // Example: nodes A, B, C with B missing and A, C on the same chart point leave one point, so
  // both skipped counts go up and the way is dropped.
  if (points->size() < 2) {
    ++out->skipped["ways without two nodes in the data"];
    return false;
  }
  return true;
}

template <typename T>
void SortById(std::vector<T>& items) {
  std::stable_sort(items.begin(), items.end(), [](const T& a, const T& b) { return a.id < b.id; });
}

}  // namespace

OsmDrawingData OverviewDrawingData(const OsmData& data, const OsmFrame& frame, int codePage,
                                   int roadClassLimit) {
  OsmDrawingData out;
  for (const OsmRoadWay& road : data.roads) {
    const OsmRoadLook look = LookOfRoad(road.tags, true);
    if (!look.accepted || static_cast<int>(look.roadClass) >= roadClassLimit) continue;
    DrawnLine line;
    line.id = road.id;
    line.kind = LineKindOf(look.roadClass);
    line.link = look.link;
    line.oneWay = look.kind == jRoadKind::kOneWay          ? int8_t{1}
                  : look.kind == jRoadKind::kOneWayAgainst ? int8_t{-1}
                                                           : int8_t{0};
    line.name = Name(road.tags.name, codePage);
    // The empty check comes first, so a way with no nodes is dropped without a skipped count,
    // unlike one whose nodes are not found.
    if (road.nodes.empty() || !WayPoints(data, frame, road.nodes, &line.points, &out)) continue;
    // The end ids are the way's own first and last nodes, even when those were missing from data
    // and left out of the points.
    line.firstNode = road.nodes.front();
    line.lastNode = road.nodes.back();
    out.storedPoints += line.points.size();
    out.lines.push_back(std::move(line));
  }
  for (const OsmPlace& place : data.places) {
    DrawnPlace drawn;
    // Hamlets show only at street scales, where the region maps are drawn.
    if (!PlaceKindOf(place.place.c_str(), &drawn.kind) || drawn.kind == OsmPlaceKind::Hamlet) {
      continue;
    }
    drawn.at = frame.ToChart(place.at.lat, place.at.lon);
    drawn.id = place.id;
    drawn.population = place.population;
    drawn.name = Name(place.name, codePage);
    // Tested after the conversion, so a place whose name tag was empty is dropped here.
    if (drawn.name.empty()) continue;
    out.places.push_back(std::move(drawn));
  }
  for (const OsmLineWay& way : data.coastline) {
    CoastWay coast;
    coast.id = way.id;
    if (way.nodes.empty() || !WayPoints(data, frame, way.nodes, &coast.points, &out)) continue;
    coast.firstNode = way.nodes.front();
    coast.lastNode = way.nodes.back();
    out.storedPoints += coast.points.size();
    out.coast.push_back(std::move(coast));
  }
  SortById(out.lines);
  SortById(out.places);
  SortById(out.coast);
  return out;
}

}  // namespace osmimport
