/*
 * Turns the drawn buildings into chart series, one per height class. Each building is first sized
 * with CostOf and dropped if it cannot fit a chart alone. The rest are placed in the class nearest
 * their height. Within a class, the buildings are sorted stably by the square their outer ring's
 * box centres in. Each square's buildings are cut by SplitByCost, and each piece is written by a
 * fresh ChartBuilder and, when squares are used, given a box by Bound. Chart names run on across
 * all of a class's squares, so a class's charts form one series.
 */
#include "tools/mapgen/osm/OsmBuildings.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "engine/map/chart/jChartKeys.h"

namespace osmimport {

namespace {

using mapwriter::ChartAttr;
using mapwriter::ChartBuilder;
using mapwriter::ChartWord;

// Mirrors what WriteBuildingCharts writes for one building: an object per ring, a sub-feature
// block with one word per ring, an attribute list with two attributes (the style text and the
// colour), and one feature. A change to that loop must be made here too, or SplitByCost may pack a
// chart past its limits. The list is counted for every building although a chart holds it once, so
// a run's sum is an upper bound.
ChartCost CostOf(const DrawnBuilding& building) {
  ChartCost cost;
  for (const ChartPoints& ring : building.rings) cost.Object(ring.size());
  return cost.SubFeatureBlock(building.rings.size())
      .List(2, std::char_traits<char16_t>::length(kBuildingStyle) + 1)
      .Feature();
}

}  // namespace

int BuildingHeightClass(double heightM) {
  // The negated test sends zero, negative and NaN heights alike to the default class.
  if (!(heightM > 0.0)) return kDefaultBuildingClass;
  int best = 0;
  for (int c = 1; c < kBuildingClassCount; ++c) {
    // Strict less-than keeps the lower class on a tie: 7.5 m lies 1.5 m from both 6 and 9, so it
    // stays in class 0.
    if (std::fabs(kBuildingHeightsM[c] - heightM) < std::fabs(kBuildingHeightsM[best] - heightM)) {
      best = c;
    }
  }
  return best;
}

namespace osm_buildings {

// Floor of a / b for b > 0.
int64_t FloorDiv(int64_t a, int64_t b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }

// The square (row, column) of a building: where the middle of its outer ring's box lies.
std::pair<int64_t, int64_t> TileOf(const DrawnBuilding& building, int64_t tileUnits) {
  // Empty rings and no tiling both put the building in square (0, 0), so with tileUnits 0 a whole
  // class forms one group.
  if (tileUnits <= 0 || building.rings.empty() || building.rings[0].empty()) return {0, 0};
  int64_t minX = INT64_MAX;
  int64_t minY = INT64_MAX;
  int64_t maxX = INT64_MIN;
  int64_t maxY = INT64_MIN;
  for (const mapwriter::ChartPoint& p : building.rings[0]) {
    minX = std::min<int64_t>(minX, p.x);
    minY = std::min<int64_t>(minY, p.y);
    maxX = std::max<int64_t>(maxX, p.x);
    maxY = std::max<int64_t>(maxY, p.y);
  }
  // Rows come from y and columns from x. The midpoint truncates toward zero but the square floors:
  // a ring spanning x −300 to −100 with tileUnits 1000 has its middle at −200, which gives column
  // −1.
  return {FloorDiv((minY + maxY) / 2, tileUnits), FloorDiv((minX + maxX) / 2, tileUnits)};
}

// The chart's box: the square and every point of its buildings. The whole square, not only the
// buildings: the map pass leaves out charts narrower than a tenth of the view, and a square
// holding one small building must still be drawn.
void Bound(SeriesChart& chart, std::pair<int64_t, int64_t> tile, int64_t tileUnits,
           const std::vector<const DrawnBuilding*>& buildings) {
  const auto clamp = [](int64_t v) {
    return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
  };
  chart.bounded = true;
  // The corners are computed in int64 and clamped, since a far square may lie past the int32 range
  // of chart points.
  chart.min = {clamp(tile.second * tileUnits), clamp(tile.first * tileUnits)};
  chart.max = {clamp((tile.second + 1) * tileUnits), clamp((tile.first + 1) * tileUnits)};
  for (const DrawnBuilding* building : buildings) {
    for (const ChartPoints& ring : building->rings) {
      for (const mapwriter::ChartPoint& p : ring) {
        // A building that reaches past its square widens the box, though its middle still lies
        // inside the square.
        chart.min = {std::min(chart.min.x, p.x), std::min(chart.min.y, p.y)};
        chart.max = {std::max(chart.max.x, p.x), std::max(chart.max.y, p.y)};
      }
    }
  }
}

}  // namespace osm_buildings

bool WriteBuildingCharts(const OsmDrawingData& data, const mapwriter::ChartProjection& projection,
                         const OsmChartLimits& limits, int64_t tileUnits,
                         std::vector<BuildingSeries>* series, BuildingChartsSummary* summary) {
  // Indexed by height class; holds pointers into data.buildings, which must outlive this call's
  // use of them.
  std::vector<std::vector<const DrawnBuilding*>> byClass(kBuildingClassCount);
  for (const DrawnBuilding& building : data.buildings) {
    // A building too large for an empty chart is counted and skipped, because SplitByCost requires
    // every item to fit alone.
    if (!CostOf(building).Fits(limits)) {
      ++summary->tooLarge;
      continue;
    }
    // The summary's counters are added to, never reset, so one summary can gather several calls.
    if (building.heightM > 0.0) ++summary->withHeight;
    byClass[static_cast<size_t>(BuildingHeightClass(building.heightM))].push_back(&building);
  }
  for (int c = 0; c < kBuildingClassCount; ++c) {
    const auto& all = byClass[static_cast<size_t>(c)];
    if (all.empty()) continue;
    summary->buildings += static_cast<int64_t>(all.size());
    // Square by square, each in the order the data gave its buildings.
    std::vector<std::pair<std::pair<int64_t, int64_t>, const DrawnBuilding*>> tiled;
    tiled.reserve(all.size());
    for (const DrawnBuilding* building : all) {
      tiled.emplace_back(osm_buildings::TileOf(*building, tileUnits), building);
    }
    // The stable sort keeps the data's order inside each square; the pairs compare row first, then
    // column.
    std::stable_sort(tiled.begin(), tiled.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });

    BuildingSeries one;
    one.heightClass = c;
    const uint32_t colour = BuildingColour(c);
    const std::string base = "houses" + std::to_string(kBuildingHeightsM[c]);
    // One counter serves all squares of the class: the first chart is "houses9", and later ones
    // are "houses9.2", "houses9.3" and so on, whichever square they come from.
    size_t run = 0;
    for (size_t start = 0; start < tiled.size();) {
      size_t end = start;
      std::vector<const DrawnBuilding*> buildings;
      std::vector<ChartCost> costs;
      // Gathers one square's buildings and their costs; end stops at the first entry of the next
      // square.
      while (end < tiled.size() && tiled[end].first == tiled[start].first) {
        buildings.push_back(tiled[end].second);
        costs.push_back(CostOf(*tiled[end].second));
        ++end;
      }
      for (const auto& [first, last] : SplitByCost(costs, limits)) {
        SeriesChart chart;
        chart.name = SeriesChartName(base, run++);
        // Returning here leaves the earlier classes in series and drops the current class.
        if (chart.name.empty()) return false;
        ChartBuilder builder;
        builder.Projection(projection);
        // One list for all: the style, and the colour the 3D pass gives the walls.
        const uint32_t list = builder.AddAttrList(
            jClassCode::kArea, {ChartAttr::Text(jAttrKey::kStyleText, kBuildingStyle),
                                ChartAttr::Int(jAttrKey::kColour, static_cast<int32_t>(colour))});
        // first and last index this square's buildings, not tiled.
        const std::vector<const DrawnBuilding*> held(buildings.begin() + first,
                                                     buildings.begin() + last);
        for (const DrawnBuilding* building : held) {
          std::vector<ChartWord> words;
          for (const ChartPoints& ring : building->rings) {
            words.push_back(ChartWord::SubObject(builder.AddObject(ring)));
          }
          builder.AddCompositeFeature(builder.AddSubFeatureBlock(std::move(words)), list);
        }
        chart.bytes = builder.Build();
        // The box starts from the group's square, tiled[start].first, so every chart of a square
        // covers the whole square. Without tiles the chart has no box.
        if (tileUnits > 0) osm_buildings::Bound(chart, tiled[start].first, tileUnits, held);
        one.charts.push_back(std::move(chart));
      }
      start = end;
    }
    series->push_back(std::move(one));
  }
  return true;
}

}  // namespace osmimport
