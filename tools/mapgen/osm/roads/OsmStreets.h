// The street charts of an import, one series per scale band: waterways, paths, roads and
// railways as styled lines. Within each level (tunnels, the ground, bridges) every casing is
// drawn before every core, lesser roads first, so crossings read as one surface and greater
// roads run over lesser ones; a bridge is drawn over what it crosses. The detailed band adds
// the one-way arrows and the street names, one per chain of ways of a name. The series is cut
// by place into squares of tileUnits (chart units; 0: not cut), each level's casings and cores
// of each group of kinds a rank of their own, so the order holds across the squares.
#pragma once

#include <string_view>
#include <vector>

#include "tools/mapgen/osm/OsmChartSeries.h"
#include "tools/mapgen/osm/drawing/OsmDrawingData.h"
#include "tools/mapgen/osm/drawing/OsmLabels.h"

namespace osmimport {

struct StreetChartsSummary {
  int64_t lines = 0;     // ways written
  int64_t names = 0;     // name chains written
  int64_t tooLarge = 0;  // ways that alone would overflow a chart
};

bool WriteStreetCharts(std::string_view base, OsmBand band, const OsmDrawingData& data,
                       const std::vector<NameChain>& names,
                       const mapwriter::ChartProjection& projection, const OsmChartLimits& limits,
                       int64_t tileUnits, std::vector<SeriesChart>* charts,
                       StreetChartsSummary* summary);

}  // namespace osmimport
