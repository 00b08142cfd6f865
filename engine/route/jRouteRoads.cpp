/*
 * Guidance reads the roads of a route from the chart. Each road helper maps a road index through
 * the router's roadFeature table to a chart feature and finds one attribute in its list, giving 0
 * or empty when any step finds nothing. The traffic side comes from the chart's own flag, else
 * from the current map set.
 */
#include "engine/route/jRouteRoads.h"

#include "engine/core/jRouterTypes.h"
#include "engine/core/text/jNameSpelling.h"
#include "engine/draw/jDrawContext.h"
#include "engine/map/chart/jChart.h"
#include "engine/map/chart/jUpdatableChart.h"
#include "engine/route/graph/jRoadAttributes.h"

namespace {

const jAttribute* RoadAttribute(const jChart& chart, const jRouter& router, uint32_t road,
                                uint16_t key) {
  // Road 0 and indices at or above roadCount are rejected before roadFeature is indexed.
  if (router.roadFeature == nullptr || road == 0 || road >= router.roadCount) return nullptr;
  const jFeature* feature = chart.Feature(static_cast<uint32_t>(router.roadFeature[road]));
  if (feature == nullptr) return nullptr;
  const jAttrList* list = chart.AttrListOf(*feature);
  return list != nullptr ? list->Find(key, chart) : nullptr;
}

}  // namespace

int32_t RoadTypeOf(const jChart& chart, const jRouter& router, uint32_t road) {
  const jAttribute* attribute = RoadAttribute(chart, router, road, jAttrKey::kRoadType);
  return attribute != nullptr ? attribute->IntValue() : 0;
}

std::u16string RoadStreetName(const jChart& chart, const jRouter& router, uint32_t road) {
  const jAttribute* attribute = RoadAttribute(chart, router, road, jAttrKey::kStreetName);
  const char16_t* text = attribute != nullptr ? attribute->TextValue(chart) : nullptr;
  if (text == nullptr) return {};
  std::u16string name(text);
  // Everything from the first " (" is dropped before JoinNameValues, so "Main St (B12)" becomes
  // "Main St".
  const size_t cut = name.find(u" (");
  if (cut != std::u16string::npos) name.resize(cut);
  return JoinNameValues(name);
}

bool DrivesOnTheLeft(const jChart& chart, jDrawContext& context) {
  const auto* updatable = dynamic_cast<const jUpdatableChart*>(&chart);
  if (updatable != nullptr && updatable->HasFlag(kChartFlagLeftTraffic)) return true;
  // The set's left-traffic flag counts only when that set's router points at this very chart.
  const jChartSetBase* mapSet = context.CurrentChartSet();
  return mapSet != nullptr && mapSet->router.chart == &chart &&
         (mapSet->flags & jChartSetBase::kFlagLeftTraffic) != 0;
}
