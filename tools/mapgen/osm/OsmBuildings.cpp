#include "tools/mapgen/osm/OsmBuildings.h"

#include <cmath>
#include <string>

#include "engine/map/chart/jChartKeys.h"

namespace osmimport {

namespace {

using mapwriter::ChartAttr;
using mapwriter::ChartBuilder;
using mapwriter::ChartWord;

ChartCost CostOf(const DrawnBuilding& building) {
  ChartCost cost;
  for (const ChartPoints& ring : building.rings) cost.Object(ring.size());
  return cost.SubFeatureBlock(building.rings.size())
      .List(2, std::char_traits<char16_t>::length(kBuildingStyle) + 1)
      .Feature();
}

}  // namespace

int BuildingHeightClass(double heightM) {
  if (!(heightM > 0.0)) return kDefaultBuildingClass;
  int best = 0;
  for (int c = 1; c < kBuildingClassCount; ++c) {
    if (std::fabs(kBuildingHeightsM[c] - heightM) < std::fabs(kBuildingHeightsM[best] - heightM)) {
      best = c;
    }
  }
  return best;
}

bool WriteBuildingCharts(const OsmDrawingData& data,
                         const mapwriter::ChartProjection& projection,
                         const OsmChartLimits& limits, std::vector<BuildingSeries>* series,
                         BuildingChartsSummary* summary) {
  std::vector<std::vector<const DrawnBuilding*>> byClass(kBuildingClassCount);
  for (const DrawnBuilding& building : data.buildings) {
    if (!CostOf(building).Fits(limits)) {
      ++summary->tooLarge;
      continue;
    }
    if (building.heightM > 0.0) ++summary->withHeight;
    byClass[static_cast<size_t>(BuildingHeightClass(building.heightM))].push_back(&building);
  }
  for (int c = 0; c < kBuildingClassCount; ++c) {
    const auto& buildings = byClass[static_cast<size_t>(c)];
    if (buildings.empty()) continue;
    summary->buildings += static_cast<int64_t>(buildings.size());
    std::vector<ChartCost> costs;
    costs.reserve(buildings.size());
    for (const DrawnBuilding* building : buildings) costs.push_back(CostOf(*building));
    BuildingSeries one;
    one.heightClass = c;
    const uint32_t colour = BuildingColour(c);
    const bool named = BuildSeries(
        "houses" + std::to_string(kBuildingHeightsM[c]), projection, costs, limits,
        [&](ChartBuilder& chart, size_t first, size_t last) {
          // One list for all: the style, and the colour the 3D pass gives the walls.
          const uint32_t list = chart.AddAttrList(
              jClassCode::kArea, {ChartAttr::Text(jAttrKey::kStyleText, kBuildingStyle),
                                  ChartAttr::Int(jAttrKey::kColour, static_cast<int32_t>(colour))});
          for (size_t i = first; i < last; ++i) {
            std::vector<ChartWord> words;
            for (const ChartPoints& ring : buildings[i]->rings) {
              words.push_back(ChartWord::SubObject(chart.AddObject(ring)));
            }
            chart.AddCompositeFeature(chart.AddSubFeatureBlock(std::move(words)), list);
          }
        },
        &one.charts);
    if (!named) return false;
    series->push_back(std::move(one));
  }
  return true;
}

}  // namespace osmimport
