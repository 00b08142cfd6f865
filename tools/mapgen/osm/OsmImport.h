// Imports an OpenStreetMap file into a map archive the navigator reads: the catalog (title from
// the largest named place or the file name, local title, copyright, code page, scale, extent,
// layers), the routing chart of the road network with its turn restrictions, the "address"
// entry, the drawing charts and the content entry of points of interest, and with the router
// option the road graph as "Router.ndx".
//
// The import is deterministic: the same file and options give the same bytes. Entry dates and
// the catalog's subversion derive from a hash of the content, so a changed import never meets
// the memory image or graph cache of an earlier one, while an unchanged one keeps them.
// "Router.ndx" is dated as the newest entry, so it is never older than the charts.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "tools/mapgen/city/DemoCity.h"
#include "tools/mapgen/RouteHierarchyFile.h"
#include "tools/mapgen/osm/OsmData.h"
#include "tools/mapwriter/MapArchiveBuilder.h"

namespace osmimport {

// The routing chart as the catalog lists it: the base chart ('@') the address index reads ('*').
inline constexpr char kOsmRoadChartEntry[] = "@*roads";
inline constexpr int32_t kOsmCatalogScale = 10000;
// The largest scale at which a region map of a set is drawn beside the other maps: further out
// the map pass draws the set's overview (catalog scale 100000) in its place, not every street
// of every region in view.
inline constexpr int32_t kOsmRegionMaxScale = 100000;
inline constexpr int kOsmMapVersion = 1;
inline constexpr char16_t kOsmCopyright[] = u"\u00A9 OpenStreetMap contributors";
// Chart units are signed 32-bit tenths of a metre around the middle: the data may reach this
// far from it. The overview's units are ten times as large, and so is its reach.
inline constexpr double kOsmMaxHalfSpanM = 200000.0;
// The map's box reaches this far beyond the outermost node.
inline constexpr double kOsmBoxMarginM = 50.0;
inline constexpr size_t kMaxCatalogLayers = 32;
inline constexpr size_t kMaxEntryNameBytes = 27;
inline constexpr size_t kMaxTitleBytes = 31;
// The archive entry of the coverage chart a region of a map set carries.
inline constexpr char kOsmCoverageEntry[] = "coverage";

struct OsmImportOptions {
  std::string input;  // .osm.pbf or .osm, UTF-8 path
  bool router = false;
  bool includeTracks = false;
  // The catalog's "#scamax:" (0: none): a region of a set takes kOsmRegionMaxScale.
  int32_t maxScale = 0;
  // The overview map of the whole extract (OsmOverview.h) instead of a map of everything in it.
  bool overview = false;
  // Where the node index's temporary file goes; empty: beside the map for ImportOsm, else the
  // system's temporary folder.
  std::string scratchFolder;
  // A region of a map set: the box it covers, written as the coverage chart so that the regions'
  // coverages tile the extract although their data reaches beyond it. Not Valid(): no coverage
  // chart, the map covers its extent.
  OsmBox coverage;
  // The file the title comes from when no place is named: a region's data lies in a scratch file
  // whose name means nothing to a driver, so the set names the extract it was cut from. Empty:
  // the input.
  std::string titleFile;
  // The zlib level of the archive's deflated entries.
  int deflateLevel = mapwriter::kBestDeflateLevel;
  // When the route hierarchy file goes beside the map (tools/mapgen/RouteHierarchyFile.h).
  mapgen::HierarchyWhen hierarchy = mapgen::HierarchyWhen::kLargeGraph;
};

struct OsmImportSummary {
  int codePage = 0;
  std::string title;  // UTF-8
  int roadWays = 0;
  int roadObjects = 0;
  int roadFeatures = 0;
  int turnBans = 0;
  int bannedPairs = 0;
  int houses = 0;
  int drawingCharts = 0;
  int subversion = 0;
  std::vector<std::string> skipped;  // "N things", one line per kind
  std::vector<std::string> notes;    // how the file was read, when worth saying
};

// The map's title when the file names no place: the file's name without its folder and its
// OpenStreetMap extensions, first letter raised: "data/monaco.osm.pbf" gives "Monaco".
std::u16string MapTitleFromFileName(const std::string& path);

// Every entry in archive order, the catalog first. False with a reason, also when the header's
// box is too large for one map (checked before the data is read) or memory runs out.
bool BuildOsmArchive(const OsmImportOptions& options, std::vector<mapgen::MapEntry>* entries,
                     OsmImportSummary* summary, std::string* error);

// Builds the archive and writes it to a temporary file beside path, which then replaces path;
// a map whose road graph is large enough also gets its route hierarchy file beside it. False
// with a reason (path is then left as it was, unless only the hierarchy file failed).
bool ImportOsm(const OsmImportOptions& options, std::u16string_view path,
               OsmImportSummary* summary, std::string* error);

}  // namespace osmimport
