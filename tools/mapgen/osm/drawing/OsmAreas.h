// The ground charts of an import, one series per scale band: the land the map is laid on, the
// sea, then land use, parks, forests, water and the rest in the order of their kinds, each area
// a feature of its outer ring and holes (filled even-odd). Further bands leave out small areas
// and the kinds that only matter close up, and carry simplified rings. The series is cut by
// place into squares of tileUnits (chart units; 0: not cut), each kind its own rank: the land,
// the sea, the islands, then the kinds in their order.
#pragma once

#include <string_view>
#include <vector>

#include "tools/mapgen/osm/OsmChartSeries.h"
#include "tools/mapgen/osm/drawing/OsmCoastline.h"
#include "tools/mapgen/osm/drawing/OsmDrawingData.h"
#include "tools/mapgen/osm/OsmGeometry.h"

namespace osmimport {

struct AreaChartsSummary {
  int64_t areas = 0;           // features written
  int64_t droppedSmall = 0;    // left out of this band as too small to see
  int64_t tooLarge = 0;        // areas that alone would overflow a chart
};

bool WriteAreaCharts(std::string_view base, OsmBand band, const OsmDrawingData& data,
                     const CoastResult& coast, const ChartBox& box,
                     const mapwriter::ChartProjection& projection, const OsmChartLimits& limits,
                     int64_t tileUnits, std::vector<SeriesChart>* charts,
                     AreaChartsSummary* summary);

}  // namespace osmimport
