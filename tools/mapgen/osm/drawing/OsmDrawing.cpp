#include "tools/mapgen/osm/drawing/OsmDrawing.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <span>

#include "tools/mapgen/MapArchiveFile.h"
#include "tools/mapgen/osm/drawing/OsmAreas.h"
#include "tools/mapgen/osm/OsmBuildings.h"
#include "tools/mapgen/osm/drawing/OsmCoastline.h"
#include "tools/mapgen/osm/drawing/OsmDrawingReader.h"
#include "tools/mapgen/osm/drawing/OsmLabels.h"
#include "tools/mapgen/osm/OsmPlaces.h"
#include "tools/mapgen/osm/OsmPois.h"
#include "tools/mapgen/osm/roads/OsmStreets.h"

namespace osmimport {

namespace {

constexpr OsmBand kBands[] = {OsmBand::Detail, OsmBand::Middle, OsmBand::Overview};
constexpr OsmBand kOverviewBands[] = {OsmBand::Detail, OsmBand::Middle,  OsmBand::Overview,
                                      OsmBand::Wide,   OsmBand::Country, OsmBand::Continent};

// How many times the detailed band's square a band's squares are wide. An overview's squares
// are ten times a town map's already, and its far bands hold a country: squares as wide as a
// view of the band or two, so that a view opens a few charts and each holds little beyond it.
int64_t BandTileFactor(OsmBand band, bool overview) {
  switch (band) {
    case OsmBand::Detail: return 1;
    case OsmBand::Middle: return 4;
    case OsmBand::Overview: return overview ? 2 : 16;
    case OsmBand::Wide: return 4;
    case OsmBand::Country: return 8;
    case OsmBand::Continent: return 8;
  }
  return 1;
}
constexpr int64_t kSymbolTileFactor = 2;
// Beyond this the squares are wider than any map.
constexpr double kWidestTileMetres = 1e6;
constexpr char kWiderNote[] = "the drawing charts are cut into ";
// Beyond kContinentFrom a city's name is some 20 km wide: one city a square of this side is
// named there, the largest.
constexpr double kContinentPlacesApartMetres = 20000.0;
// The overview of a whole extract holds only the main roads and is seen from ten times further
// out: its squares are ten times as wide, so a country takes a few thousand charts.
constexpr int64_t kOverviewTileFactor = 10;
// How far from the map's edge an overview's coast may end and still be the extract's cut.
constexpr double kOverviewCoastEdgeMetres = 50.0;

const char* BandSuffix(OsmBand band) {
  switch (band) {
    case OsmBand::Detail: return "";
    case OsmBand::Middle: return "-mid";
    case OsmBand::Overview: return "-far";
    case OsmBand::Wide: return "-wide";
    case OsmBand::Country: return "-country";
    case OsmBand::Continent: return "-continent";
  }
  return "";
}

ChartBox BoxOfExtent(const OsmFrame& frame, const mapgen::CatalogExtent& extent) {
  const mapwriter::ChartPoint a = frame.ToChart(extent.north, extent.west);
  const mapwriter::ChartPoint b = frame.ToChart(extent.south, extent.east);
  return {std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
}

class OutputCollector {
 public:
  OutputCollector(OsmDrawingOutput& output, const mapgen::CatalogExtent& extent,
                  const OsmFrame& frame)
      : m_output(output), m_extent(extent), m_frame(frame) {}

  void Add(std::vector<SeriesChart>& charts, int32_t lower, int32_t upper, int32_t order,
           int32_t areaHeight, const char* layer,
           mapwriter::ArchiveMethod method = mapwriter::ArchiveMethod::Deflated) {
    for (SeriesChart& chart : charts) {
      mapgen::CatalogChart line;
      line.name = chart.name;
      line.extent = chart.bounded ? ExtentOf(chart) : m_extent;
      line.scaleLower = lower;
      line.scaleUpper = upper;
      line.drawOrder = order + static_cast<int32_t>(chart.rank);
      line.areaHeight = areaHeight;
      line.layer = layer;
      m_output.charts.push_back(std::move(line));
      m_output.entries.push_back({std::move(chart.name), std::move(chart.bytes), method});
    }
    charts.clear();
  }

 private:
  // A bounded chart's box in degrees, a little wider than its points: the catalog's extents
  // are read as single-precision radians, and a building at the edge must not be cut off.
  mapgen::CatalogExtent ExtentOf(const SeriesChart& chart) const {
    constexpr double kMarginDeg = 1e-4;  // about 10 m
    double lat[2];
    double lon[2];
    m_frame.ToGeo(chart.min, &lat[0], &lon[0]);
    m_frame.ToGeo(chart.max, &lat[1], &lon[1]);
    return {std::max(lat[0], lat[1]) + kMarginDeg, std::min(lon[0], lon[1]) - kMarginDeg,
            std::min(lat[0], lat[1]) - kMarginDeg, std::max(lon[0], lon[1]) + kMarginDeg};
  }

  OsmDrawingOutput& m_output;
  const mapgen::CatalogExtent& m_extent;
  const OsmFrame& m_frame;
};

void Report(OsmDrawingOutput* output, int64_t count, const std::string& what) {
  if (count > 0) output->skipped.push_back(std::to_string(count) + " " + what);
}

}  // namespace

bool BuildOsmDrawing(const OsmDrawingInput& input, OsmDrawingOutput* output, std::string* error) {
  if (output == nullptr || input.frame == nullptr) {
    if (error != nullptr) *error = "no frame for the drawing";
    return false;
  }
  OsmDrawingData data;
  OsmDrawingReadOptions options;
  options.codePage = input.codePage;
  options.maxStoredPoints = input.maxStoredPoints;
  options.scratchFolder = input.scratchFolder;
  if (!ReadDrawingData(input.path, *input.frame, options, &data, error, input.passes)) {
    return false;
  }
  return DrawOsmData(input, data, output, error);
}

bool DrawOsmData(const OsmDrawingInput& input, const OsmDrawingData& data, OsmDrawingOutput* output,
                 std::string* error) {
  auto fail = [&](const std::string& message) {
    if (error != nullptr) *error = message;
    return false;
  };
  if (output == nullptr || input.frame == nullptr) return fail("no frame for the drawing");
  if (!(input.extent.north > input.extent.south) || !(input.extent.east > input.extent.west)) {
    return fail("the map's extent is empty");
  }
  *output = {};
  const OsmFrame& frame = *input.frame;
  output->notes = data.notes;

  const ChartBox box = BoxOfExtent(frame, input.extent);
  const mapwriter::ChartProjection projection =
      frame.ChartProjection({box.minX, box.minY}, {box.maxX, box.maxY});
  // An overview's coast may come from extracts laid side by side, each ending inside the map;
  // an extract cut at the map's box ends its coast within a node's spacing of the edge.
  const CoastResult coast = BuildSea(
      data.coast, box,
      input.overview ? std::llround(kOverviewCoastEdgeMetres * frame.UnitsPerMetre()) : -1);
  const std::vector<NameChain> names = BuildNameChains(data.lines);
  const std::string nameError = "a chart name does not fit the catalog";

  OutputCollector collect(*output, input.extent, frame);
  std::vector<SeriesChart> charts;
  const int64_t placeUnits =
      std::llround(std::max(0.0, input.limits.placeTileMetres) * frame.UnitsPerMetre()) *
      (input.overview ? kOverviewTileFactor : 1);
  AreaChartsSummary areas;
  StreetChartsSummary streets;
  for (OsmBand band : input.overview ? std::span<const OsmBand>(kOverviewBands)
                                     : std::span<const OsmBand>(kBands)) {
    const int32_t lower = BandLower(band);
    const int32_t upper = BandUpper(band, input.overview);
    const int64_t tileUnits = placeUnits * BandTileFactor(band, input.overview);
    if (!WriteAreaCharts(std::string("areas") + BandSuffix(band), band, data, coast, box,
                         projection, input.limits, tileUnits, &charts, &areas)) {
      return fail(nameError);
    }
    const mapwriter::ArchiveMethod method =
        band == OsmBand::Detail ? mapgen::kDetailChartMethod : mapwriter::ArchiveMethod::Deflated;
    collect.Add(charts, lower, upper, kOrderAreas, 0, "", method);
    if (!WriteStreetCharts(std::string("streets") + BandSuffix(band), band, data, names, projection,
                           input.limits, tileUnits, &charts, &streets)) {
      return fail(nameError);
    }
    collect.Add(charts, lower, upper, kOrderStreets, 0, "", method);
  }

  std::vector<BuildingSeries> buildings;
  BuildingChartsSummary buildingSummary;
  const int64_t tileUnits =
      std::llround(std::max(0.0, input.limits.buildingTileMetres) * frame.UnitsPerMetre());
  if (!WriteBuildingCharts(data, projection, input.limits, tileUnits, &buildings,
                           &buildingSummary)) {
    return fail(nameError);
  }
  for (BuildingSeries& series : buildings) {
    collect.Add(series.charts, BandLower(OsmBand::Detail), BandUpper(OsmBand::Detail),
                kOrderBuildings, kBuildingHeightsM[series.heightClass], kBuildingsLayer,
                mapgen::kBuildingChartMethod);
  }

  PoiChartsSummary pois;
  if (!WriteSymbolCharts(data, projection, input.limits, placeUnits * kSymbolTileFactor, &charts,
                         &pois)) {
    return fail(nameError);
  }
  collect.Add(charts, 0, kSymbolsUpTo, kOrderSymbols, 0, kPoiLayer);

  int64_t placeNames = 0;
  if (!input.overview) {
    if (!WritePlaceCharts("places", OsmPlaceTier::All, data, projection, input.limits, false, 0,
                          &charts, &placeNames)) {
      return fail(nameError);
    }
    collect.Add(charts, 0, 0, kOrderPlaces, 0, "");
  } else {
    // A country's places would be one chart every view opens and walks: its cities alone are
    // that, the lesser places in squares as the far band's roads, opened only as far out as
    // their names show.
    if (!WritePlaceCharts("places", OsmPlaceTier::Cities, data, projection, input.limits, true, 0,
                          &charts, &placeNames)) {
      return fail(nameError);
    }
    collect.Add(charts, 0, kContinentFrom, kOrderPlaces, 0, "");
    // Further out most cities' names would only be measured to be left out for a larger one's.
    int64_t apartNames = 0;
    if (!WritePlaceCharts("places-continent", OsmPlaceTier::Cities, data, projection, input.limits,
                          true, 0, &charts, &apartNames,
                          std::llround(kContinentPlacesApartMetres * frame.UnitsPerMetre()))) {
      return fail(nameError);
    }
    collect.Add(charts, kContinentFrom, 0, kOrderPlaces, 0, "");
    if (!WritePlaceCharts("places-near", OsmPlaceTier::LessThanCities, data, projection,
                          input.limits, true, placeUnits * BandTileFactor(OsmBand::Overview, true),
                          &charts, &placeNames)) {
      return fail(nameError);
    }
    collect.Add(charts, 0, OverviewPlaceNameLimit(OsmPlaceKind::Town), kOrderPlaces, 0, "");
  }

  // Too many charts for one archive: wider squares, until they fit or a square holds the map.
  if (output->charts.size() > input.limits.maxCharts && input.limits.placeTileMetres > 0.0 &&
      input.limits.placeTileMetres < kWidestTileMetres) {
    OsmDrawingInput wider = input;
    wider.limits.placeTileMetres *= 2.0;
    wider.limits.buildingTileMetres *= 2.0;
    if (!DrawOsmData(wider, data, output, error)) return false;
    if (output->notes.empty() || output->notes.back().rfind(kWiderNote, 0) != 0) {
      output->notes.push_back(
          kWiderNote + std::to_string(std::llround(wider.limits.placeTileMetres)) +
          " m squares, to stay within " + std::to_string(input.limits.maxCharts) + " charts");
    }
    return true;
  }

  int64_t listed = 0;
  std::string content = WritePoiContent(data, frame, input.codePage, &listed);
  if (!content.empty()) {
    output->entries.push_back({kPoiContentEntry, std::move(content), mapwriter::ArchiveMethod::Deflated});
    output->mapInfoEntries.push_back(kPoiContentEntry);
  }

  for (const auto& [reason, count] : data.skipped) Report(output, count, reason);
  Report(output, coast.unclosedChains,
         "coastline pieces that could not be closed along the map's edge (sea left undrawn)");
  Report(output, areas.tooLarge, "areas too large for one chart");
  Report(output, streets.tooLarge, "lines too long for one chart");
  Report(output, buildingSummary.tooLarge, "buildings too large for one chart");
  if (!data.coast.empty() && coast.seaRings.empty()) {
    output->skipped.push_back(
        "the coastline closes no sea: the sea is drawn only where water areas are");
  }
  output->summary = std::to_string(data.areas.size()) + " areas, " +
                    std::to_string(data.lines.size()) + " lines (" +
                    std::to_string(names.size()) + " names), " +
                    std::to_string(buildingSummary.buildings) + " buildings (" +
                    std::to_string(buildingSummary.withHeight) + " with a height), " +
                    std::to_string(pois.symbols) + " points of interest (" +
                    std::to_string(listed) + " named), " + std::to_string(placeNames) +
                    " place names, " +
                    std::to_string(coast.seaRings.size()) + " sea rings";
  return true;
}

}  // namespace osmimport
