// The building charts of an import: one series per height class, each listed in the catalog
// under "#areaheight:" with its class's height, so the 3D pass raises its buildings that high;
// in the plan view they are plain fills. A building's height comes from its "height" tag, else
// from "building:levels" at 3 m a level, else it takes the default class.
#pragma once

#include <cstdint>
#include <vector>

#include "tools/mapgen/osm/OsmChartSeries.h"
#include "tools/mapgen/osm/drawing/OsmDrawingData.h"

namespace osmimport {

// Heights in metres of the classes, lowest first.
inline constexpr int kBuildingHeightsM[] = {6, 9, 12, 15, 20, 27, 36, 50, 70, 100, 150, 250};
inline constexpr int kBuildingClassCount = 12;
// The class of buildings whose height the data does not give (three storeys).
inline constexpr int kDefaultBuildingClass = 1;

// The class whose height is nearest to heightM (0: unknown, the default class).
int BuildingHeightClass(double heightM);

struct BuildingSeries {
  int heightClass = 0;
  std::vector<SeriesChart> charts;
};

struct BuildingChartsSummary {
  int64_t buildings = 0;
  int64_t tooLarge = 0;
  int64_t withHeight = 0;  // buildings whose height came from their tags
};

// One series per class that has buildings, lowest class first; false when a name would not fit.
// With tileUnits (chart units, 0: none) a class's buildings are cut into squares of that side by
// where their outer ring's box has its middle, square by square (rows, then columns), each chart
// bounded by its buildings: "houses9", "houses9.2"...
bool WriteBuildingCharts(const OsmDrawingData& data, const mapwriter::ChartProjection& projection,
                         const OsmChartLimits& limits, int64_t tileUnits,
                         std::vector<BuildingSeries>* series, BuildingChartsSummary* summary);

}  // namespace osmimport
