/*
 * Finds the address of a geographic point. StreetNameAt projects the point into chart units, takes
 * the nearest road and walks the features back to the road feature that holds the street's name;
 * HouseAt scans the map set's address record for that feature and keeps the nearest house.
 * DescribeAddress chains the two, and MakePointLabel builds a stored point's label from whatever
 * street and house come back, keeping the map title and time when no street is found.
 */
#include "engine/draw/jAddress.h"

#include <cmath>
#include <cstring>
#include <string_view>

#include "engine/core/jContext.h"
#include "engine/core/points/jPointLabel.h"
#include "engine/core/geometry/jProjection.h"
#include "engine/map/jAddressEntry.h"
#include "engine/map/chart/jChartSet.h"
#include "engine/map/chart/jChartKeys.h"
#include "engine/map/jMapTableOps.h"
#include "engine/map/chart/jUpdatableChart.h"
#include "engine/route/graph/jRoadAttributes.h"
#include "engine/route/graph/jRoadSnapping.h"
#include "platform/Text.h"

namespace {

// The point in the chart's units; false without a projection or off its range.
bool ProjectOnChart(const jUpdatableChart& chart, double latitude, double longitude,
                    jPointD& at) {
  const jMercatorProjection* projection = chart.Projection();
  // The finite check also rejects a Forward that succeeds but yields infinity or NaN.
  return projection != nullptr && projection->Forward(latitude, longitude, at) &&
         std::isfinite(at.x) && std::isfinite(at.y);
}

// The context's current map set with its archive open (a lost one is reopened), or null.
jChartSet* CurrentMapSet(jContext& context) {
  jChartSet* mapSet = jChartSet::Of(context.CurrentChartSet());
  if (mapSet != nullptr && mapSet->GetArchiveState() == jChartSet::ArchiveState::Lost) {
    const std::u16string_view path = MapPathOf(context, *mapSet);
    // The set is returned whether or not OpenArchive succeeds; the later record read decides
    // whether houses can be found.
    if (!path.empty()) mapSet->OpenArchive(path);
  }
  return mapSet;
}

// The last road feature (walked from the last to feature 1) that lists the road object.
int32_t FeatureOfRoad(const jChart& chart, uint32_t road) {
  // f-- > 1 visits FeatureCount()-1 down to 1 and never feature 0; a count of 4 tests 3, 2 and 1,
  // so when features share a road the highest-numbered one wins.
  for (uint32_t f = chart.FeatureCount(); f-- > 1;) {
    const jFeature* feature = chart.Feature(f);
    // Skipping features without an attribute list lets StreetNameAt use the found feature's list
    // without checking it for null.
    if (feature == nullptr || chart.AttrListOf(*feature) == nullptr) continue;
    if (!IsRoadKind(GetRoadKind(chart, *feature))) continue;
    const jRefWord geometry = feature->Geometry();
    // The geometry names either one object directly or a block whose words each name one.
    if (geometry.Target() == jGeometryTarget::Object) {
      if (geometry.Index() == road) return static_cast<int32_t>(f);
    } else if (geometry.Target() == jGeometryTarget::Block) {
      const jAttrBlock* block = chart.AttrBlock(geometry.Index());
      if (block == nullptr) continue;
      for (uint32_t i = 0; i < block->Count(); ++i) {
        if (block->Word(i, chart).Index() == road) return static_cast<int32_t>(f);
      }
    }
  }
  return -1;
}

const char16_t* TextAttribute(const jChart& chart, const jAttrList& list, uint16_t key) {
  const jAttribute* attribute = list.Find(key, chart);
  return attribute != nullptr ? attribute->TextValue(chart) : nullptr;
}

}  // namespace

