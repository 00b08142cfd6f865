// Points of interest of an import: the symbol chart (each point's glyph of the "S52-C" face,
// then the names of the named ones under their symbols, then the names of parks and waters at
// their middles) and the content entry that lists the named points for the address search.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/mapgen/osm/OsmChartSeries.h"
#include "tools/mapgen/osm/drawing/OsmDrawingData.h"
#include "tools/mapgen/osm/OsmFrame.h"

namespace osmimport {

inline constexpr char kPoiContentEntry[] = "poi.txt";
inline constexpr char kPoiContentTitle[] = "Points of interest";

struct PoiChartsSummary {
  int64_t symbols = 0;
  int64_t labels = 0;
};

// The symbol series, cut by place into squares of tileUnits (chart units; 0: not cut): the
// symbols, the points' names and the names of parks and waters each a rank of their own.
bool WriteSymbolCharts(const OsmDrawingData& data, const mapwriter::ChartProjection& projection,
                       const OsmChartLimits& limits, int64_t tileUnits,
                       std::vector<SeriesChart>* charts, PoiChartsSummary* summary);

// The content entry's text (empty when no point has a name); names in the code page.
std::string WritePoiContent(const OsmDrawingData& data, const OsmFrame& frame, int codePage,
                            int64_t* listed);

}  // namespace osmimport
