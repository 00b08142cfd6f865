/*
 * Generates the city once and turns it into the archive's entries, listing each chart in a catalog
 * that SealCatalog is given last. Every chart passes through addChart, which keeps the catalog's
 * chart list and the entry list in step. The road chart is built first because it fills
 * streetFeatures, which the address entry later reads to key each street's houses. The address
 * entry and the points-of-interest entry follow the charts. The summary is filled only after the
 * catalog is sealed.
 */
#include "tools/mapgen/city/DemoCity.h"

#include <cmath>

#include "engine/core/geometry/jTrig.h"
#include "engine/map/jAddressEntry.h"
#include "platform/Text.h"
#include "tools/mapgen/CatalogWriter.h"
#include "tools/mapgen/city/CityCharts.h"
#include "tools/mapgen/city/CityFrame.h"
#include "tools/mapgen/ContentWriter.h"
#include "tools/mapwriter/AddressWriter.h"

namespace mapgen {

namespace {

// Drawing order of the charts (the routing chart last: its painter draws the route on top). The
// buildings and the raised junctions come after the streets: in the tilted view they stand over
// them (the street names are placed after the whole map, so nothing covers them).
constexpr int32_t kOrderAreas = 10;
constexpr int32_t kOrderStreets = 35;
constexpr int32_t kOrderBuildings = 36;
constexpr int32_t kOrderJunctions = 37;
constexpr int32_t kOrderSymbols = 40;
constexpr int32_t kOrderRoads = 90;
// Buildings and symbols leave the map when it is zoomed out beyond these denominators.
constexpr int32_t kBuildingsUpTo = 25000;
// These become the scaleUpper of the building and symbol charts, while the road, area and street
// charts pass 0. kBuildingsUpTo also applies to the junction chart, so the flyover's extruded
// lines disappear at the same zoom as the buildings.
constexpr int32_t kSymbolsUpTo = 50000;

// Takes (min.x, max.y) as the north-west corner and (max.x, min.y) as the south-east corner.
// ToGeo's values are multiplied by kDegreesPerRadian to give the catalog's degrees.
CatalogExtent ExtentOf(const City& city, const CityFrame& frame) {
  const GeoPoint northWest = frame.ToGeo({city.min.x, city.max.y});
  const GeoPoint southEast = frame.ToGeo({city.max.x, city.min.y});
  return {northWest.latitude * kDegreesPerRadian, northWest.longitude * kDegreesPerRadian,
          southEast.latitude * kDegreesPerRadian, southEast.longitude * kDegreesPerRadian};
}

// Converts UTF-16 text to bytes in the demo code page, the same one the catalog and the content
// header declare.
std::string Encode(std::u16string_view text) {
  return platform::EncodeCodePage(kDemoCodePage, text);
}

}  // namespace

// Names a height class's chart after its height, so class 1 gives "houses18". heightClass must lie
// between 0 and kBuildingClassCount - 1, because it indexes kBuildingHeights.
std::string BuildingChartEntry(int heightClass) {
  return "houses" + std::to_string(kBuildingHeights[heightClass]);
}

std::vector<MapEntry> BuildDemoCity(const CityOptions& options, DemoCitySummary* summary) {
  const City city = GenerateCity(options);
  const CityFrame frame;
  const CatalogExtent extent = ExtentOf(city, frame);

  Catalog catalog;
  catalog.title = kDemoTitle;
  catalog.localTitle = Encode(u"Демо-Сити");
  catalog.copyright = "Synthetic map: grid " + std::to_string(options.grid) + ", seed " +
                      std::to_string(options.seed);
  catalog.codePage = kDemoCodePage;
  catalog.scale = kDemoCatalogScale;
  catalog.extent = extent;
  const GeoPoint centre = frame.ToGeo(city.centre);
  catalog.centreLatitude = centre.latitude * kDegreesPerRadian;
  catalog.centreLongitude = centre.longitude * kDegreesPerRadian;
  catalog.mapInfoEntries.push_back(kPoiEntryName);

  std::vector<MapEntry> entries;
  // Each call pushes one catalog chart and one entry, so the n-th chart added and its entry stay
  // paired in the two lists.
  auto addChart = [&](const std::string& name, std::string bytes, int32_t scaleUpper, int32_t order,
                      int32_t areaHeight, const std::string& layer, bool junction = false) {
    CatalogChart chart;
    chart.junction = junction;
    chart.name = name;
    chart.extent = extent;
    chart.scaleUpper = scaleUpper;
    chart.drawOrder = order;
    chart.areaHeight = areaHeight;
    chart.layer = layer;
    catalog.charts.push_back(chart);
    entries.push_back(NewEntry(ArchiveName(name), std::move(bytes)));
  };

  std::vector<uint32_t> streetFeatures;
  // Chosen before any chart is built. The road chart gives the two flyover roads their heights,
  // and the junction chart below uses the same choice.
  const Flyover flyover = ChooseFlyover(city);
  // Must be the first chart built, because it fills streetFeatures, which the address records read
  // by street index.
  addChart(kRoadChartEntry, RoadChart(city, frame, &streetFeatures, flyover), 0, kOrderRoads, 0,
           "");
  addChart(kAreaChartEntry, AreaChart(city, frame), 0, kOrderAreas, 0, "");
  addChart(kStreetChartEntry, StreetChart(city, frame), 0, kOrderStreets, 0, "");
  for (int c = 0; c < kBuildingClassCount; ++c) {
    addChart(BuildingChartEntry(c), BuildingChart(city, frame, c), kBuildingsUpTo, kOrderBuildings,
             kBuildingHeights[c], "Buildings");
    // entries.back() is the building entry that addChart has just pushed, so only the building
    // charts get kBuildingChartMethod.
    entries.back().method = kBuildingChartMethod;
  }
  addChart(kSymbolChartEntry, SymbolChart(city, frame), kSymbolsUpTo, kOrderSymbols, 0,
           "Points of interest");
  // The junction chart exists only when ChooseFlyover found two avenue roads before the one that
  // reaches the roundabout.
  if (flyover.Exists()) {
    addChart(kJunctionChartEntry, JunctionChart(city, frame, flyover), kBuildingsUpTo,
             kOrderJunctions, 0, "", true);
  }

  std::vector<mapwriter::AddressRecord> records;
  for (size_t s = 0; s < city.streets.size(); ++s) {
    // A street whose feature is 0 gets no address record, so its houses are left out of the
    // address entry.
    if (streetFeatures[s] == 0) continue;
    mapwriter::AddressRecord record;
    // Houses are matched to their street by scanning every house once per street, so the cost
    // grows with streets times houses.
    record.key = static_cast<int32_t>(streetFeatures[s]);
    for (const House& house : city.houses) {
      if (house.street != static_cast<int>(s)) continue;
      const GeoPoint at = frame.ToGeo(house.at);
      // Address coordinates are the frame's geographic values stored as floats, not converted to
      // degrees as the catalog and content points are.
      record.houses.push_back({static_cast<float>(at.latitude), static_cast<float>(at.longitude),
                               Encode(house.number)});
    }
    records.push_back(std::move(record));
  }
  entries.push_back(NewEntry(kAddressEntryName, mapwriter::WriteAddressEntry(std::move(records))));

  ContentHeader header;
  header.name = "Points of interest";
  header.codePage = kDemoCodePage;
  header.symbolFace = kPoiSymbolFace;
  header.symbolSize = kPoiSymbolSizePt;
  // PoiKind::Point supplies the default glyph, the symbol used for a point without a kind of its
  // own.
  header.defaultGlyph = PoiGlyph(PoiKind::Point);
  std::vector<ContentPoint> points;
  for (const Poi& poi : city.pois) {
    const GeoPoint at = frame.ToGeo(poi.at);
    points.push_back({Encode(poi.name), at.latitude * kDegreesPerRadian,
                      at.longitude * kDegreesPerRadian, PoiGlyph(poi.kind)});
  }
  entries.push_back(NewEntry(kPoiEntryName, WriteContentEntry(header, points)));

  // Must come before the summary, which reads catalog.subversion. On failure an empty list is
  // returned.
  if (!SealCatalog(catalog, entries)) return {};

  if (summary != nullptr) {
    summary->streets = static_cast<int>(city.streets.size());
    summary->roads = static_cast<int>(city.network.Roads().size());
    summary->turnBans = static_cast<int>(city.bans.size());
    summary->buildings = static_cast<int>(city.buildings.size());
    summary->houses = static_cast<int>(city.houses.size());
    summary->pois = static_cast<int>(city.pois.size());
    summary->subversion = catalog.subversion;
  }
  return entries;
}

bool WriteDemoCity(const CityOptions& options, std::u16string_view path, DemoCitySummary* summary,
                   std::string* error, bool withRouter) {
  std::vector<MapEntry> entries = BuildDemoCity(options, summary);
  // An empty list is the only failure BuildDemoCity reports, and it comes only from SealCatalog.
  if (entries.empty()) {
    if (error != nullptr) *error = "the catalog cannot name the charts";
    return false;
  }
  return WriteMapArchive(std::move(entries), path, withRouter, error);
}

}  // namespace mapgen
