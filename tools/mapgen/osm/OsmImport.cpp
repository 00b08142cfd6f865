#include "tools/mapgen/osm/OsmImport.h"

#include <algorithm>
#include <cstdio>
#include <cmath>
#include <map>
#include <new>
#include <set>
#include <tuple>

#include "engine/core/geometry/jTrig.h"
#include "engine/core/text/jCodePageSpelling.h"
#include "engine/map/jAddressEntry.h"
#include "engine/map/jCatalog.h"
#include "engine/route/graph/jGraphFile.h"
#include "platform/Text.h"
#include "tools/mapgen/CatalogWriter.h"
#include "tools/mapgen/osm/OsmAddresses.h"
#include "tools/mapgen/osm/OsmCodePage.h"
#include "tools/mapgen/osm/OsmOverview.h"
#include "tools/mapgen/osm/drawing/OsmDrawing.h"
#include "tools/mapgen/osm/OsmReader.h"
#include "tools/mapgen/osm/roads/OsmRestrictions.h"
#include "tools/mapgen/osm/roads/OsmRoadChart.h"
#include "tools/mapgen/osm/roads/OsmRoadThinning.h"
#include "tools/mapgen/osm/roads/OsmRoads.h"
#include "tools/mapwriter/AddressWriter.h"

namespace osmimport {

namespace {

using mapgen::ArchiveName;
using mapgen::kRoutingDataMethod;
using mapgen::MapEntry;
using mapgen::NewEntry;

constexpr int32_t kOrderRoads = 900;  // the routing chart last: its painter draws the route
constexpr double kMetresPerDegree = 111319.49079327357;

bool Fail(std::string* error, const std::string& reason) {
  if (error != nullptr) *error = reason;
  return false;
}

void AddSkipped(std::map<std::string, int64_t>& into, const std::map<std::string, int64_t>& from) {
  for (const auto& [what, count] : from) into[what] += count;
}

std::string Bounded(std::string text, size_t bytes) {
  if (text.size() > bytes) text.resize(bytes);
  return text;
}

struct Titles {
  std::u16string title;
  std::u16string localTitle;
};

// A title is one catalog line: a line break or other control character from the file's names
// would start a line of its own there (and break the catalog), so each becomes a space.
std::u16string OneLine(std::u16string text) {
  for (char16_t& c : text) {
    if (c < 0x20 || c == 0x7F) c = u' ';
  }
  return text;
}

bool Inside(const OsmBox& box, OsmLatLon at) {
  return at.lat >= box.south && at.lat <= box.north && at.lon >= box.west && at.lon <= box.east;
}

// The largest named place (by rank, then population, then the lowest id), else the file name.
// A region of a set is named by a place inside its coverage, not by a town beyond its edge that
// a whole way brought in: that town names the neighbour.
Titles ChooseTitles(const OsmData& data, const OsmImportOptions& options) {
  const OsmPlace* best = nullptr;
  for (const OsmPlace& place : data.places) {
    const int rank = PlaceRankOf(place.place);
    if (rank < 0) continue;
    if (options.coverage.Valid() && !Inside(options.coverage, place.at)) continue;
    if (best == nullptr) {
      best = &place;
      continue;
    }
    const int bestRank = PlaceRankOf(best->place);
    if (std::make_tuple(rank, -place.population, place.id) <
        std::make_tuple(bestRank, -best->population, best->id)) {
      best = &place;
    }
  }
  Titles titles;
  if (best == nullptr) {
    titles.title = OneLine(
        MapTitleFromFileName(options.titleFile.empty() ? options.input : options.titleFile));
    return titles;
  }
  titles.localTitle = OneLine(platform::Utf8ToUtf16(best->name));
  titles.title = OneLine(platform::Utf8ToUtf16(best->nameEn.empty() ? best->name : best->nameEn));
  return titles;
}

// The chart and catalog scale of the map, and how far its data may reach from the middle.
int32_t MapScale(const OsmImportOptions& options) {
  return options.overview ? kOsmOverviewCatalogScale : kOsmCatalogScale;
}

double MaxHalfSpanM(const OsmImportOptions& options) {
  return kOsmMaxHalfSpanM * MapScale(options) / kOsmCatalogScale;
}

// The box with a margin, so that roads along its edge lie inside the map; false when it does not
// fit one map. `what` names where the box came from, for the message.
bool WithMargin(OsmBox* box, double maxHalfSpanM, const char* what, std::string* error) {
  const double middle = (box->south + box->north) / 2.0;
  if (std::fabs(middle) > 85.0) return Fail(error, std::string(what) + " lies too near a pole");
  const double marginLat = kOsmBoxMarginM / kMetresPerDegree;
  const double marginLon = marginLat / std::cos(middle * kRadiansPerDegree);
  box->south = std::max(-85.0, box->south - marginLat);
  box->north = std::min(85.0, box->north + marginLat);
  box->west = std::max(-180.0, box->west - marginLon);
  box->east = std::min(180.0, box->east + marginLon);
  const double halfHeightM = (box->north - box->south) / 2.0 * kMetresPerDegree;
  const double halfWidthM =
      (box->east - box->west) / 2.0 * kMetresPerDegree * std::cos(middle * kRadiansPerDegree);
  if (halfHeightM > maxHalfSpanM || halfWidthM > maxHalfSpanM) {
    return Fail(error, std::string(what) + " spans " +
                           std::to_string(std::lround(2 * halfWidthM / 1000)) + " x " +
                           std::to_string(std::lround(2 * halfHeightM / 1000)) +
                           " km; a map holds at most " +
                           std::to_string(std::lround(2 * maxHalfSpanM / 1000)) + " km a side");
  }
  return true;
}

// The box the map covers: every node of the file, or the header's box for a file whose nodes
// carry no positions, with a margin.
bool MapBox(const OsmData& data, double maxHalfSpanM, OsmBox* box, std::string* error) {
  *box = data.dataBox.Valid() ? data.dataBox : data.headerBox;
  if (!box->Valid()) return Fail(error, "the file holds no node with a position");
  return WithMargin(box, maxHalfSpanM, "the data", error);
}

// Before any pass over the data: a file whose header gives a box too large for one map is
// refused at once, not after reading it all.
bool CheckHeaderBox(const std::string& path, double maxHalfSpanM, std::string* error) {
  OsmBox box;
  if (!ReadOsmHeaderBox(path, &box, error)) return false;
  return !box.Valid() || WithMargin(&box, maxHalfSpanM, "the box of the file's header", error);
}

std::string OutOfMemory(const std::string& input) {
  return "out of memory importing " + input +
         ": import a smaller extract (cut one out with \"osmium extract\") or give the import "
         "more memory";
}

struct RoadPart {
  int classLimit = 0;  // the classes kept: those ranked below it
  OsmRoadNetwork network;
  std::vector<OsmTurnBan> bans;
  OsmRoadChart chart;
};

// Frees the ways, node positions and road objects once the charts that read them are written;
// the places (for the title) and the network's counts (for the summary) stay.
void ReleaseRoadData(OsmData* data, OsmRoadNetwork* network) {
  std::vector<OsmRoadWay>().swap(data->roads);
  std::vector<OsmRestriction>().swap(data->restrictions);
  std::vector<OsmLineWay>().swap(data->coastline);
  std::vector<int64_t>().swap(data->nodeIds);
  std::vector<OsmLatLon>().swap(data->nodeAt);
  for (OsmRoadObject& object : network->objects) {
    std::vector<mapwriter::ChartPoint>().swap(object.points);
  }
}

// How far an overview's road line may stray from the way it was drawn: 0.1 mm at 1:100 000,
// under a pixel of the screen.
constexpr double kOverviewRoadToleranceM = 10.0;

// The routing chart; when it does not fit, the lesser classes of road are shed one by one.
bool BuildRoads(const OsmData& data, const OsmFrame& frame, const OsmImportOptions& options,
                const mapwriter::ChartProjection& projection, RoadPart* roads,
                std::map<std::string, int64_t>& skipped, std::string* error) {
  const std::vector<int64_t> viaNodes = RestrictionViaNodes(data.restrictions);
  std::string why;
  const int classes = options.overview ? kOsmOverviewRoadClasses : kOsmRoadClassCount;
  for (int limit = classes; limit >= 1; --limit) {
    roads->classLimit = limit;
    OsmRoadNetworkOptions networkOptions;
    networkOptions.includeTracks = options.includeTracks;
    networkOptions.classLimit = limit;
    networkOptions.splitNodes = viaNodes;
    roads->network = BuildRoadNetwork(data, frame, networkOptions);
    std::map<std::string, int64_t> banSkipped;
    roads->bans = BuildTurnBans(roads->network, data.restrictions, &banSkipped);
    if (options.overview) {
      ThinRoadNetwork(kOverviewRoadToleranceM * frame.UnitsPerMetre(), &roads->network,
                      &roads->bans);
    }
    // A map for viewing only (footpaths, a park) needs no road: without a router it has no
    // routing chart.
    const bool viewOnly = roads->network.objects.empty() && !options.router;
    if (viewOnly || WriteRoadChart(roads->network, roads->bans, projection, &roads->chart, &why)) {
      AddSkipped(skipped, roads->network.skipped);
      AddSkipped(skipped, banSkipped);
      return true;
    }
    if (roads->network.objects.empty()) {
      if (options.overview && limit == classes) {
        return Fail(error,
                    "the file holds no main road (motorway, trunk, primary or secondary) "
                    "for the overview's routing chart");
      }
      break;
    }
  }
  return Fail(error, "the routing chart cannot be written: " + why);
}

// The coverage chart: its first feature is the box's outline, a closed ring.
std::string CoverageChart(const OsmBox& box, const OsmFrame& frame,
                          const mapwriter::ChartProjection& projection) {
  mapwriter::ChartBuilder builder;
  builder.Projection(projection);
  const mapwriter::ChartPoint northWest = frame.ToChart(box.north, box.west);
  const mapwriter::ChartPoint northEast = frame.ToChart(box.north, box.east);
  const mapwriter::ChartPoint southEast = frame.ToChart(box.south, box.east);
  const mapwriter::ChartPoint southWest = frame.ToChart(box.south, box.west);
  builder.AddObjectFeature(
      builder.AddObject({northWest, northEast, southEast, southWest, northWest}));
  return builder.Build();
}

}  // namespace

// Suffixes come off in any order and any letter case ("town.OSM.xml", "town.xml.osm.gz"), so
// the title never keeps a piece of one.
std::u16string MapTitleFromFileName(const std::string& path) {
  std::string name = path.substr(path.find_last_of("/\\") + 1);
  static constexpr std::string_view kSuffixes[] = {".gz", ".bz2", ".pbf", ".osm", ".xml"};
  for (bool stripped = true; stripped;) {
    stripped = false;
    for (const std::string_view s : kSuffixes) {
      if (name.size() <= s.size()) continue;
      const std::string_view tail = std::string_view(name).substr(name.size() - s.size());
      if (!platform::EqualsNoCaseAscii(tail, s)) continue;
      name.resize(name.size() - s.size());
      stripped = true;
    }
  }
  std::u16string title = platform::Utf8ToUtf16(name);
  if (!title.empty()) title[0] = platform::ToUpper(title[0]);
  return title;
}

namespace {

bool BuildArchive(const OsmImportOptions& options, std::vector<MapEntry>* entries,
                  OsmImportSummary* summary, std::string* error) {
  entries->clear();
  const double maxHalfSpanM = MaxHalfSpanM(options);
  if (!CheckHeaderBox(options.input, maxHalfSpanM, error)) return false;
  OsmData data;
  OsmReadOptions readOptions;
  readOptions.includeTracks = options.includeTracks;
  readOptions.overview = options.overview;
  readOptions.roadClassLimit = kOsmOverviewRoadClasses;
  // A map of everything draws what the file holds: the road side's passes over the relations
  // and the nodes serve the drawing too, which then reads only the ways.
  OsmDrawingPasses drawingPasses(options.scratchFolder);
  if (!options.overview) readOptions.drawing = &drawingPasses;
  if (!ReadOsmFile(options.input, readOptions, &data, error)) return false;
  std::map<std::string, int64_t> skipped = data.skipped;

  OsmBox box;
  if (!MapBox(data, maxHalfSpanM, &box, error)) return false;
  const OsmFrame frame((box.south + box.north) / 2.0, (box.west + box.east) / 2.0,
                       MapScale(options));
  const mapgen::CatalogExtent extent{box.north, box.west, box.south, box.east};
  const mapwriter::ChartProjection projection =
      frame.ChartProjection(frame.ToChart(box.north, box.west), frame.ToChart(box.south, box.east));
  const int codePage = ChooseCodePage(data);
  SpellNamesForCodePage(data, codePage);
  const auto encode = [codePage](std::u16string_view text) {
    return platform::EncodeCodePage(codePage, ::SpellForCodePage(text, codePage));
  };

  RoadPart roads;
  if (!BuildRoads(data, frame, options, projection, &roads, skipped, error)) return false;

  int houses = 0;
  std::vector<mapwriter::AddressRecord> records = BuildAddressRecords(
      data, roads.network, roads.chart.objectFeature, frame, codePage, &houses, &skipped);

  OsmDrawingInput drawingInput;
  drawingInput.path = options.input;
  drawingInput.frame = &frame;
  drawingInput.limits.unitsPerMetre = frame.UnitsPerMetre();
  drawingInput.codePage = codePage;
  drawingInput.extent = extent;
  drawingInput.scratchFolder = options.scratchFolder;
  drawingInput.overview = options.overview;
  drawingInput.passes = readOptions.drawing;
  OsmDrawingOutput drawing;
  std::string drawingError;
  // The overview draws what the road side read; a map of everything reads the file again.
  bool drawn = false;
  if (options.overview) {
    const OsmDrawingData overview = OverviewDrawingData(data, frame, codePage, roads.classLimit);
    // What the routing chart and the address entry were made of is not needed any more: the
    // drawing's charts are the largest part of the overview.
    ReleaseRoadData(&data, &roads.network);
    drawn = DrawOsmData(drawingInput, overview, &drawing, &drawingError);
  } else {
    drawn = BuildOsmDrawing(drawingInput, &drawing, &drawingError);
  }
  if (!drawn) {
    return Fail(error, "the drawing charts cannot be made: " + drawingError);
  }

  const Titles titles = ChooseTitles(data, options);
  mapgen::Catalog catalog;
  catalog.title = Bounded(encode(titles.title), kMaxTitleBytes);
  catalog.localTitle = Bounded(encode(titles.localTitle), kMaxTitleBytes);
  catalog.copyright = encode(kOsmCopyright);
  catalog.codePage = codePage;
  catalog.version = kOsmMapVersion;
  catalog.scale = MapScale(options);
  catalog.maxScale = std::max(0, options.maxScale);
  catalog.extent = extent;
  catalog.centreLatitude = (box.south + box.north) / 2.0;
  catalog.centreLongitude = (box.west + box.east) / 2.0;
  catalog.mapInfoEntries = drawing.mapInfoEntries;

  if (!roads.network.objects.empty()) {
    mapgen::CatalogChart roadChart;
    roadChart.name = kOsmRoadChartEntry;
    roadChart.extent = extent;
    roadChart.drawOrder = kOrderRoads;
    catalog.charts.push_back(roadChart);
    entries->push_back(NewEntry(ArchiveName(kOsmRoadChartEntry), std::move(roads.chart.bytes),
                                kRoutingDataMethod));
  }
  entries->push_back(NewEntry(kAddressEntryName, mapwriter::WriteAddressEntry(std::move(records))));

  // The drawing's charts, within the catalog's limits.
  std::vector<std::string> layers;
  int64_t unlayered = 0;
  for (mapgen::CatalogChart chart : drawing.charts) {
    if (chart.name.empty() || chart.name.size() > kMaxEntryNameBytes) {
      return Fail(error, "the chart name \"" + chart.name + "\" does not fit the catalog");
    }
    if (!chart.layer.empty() &&
        std::find(layers.begin(), layers.end(), chart.layer) == layers.end()) {
      if (layers.size() < kMaxCatalogLayers) {
        layers.push_back(chart.layer);
      } else {
        chart.layer.clear();
        ++unlayered;
      }
    }
    catalog.charts.push_back(chart);
  }
  if (options.coverage.Valid()) {
    entries->push_back(
        NewEntry(kOsmCoverageEntry, CoverageChart(options.coverage, frame, projection)));
    catalog.coverage = kOsmCoverageEntry;
  }
  if (unlayered > 0) skipped["chart layers beyond the 32 a map names (charts always shown)"] += unlayered;
  for (OsmArchiveEntry& entry : drawing.entries) {
    entries->push_back(NewEntry(std::move(entry.name), std::move(entry.bytes), entry.method));
  }
  std::set<std::string> names = {kCatalogEntryName, kRouterEntryName};
  for (const MapEntry& entry : *entries) {
    if (!names.insert(entry.name).second) {
      return Fail(error, "two entries are named \"" + entry.name + "\"");
    }
  }
  for (const mapgen::CatalogChart& chart : catalog.charts) {
    if (names.count(ArchiveName(chart.name)) == 0) {
      return Fail(error, "the catalog lists \"" + chart.name + "\" but no entry holds it");
    }
  }
  for (const std::string& content : catalog.mapInfoEntries) {
    if (names.count(content) == 0) {
      return Fail(error, "the catalog lists \"" + content + "\" but no entry holds it");
    }
  }

  if (!mapgen::SealCatalog(catalog, *entries)) {
    return Fail(error, "the catalog cannot name the charts");
  }

  if (summary != nullptr) {
    *summary = OsmImportSummary{};
    summary->codePage = codePage;
    summary->title = platform::Utf16ToUtf8(platform::DecodeCodePage(codePage, catalog.title));
    summary->roadWays = roads.network.roadWays;
    summary->roadObjects = static_cast<int>(roads.network.objects.size());
    summary->roadFeatures = static_cast<int>(roads.chart.roadFeatures);
    summary->turnBans = static_cast<int>(roads.chart.banFeatures);
    summary->bannedPairs = static_cast<int>(roads.chart.bannedPairs);
    summary->houses = houses;
    summary->drawingCharts = static_cast<int>(drawing.charts.size());
    summary->subversion = catalog.subversion;
    for (const auto& [what, count] : skipped) {
      summary->skipped.push_back(std::to_string(count) + " " + what);
    }
    summary->skipped.insert(summary->skipped.end(), drawing.skipped.begin(), drawing.skipped.end());
    summary->notes = drawing.notes;
  }
  return true;
}

}  // namespace

bool BuildOsmArchive(const OsmImportOptions& options, std::vector<MapEntry>* entries,
                     OsmImportSummary* summary, std::string* error) {
  try {
    return BuildArchive(options, entries, summary, error);
  } catch (const std::bad_alloc&) {
    entries->clear();
    return Fail(error, OutOfMemory(options.input));
  }
}

bool ImportOsm(const OsmImportOptions& options, std::u16string_view path,
               OsmImportSummary* summary, std::string* error) {
  OsmImportOptions beside = options;
  if (beside.scratchFolder.empty()) {
    // The node index's file goes beside the map: the system's temporary folder may be in memory.
    const std::string out = platform::Utf16ToUtf8(path);
    const size_t slash = out.find_last_of('/');
    beside.scratchFolder =
        slash == std::string::npos ? std::string(".") : out.substr(0, std::max<size_t>(slash, 1));
  }
  std::vector<MapEntry> entries;
  if (!BuildOsmArchive(beside, &entries, summary, error)) return false;
  try {
    if (!mapgen::WriteMapArchive(std::move(entries), path, options.router, error,
                                 options.deflateLevel)) {
      return false;
    }
    // The hierarchy the first long route would make, made here instead of on the device.
    mapgen::HierarchyFileSummary hierarchy;
    if (!mapgen::WriteRouteHierarchy(path, options.hierarchy, &hierarchy, error)) return false;
    if (hierarchy.written && summary != nullptr) {
      char note[160];
      std::snprintf(note, sizeof note,
                    "route hierarchy of %u roads written beside the map (%.1f MB) in %.1f s",
                    hierarchy.roads, hierarchy.bytes / 1e6, hierarchy.seconds);
      summary->notes.push_back(note);
    }
    return true;
  } catch (const std::bad_alloc&) {
    return Fail(error, OutOfMemory(options.input));
  }
}

}  // namespace osmimport