int StreetNameAt(double latitude, double longitude, const jUpdatableChart* chart,
                 double& distance, int32_t& feature, std::u16string& name, jPointD* point) {
  name.clear();
  feature = -1;
  if (chart == nullptr || chart->Context() == nullptr) return 0;
  jPointD at;
  if (!ProjectOnChart(*chart, latitude, longitude, at)) return 0;

  jNearRoad road;
  // distance goes in as the search limit and, once one road is found, comes back as that road's
  // own distance.
  if (FindNearestRoads(*chart, at.x, at.y, distance, 1, &road) != 1) return 0;
  distance = road.distance;
  if (point != nullptr) {
    const jObjectRecord* object = chart->Object(road.road);
    const auto segment = static_cast<uint32_t>(road.segment);
    if (object != nullptr && segment < object->PointCount()) {
      const jPoint a = object->PointAt(segment, *chart);
      // On the road's last point there is no next point, so b equals a and the result is that
      // point itself.
      const jPoint b =
          segment + 1 < object->PointCount() ? object->PointAt(segment + 1, *chart) : a;
      *point = {a.x + road.t * (static_cast<double>(b.x) - a.x),
                a.y + road.t * (static_cast<double>(b.y) - a.y)};
    }
  }

  const int32_t found = FeatureOfRoad(*chart, road.road);
  // When no feature lists the road, feature stays -1, but distance and point already hold the
  // road's values.
  if (found < 0) return 0;
  feature = found;
  const jAttrList* list = chart->AttrListOf(*chart->Feature(static_cast<uint32_t>(found)));
  const char16_t* street = TextAttribute(*chart, *list, jAttrKey::kStreetName);
  if (street == nullptr) return 0;
  name = street;
  const char16_t* kind = TextAttribute(*chart, *list, jAttrKey::kStreetKind);
  if (kind != nullptr && std::u16string_view(kind) != jStreetKind::kInName &&
      std::u16string_view(kind) != jStreetKind::kStreet) {
    name += u' ';
    name += kind;
  }
  return 1;
}

int HouseAt(double latitude, double longitude, const jUpdatableChart* chart, double& distance,
            int32_t streetFeature, std::u16string& house, jGeoPoint* housePosition) {
  house.clear();
  if (chart == nullptr) return 0;
  jPointD at;
  if (!ProjectOnChart(*chart, latitude, longitude, at)) return 0;
  jContext* context = chart->Context();
  if (context == nullptr) return 0;
  jChartSet* mapSet = CurrentMapSet(*context);
  if (mapSet == nullptr) return 0;

  jAddressRecord record;
  // A street without an address record still returns 1 with house empty: the street is known, only
  // its houses are not.
  if (!record.Read(*mapSet, streetFeature)) return 1;
  // Squared distances avoid a root per house; with distance 10, best is 100, and a house 6 and 8
  // units off gives 100, which is not larger, so it is taken with distance 10.
  double best = distance * distance;
  jHouseWalker houses = record.Houses();
  for (jHouseRecord entry; houses.Next(entry);) {
    jPointD spot;
    if (!ProjectOnChart(*chart, entry.latitude, entry.longitude, spot)) continue;
    const double dx = spot.x - at.x;
    const double dy = spot.y - at.y;
    const double squared = dx * dx + dy * dy;
    // Not larger: of equally near houses the last one wins.
    if (squared > best) continue;
    best = squared;
    distance = std::sqrt(squared);
    if (housePosition != nullptr) *housePosition = {entry.latitude, entry.longitude};
    house = platform::DecodeCodePage(mapSet->codePage, entry.number);
  }
  return 1;
}

int DescribeAddress(double latitude, double longitude, const jUpdatableChart* chart,
                    double& distance, int32_t& feature, std::u16string& street,
                    std::u16string& house, jGeoPoint* housePosition) {
  house.clear();
  // StreetNameAt gets a copy, so the road's distance does not narrow the house search: HouseAt
  // searches the caller's full distance.
  double streetDistance = distance;
  if (StreetNameAt(latitude, longitude, chart, streetDistance, feature, street, nullptr) == 0) {
    return 0;
  }
  return HouseAt(latitude, longitude, chart, distance, feature, house, housePosition);
}

int MakePointLabel(double latitude, double longitude, const jUpdatableChart* chart,
                   std::u16string& text) {
  text = DatedPointLabel();
  if (chart != nullptr && chart->Context() != nullptr) {
    if (const jChartSet* mapSet = jChartSet::Of(chart->Context()->CurrentChartSet())) {
      // strnlen stops at the array's size, so a title filling the whole array without a terminator
      // is read only within it.
      std::string_view title(mapSet->localTitle,
                             strnlen(mapSet->localTitle, sizeof mapSet->localTitle));
      // A map without a localised title still names the point rather than leaving a blank.
      if (title.empty()) title = {mapSet->title, strnlen(mapSet->title, sizeof mapSet->title)};
      text = platform::DecodeCodePage(mapSet->codePage, title) + u" " + text;
    }
  }
  double distance = kPointLabelRadius;
  int32_t feature = -1;
  std::u16string street;
  std::u16string house;
  // The result is not needed: street and house are cleared on every path, and their emptiness
  // alone decides the label.
  DescribeAddress(latitude, longitude, chart, distance, feature, street, house, nullptr);
  // A house without a street cannot occur here, since HouseAt runs only after a street was found.
  if (!street.empty()) text = house.empty() ? street : street + u" " + house;
  return 1;
}
