// The road graph as the routing layer loads it: where a chart's map set and map file are, the
// factor that turns turn-penalty settings into cost units, and the process-wide numbering of the
// graph memory files. The loaders themselves are jRouter's (jRouterTypes.h): LoadGraph,
// LoadCache and SaveCache live in jRoadGraph.cpp, BuildGraph in jGraphBuilder.cpp and
// MapGraphMemory in jGraphMemory.cpp.
#pragma once

#include <cstdint>
#include <string>

class jChart;
class jChartSet;

// Geographic step and factor of the penalty scale: the chart's extent in chart units over this
// many radians of latitude, times the factor.
inline constexpr double kPenaltyProbeRadians = 0.001741946688402771;
inline constexpr double kPenaltyUnitFactor = 0.002688339925481743;

// The map set the chart is attached to, or null (a chart that is not a map set's, or detached).
jChartSet* MapSetOfChart(const jChart* chart);
// The path of the map file that holds the chart, from the context's map-name operation; empty
// when the chart is not attached to a map set of a map-table entry.
std::u16string MapPathOfChart(const jChart* chart);
// round(|projected y of the centre of the chart's geographic extent - projected y of a point
// kPenaltyProbeRadians further north| x kPenaltyUnitFactor); 0 without a projection.
uint32_t PenaltyScaleOf(const jChart& chart);
// The name of the next graph memory file, "~mem001", "~mem002" and so on for the process.
std::u16string NextGraphMemoryName();
