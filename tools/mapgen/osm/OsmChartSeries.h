// Charts that must stay within the stream format's limits: a body of at most 2^24 − 1 bytes and
// tables of at most 2^24 − 1 entries (their counts are 24-bit). The drawing writes its content
// as a list of items (a way with its casing and core, an area, a building, a symbol), each with
// an upper bound of what it adds to a chart; the items are cut into consecutive runs that fit,
// and each run becomes one chart of the series: "name", then "name.2", "name.3"...
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "tools/mapwriter/ChartBuilder.h"

namespace osmimport {

struct OsmChartLimits {
  uint32_t maxBodyBytes = 16'000'000;  // the u24 body size, with room to spare
  uint32_t maxTableEntries = 0xFFFFFF - 1;
  // Side of the squares the building charts are cut into (0: one series for the whole map).
  // A close-up view reads only the squares it touches: the buildings are most of a town's
  // drawing, and reading all of them was most of a close-up first frame.
  double buildingTileMetres = 1000.0;
  // Chart units a metre: 10 on a town's map (1:10000), 1 on an overview (1:100000).
  double unitsPerMetre = 10.0;

  // A length given in a town map's units (0.1 m) in the chart's own.
  double Units(double tenthsOfMetre) const { return tenthsOfMetre * unitsPerMetre / 10.0; }
};

// An upper bound of what an item adds to a chart body and its tables.
struct ChartCost {
  uint64_t bodyBytes = 0;
  uint64_t points = 0;  // entries of the point table
  uint64_t objects = 0;
  uint64_t blocks1 = 0;
  uint64_t blocks2 = 0;
  uint64_t lists = 0;
  uint64_t features = 0;

  ChartCost& Object(size_t pointCount);
  ChartCost& Point();
  ChartCost& PartsBlock(size_t words);
  ChartCost& SubFeatureBlock(size_t words);
  // One attribute list of attrs attributes holding textUnits UTF-16 units of text in all.
  ChartCost& List(size_t attrs, size_t textUnits = 0, size_t bytes = 0);
  ChartCost& Feature();
  ChartCost& Add(const ChartCost& other);
  bool Fits(const OsmChartLimits& limits) const;
};

// Consecutive runs [first, last) of items that fit one chart each; every item must fit alone.
std::vector<std::pair<size_t, size_t>> SplitByCost(const std::vector<ChartCost>& costs,
                                                   const OsmChartLimits& limits);

// Name of the run-th chart (from 0) of a series; empty when it would not fit the catalog's 27
// bytes.
std::string SeriesChartName(std::string_view base, size_t run);

// One chart of a series, its entry name and its stream; with bounded, the box (chart units)
// of everything it holds, for its catalog extent.
struct SeriesChart {
  std::string name;
  std::string bytes;
  bool bounded = false;
  mapwriter::ChartPoint min;
  mapwriter::ChartPoint max;
};

// Builds one chart per run of items, each with the projection given; write(chart, first, last)
// adds items [first, last). False when a chart name would not fit the catalog.
bool BuildSeries(std::string_view base, const mapwriter::ChartProjection& projection,
                 const std::vector<ChartCost>& costs, const OsmChartLimits& limits,
                 const std::function<void(mapwriter::ChartBuilder&, size_t, size_t)>& write,
                 std::vector<SeriesChart>* charts);

// Shares one attribute list among the features of a chart whose attributes are the same (the
// style of every residential street, say), so the chart holds each list once.
class AttrListCache {
 public:
  explicit AttrListCache(mapwriter::ChartBuilder& chart) : m_chart(chart) {}
  uint32_t Get(uint16_t classCode, std::u16string_view style, int32_t minScaleLimit = 0);

 private:
  mapwriter::ChartBuilder& m_chart;
  std::map<std::u16string, uint32_t> m_lists;  // class, limit and style → list reference
};

}  // namespace osmimport
