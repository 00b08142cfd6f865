// The drawing side of an OpenStreetMap import: the charts that give the map its look (roads
// styled by class with casings, water, parks, forests, land use, railways, buildings by height,
// point symbols, street-name labels) and the content entry of named points of interest. The
// road network the graph and the address lookup read is built apart (OsmRoads).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/mapgen/CatalogWriter.h"
#include "tools/mapgen/osm/OsmChartSeries.h"
#include "tools/mapgen/osm/OsmFrame.h"
#include "tools/mapgen/osm/drawing/OsmDrawingData.h"
#include "tools/mapgen/osm/drawing/OsmDrawingReader.h"
#include "tools/mapwriter/MapArchiveBuilder.h"

namespace osmimport {

struct OsmDrawingInput {
  std::string path;  // .osm.pbf or .osm (XML)
  const OsmFrame* frame = nullptr;
  int codePage = 1252;               // names are encoded in it
  mapgen::CatalogExtent extent;      // degrees; every chart's catalog extent
  OsmChartLimits limits;             // where a chart is split
  uint64_t maxStoredPoints = 60'000'000;  // geometry kept in memory at most, in chart points
  std::string scratchFolder;              // the node index's temporary file; empty: the system's
  // The overview of a whole extract: place names show further out, as they are all it names.
  bool overview = false;
  // The file's relations and nodes as the road side read them; null: the drawing reads them.
  OsmDrawingPasses* passes = nullptr;
};

// Drawing orders of the charts (ascending: drawn first). A chart of a series cut by place adds
// its rank to its kind's order, so the ranks of a kind stay below the next kind's order. The
// routing chart of the import comes after them all, so that the route is drawn on top.
inline constexpr int32_t kOrderAreas = 100;
inline constexpr int32_t kOrderStreets = 200;
inline constexpr int32_t kOrderBuildings = 300;
inline constexpr int32_t kOrderSymbols = 400;
// Symbols and their names leave the map beyond this scale denominator, buildings beyond the
// detailed band's.
inline constexpr int32_t kSymbolsUpTo = 50000;
inline constexpr char kBuildingsLayer[] = "Buildings";
inline constexpr char kPoiLayer[] = "Points of interest";

struct OsmArchiveEntry {
  std::string name;  // archive entry name, without the catalog's flag characters
  std::string bytes;
  mapwriter::ArchiveMethod method = mapwriter::ArchiveMethod::Deflated;
};

struct OsmDrawingOutput {
  std::vector<mapgen::CatalogChart> charts;  // catalog lines, with scale bands, orders, layers
  std::vector<OsmArchiveEntry> entries;      // the charts' streams and the content entry
  std::vector<std::string> mapInfoEntries;   // content entries the catalog lists
  std::vector<std::string> skipped;          // one line per kind of thing left out, with counts
  std::vector<std::string> notes;            // how the file was read, when worth saying
  std::string summary;                       // one line: what the drawing holds
};

// Deterministic: the same input gives the same bytes. False with a message on failure.
bool BuildOsmDrawing(const OsmDrawingInput& input, OsmDrawingOutput* output, std::string* error);

// The charts of drawing data read already (input.path is not read); data sorted by id.
bool DrawOsmData(const OsmDrawingInput& input, const OsmDrawingData& data, OsmDrawingOutput* output,
                 std::string* error);

}  // namespace osmimport
