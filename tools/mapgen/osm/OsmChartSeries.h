// Charts that must stay within the stream format's limits: a body of at most 2^24 − 1 bytes and
// tables of at most 2^24 − 1 entries (their counts are 24-bit). The drawing writes its content
// as a list of items (a way with its casing and core, an area, a building, a symbol), each with
// an upper bound of what it adds to a chart; the items are cut into consecutive runs that fit,
// and each run becomes one chart of the series: "name", then "name.2", "name.3"...
// A series cut by place puts each item in the square where its box has its middle, so that a
// view opens only the charts near it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "tools/mapgen/osm/OsmGeometry.h"
#include "tools/mapwriter/ChartBuilder.h"

namespace osmimport {

struct OsmChartLimits {
  uint32_t maxBodyBytes = 16'000'000;  // the u24 body size, with room to spare
  uint32_t maxTableEntries = 0xFFFFFF - 1;
  // Side of the squares the building charts are cut into (0: one series for the whole map).
  // A close-up view reads only the squares it touches: the buildings are most of a town's
  // drawing, and reading all of them was most of a close-up first frame.
  double buildingTileMetres = 1000.0;
  // Side of the squares the areas and streets of the detailed band are cut into (0: not cut by
  // place). The middle band's squares are 4 times as wide, the far band's 16 times, the point
  // symbols' twice: each about as wide as the widest view of its band, so a view opens a few.
  double placeTileMetres = 1000.0;
  // Drawing charts a map holds at most, well within a zip archive's 65 535 entries: past it the
  // squares are made twice as wide, and again, until the charts fit.
  size_t maxCharts = 60000;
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
// of everything it holds, for its catalog extent. Its rank orders it among the charts of its
// kind: the catalog gives it the kind's drawing order plus its rank.
struct SeriesChart {
  std::string name;
  std::string bytes;
  bool bounded = false;
  mapwriter::ChartPoint min;
  mapwriter::ChartPoint max;
  uint32_t rank = 0;
};

// Builds one chart per run of items, each with the projection given; write(chart, first, last)
// adds items [first, last). False when a chart name would not fit the catalog.
bool BuildSeries(std::string_view base, const mapwriter::ChartProjection& projection,
                 const std::vector<ChartCost>& costs, const OsmChartLimits& limits,
                 const std::function<void(mapwriter::ChartBuilder&, size_t, size_t)>& write,
                 std::vector<SeriesChart>* charts);

// An item of a series cut by place: its rank (every item of a lower rank is drawn before any of
// a higher one, whichever chart holds them: a casing under every core, a park over the land
// use around it) and its box in chart units.
struct PlacedItem {
  uint32_t rank = 0;
  ChartBox box;
};

// The square (row, column) of side tileUnits (> 0) in which the middle of box lies.
std::pair<int64_t, int64_t> TileOfBox(const ChartBox& box, int64_t tileUnits);

// A series cut by rank and place: the items are ordered by rank, then by the square of side
// tileUnits (chart units) their box's middle lies in, rows then columns, and otherwise keep
// their order; each rank's square is cut by cost into charts, named as one series. A chart's
// box is its square and the boxes of what it holds: a square holding one small thing is still
// as wide as the square, as the map pass leaves out charts narrower than a tenth of the view.
// With tileUnits 0 the items are cut by rank alone and the charts are not bounded. write(chart,
// items) adds the items given, in order. False when a chart name would not fit the catalog.
bool BuildPlacedSeries(
    std::string_view base, const mapwriter::ChartProjection& projection,
    const std::vector<PlacedItem>& items, const std::vector<ChartCost>& costs, int64_t tileUnits,
    const OsmChartLimits& limits,
    const std::function<void(mapwriter::ChartBuilder&, const std::vector<size_t>&)>& write,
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
