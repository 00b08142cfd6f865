// Turning the address search's chosen item into a result name and points, and for the show
// actions into marks on the map. Three kinds of item: a bookmark (its point-list node is the
// item's user data), a line of a content text file (its number is the item's index) and a chart
// item, found again by its kind and name in the chart its index names (the base chart or a name
// chart; a map maker keeps each street in one chart). Marks change under the context's
// map-data lock, which the map pass holds while it draws them.
#include <algorithm>
#include <cstdint>
#include <string>
#include <unordered_set>

#include "engine/core/geometry/jTrig.h"
#include "engine/core/jContext.h"
#include "engine/core/jContextLock.h"
#include "engine/core/points/jPointList.h"
#include "engine/map/chart/jChart.h"
#include "engine/map/chart/jChartRecords.h"
#include "engine/map/chart/jChartSet.h"
#include "ui/screens/address/ListedName.h"
#include "ui/screens/address/ContentEnumerator.h"
#include "ui/screens/address/ContentFileLines.h"
#include "ui/screens/address/StreetGeometry.h"
#include "ui/screens/address/StreetHouses.h"
#include "ui/screens/search/CFullSearch.h"
#include "ui/screens/search/ChartFeatureScan.h"
#include "ui/toolkit/skin/LangManager.h"

namespace screens {

namespace {

// No latitude in radians is this large: a point GetContentPoint left alone.
constexpr double kUnsetRadians = 10.0;
constexpr char16_t kHouseSeparator[] = u", ";
// Beyond any coordinate in degrees.
constexpr double kNoDegrees = 1000.0;
// The crossroad word of a bookmark's name when there is no language pack.
constexpr char16_t kCrossroadWord[] = u"crossroad";

// What every resolution needs: the context and the current map set.
struct Place {
  jContext* context = nullptr;
  jChartSet* mapSet = nullptr;
};

bool CurrentPlace(Place& place) {
  place.context = ContentSource().Context();
  place.mapSet = place.context != nullptr ? jChartSet::Of(place.context->CurrentChartSet()) : nullptr;
  return place.mapSet != nullptr;
}

// The content line of the number into line and its point into at; false when the line cannot
// be read or has no point.
bool ReadContentLine(const jMapInfo& record, int32_t number, char* line, jGeoPoint& at) {
  int32_t n = 0;
  jGeoPoint a{kUnsetRadians, kUnsetRadians};
  jGeoPoint b = a;
  if (GetContentPoint(number, record.source, line, n, a, b) == 0 || a.latitude == kUnsetRadians) {
    return false;
  }
  at = a;
  return true;
}

bool HasItem(const toolkit::SearchItem& item) {
  return item.Key() != nullptr && item.Key()[0] != u'\0';
}

std::u16string_view TextOf(const toolkit::SearchItem& item) { return item.Text(); }
std::u16string_view KeyOf(const toolkit::SearchItem& item) {
  return item.Key() != nullptr ? std::u16string_view(item.Key()) : std::u16string_view();
}

// The content record of the item's category, or null.
const jMapInfo* ContentRecordOfItem(CContentEnumerator& index, const jChartSet& mapSet,
                                    const toolkit::SearchItem& item) {
  const auto& categories = index.GetCategoryMap();
  const auto found = categories.find(KeyOf(item));
  return found != categories.end() ? ContentRecordOf(mapSet, found->second) : nullptr;
}

// The interface-language text of "@cross"; fallback without a language pack.
std::u16string CrossText(std::u16string_view fallback) {
  toolkit::CLangManager* language = toolkit::CLangManager::Instance();
  return language != nullptr ? language->GetText(u"@cross") : std::u16string(fallback);
}

// The crossing record of the chosen crossing street. Its list may show a name transliterated
// from the stored one, so that form is tried too.
bool FindCrossing(const toolkit::SearchItem& crossing, const std::vector<CrossroadInfo>& crossings,
                  CrossroadInfo& out) {
  if (FindCrossroadInfo(TextOf(crossing), KeyOf(crossing), crossings, out) != 0) return true;
  for (const CrossroadInfo& info : crossings) {
    if (info.typeWord == KeyOf(crossing) && ListedName(info.name) == TextOf(crossing)) {
      out = info;
      return true;
    }
  }
  return false;
}

bool BoxEmpty(const jPoint& min, const jPoint& max) { return min.x > max.x || min.y > max.y; }

// The point halfway along the feature; false for a feature without a shape or a single-point
// object, which have none.
bool MidpointOf(const jChart& chart, uint32_t geometry, jGeoPoint& out) {
  jPoint low;
  jPoint high;
  if (!FeatureBox(chart, geometry, low, high)) return false;
  jPoint middle{INT32_MIN, INT32_MIN};
  FeatureMidpoint(middle, chart, geometry);
  if (middle.x == INT32_MIN && middle.y == INT32_MIN) return false;
  return ChartPointToGeo(chart, middle, out);
}

}  // namespace

CFullSearch::ItemKind CFullSearch::ChosenItemKind() const {
  const std::u16string_view group = KeyOf(m_item);
  if (group == GetBookmarksCategoryName()) return ItemKind::kBookmark;
  if (m_index != nullptr && TextOf(m_item) != GetStreetWord()) {
    const auto& categories = m_index->GetCategoryMap();
    const auto found = categories.find(group);
    if (found != categories.end() && found->second != 0) return ItemKind::kContent;
  }
  return ItemKind::kChart;
}

int32_t CFullSearch::ScanChartFeatures(int32_t from, bool transliterate,
                                       std::u16string* foundName) const {
  const jChart* chart = m_index != nullptr ? m_index->ChartOf(m_item.Value()) : nullptr;
  if (chart == nullptr || !HasItem(m_item)) return -1;
  NamedFeature named;
  const int32_t index =
      FindChartFeature(*chart, from, KeyOf(m_item), TextOf(m_item), transliterate, &named);
  if (index >= 0 && foundName != nullptr) {
    *foundName = transliterate ? ListedName(named.name) : std::u16string(named.name);
  }
  return index;
}

int CFullSearch::ShowResult() {
  Place place;
  if (!HasItem(m_item) || m_index == nullptr || !CurrentPlace(place)) return 0;
  jContext& context = *place.context;
  switch (ChosenItemKind()) {
    case ItemKind::kBookmark: {
      auto* node = static_cast<jPointNode*>(m_item.UserData());
      if (node == nullptr) return 0;
      jContextLock lock(context, &jContext::LockMapData);
      context.ClearMarks();
      node->flag = 1;
      m_pointA = m_pointB = jGeoPoint{node->latitude, node->longitude};
      return 1;
    }
    case ItemKind::kContent: {
      const jMapInfo* record = ContentRecordOfItem(*m_index, *place.mapSet, m_item);
      char line[kContentLineBytes];
      jGeoPoint a;
      if (record == nullptr || !ReadContentLine(*record, m_item.Value(), line, a)) return 0;
      jContextLock lock(context, &jContext::LockMapData);
      context.ClearMarks();
      // The mark is the line placed as the show-all action places every line: its symbol, keys
      // and label up to the first "^", and the record's content id.
      jGeoPoint low{2.0 * kPi, 2.0 * kPi};
      jGeoPoint high{-2.0 * kPi, -2.0 * kPi};
      if (AddContentPoint(line, *record, low, high, false) == 0) return 0;
      m_pointA = m_pointB = a;
      return 1;
    }
    case ItemKind::kChart:
      break;
  }

  jChart* chart = m_index->ChartOf(m_item.Value());
  if (chart == nullptr) return 0;
  jContextLock lock(context, &jContext::LockMapData);
  context.ClearMarks();
  jPoint min{INT32_MAX, INT32_MAX};
  jPoint max{INT32_MIN, INT32_MIN};
  bool placed = false;
  auto markAll = [&](std::u16string_view group, std::u16string_view name) {
    ForEachChartFeature(*chart, group, name, [&](const NamedFeature& named) {
      jGeoPoint at;
      if (MarkFeature(context, *chart, named.geometry, TextOf(m_item), &at) &&
          (named.geometry & kKindPoint)) {
        m_pointA = m_pointB = at;
        placed = true;
      }
      ExtendBoxByFeature(min, max, *chart, named.geometry);
      return true;
    });
  };
  markAll(KeyOf(m_item), TextOf(m_item));
  if (m_crossStreet.Value() != 0 && KeyOf(m_crossStreet) == KeyOf(m_item)) {
    markAll(KeyOf(m_crossStreet), TextOf(m_crossStreet));
  }
  if (!BoxEmpty(min, max) && ChartBoxToGeo(*chart, min, max, m_pointA, m_pointB)) placed = true;

  if (m_house.Value() != 0) {
    std::u16string house;
    double point[2] = {0.0, 0.0};
    GetHouse(house, place.mapSet, m_item.Value(), m_house.Value(), point);
    if (house.empty()) return 0;
    m_resultName = std::u16string(TextOf(m_item)) + kHouseSeparator + house;
    m_pointA = m_pointB = jGeoPoint{point[0], point[1]};
    context.AddMark(m_pointA.latitude, m_pointA.longitude, m_resultName.c_str());
    placed = true;
  } else if (m_crossStreet.Value() != 0) {
    CrossroadInfo crossing;
    jGeoPoint at;
    if (FindCrossing(m_crossStreet, m_crossings, crossing) &&
        ChartPointToGeo(*chart, crossing.point, at)) {
      m_resultName = CrossText(u"") + u":\n" + std::u16string(TextOf(m_item)) + u"\n" +
                     std::u16string(TextOf(m_crossStreet));
      m_pointA = m_pointB = at;
      context.AddMark(at.latitude, at.longitude, m_resultName.c_str());
      placed = true;
    }
  }
  // Nothing of the item found in the chart: no place to show.
  return placed ? 1 : 0;
}

int CFullSearch::ShowAllResults() {
  const ItemKind kind = ChosenItemKind();
  if (m_engine1.GetItemCount() <= 1 || TextOf(m_item) == GetStreetWord() ||
      kind == ItemKind::kBookmark) {
    m_action = kSearchShow;
    return ShowResult();
  }
  Place place;
  if (!HasItem(m_item) || m_index == nullptr || !CurrentPlace(place)) return 0;
  jContext& context = *place.context;
  const toolkit::CSearchEngine* engine = m_list.Engine();
  const std::vector<int32_t>& results = m_list.Results();

  if (kind == ItemKind::kContent) {
    const jMapInfo* record = ContentRecordOfItem(*m_index, *place.mapSet, m_item);
    if (record == nullptr) return 0;
    std::unordered_set<int32_t> wanted;
    for (auto result = results.rbegin(); engine != nullptr && result != results.rend(); ++result) {
      if (const toolkit::SearchItem* item = engine->GetItem(*result)) wanted.insert(item->Value());
    }
    ContentFileLines lines;
    if (!lines.Open(&context, place.mapSet, record->source)) return 0;
    jContextLock lock(context, &jContext::LockMapData);
    context.ClearMarks();
    // The box grows in degrees, as the lines give them, so it starts beyond any degree.
    jGeoPoint low{kNoDegrees, kNoDegrees};
    jGeoPoint high{-kNoDegrees, -kNoDegrees};
    char line[kContentLineBytes];
    int32_t number = 0;
    int placed = 0;
    while (!wanted.empty() && lines.Next(line, number)) {
      if (wanted.erase(number) != 0) placed += AddContentPoint(line, *record, low, high, false);
    }
    if (placed == 0) {
      m_action = kSearchShow;
      return ShowResult();
    }
    m_pointA = jGeoPoint{low.latitude * kRadiansPerDegree, low.longitude * kRadiansPerDegree};
    m_pointB = jGeoPoint{high.latitude * kRadiansPerDegree, high.longitude * kRadiansPerDegree};
    return 1;
  }

  jChart* chart = m_index->ChartOf(m_item.Value());
  if (chart == nullptr) return 0;
  jContextLock lock(context, &jContext::LockMapData);
  context.ClearMarks();
  jPoint min{INT32_MAX, INT32_MAX};
  jPoint max{INT32_MIN, INT32_MIN};
  ForEachChartFeature(*chart, KeyOf(m_item), TextOf(m_item), [&](const NamedFeature& named) {
    MarkFeature(context, *chart, named.geometry, TextOf(m_item), nullptr);
    ExtendBoxByFeature(min, max, *chart, named.geometry);
    return true;
  });
  // The street's houses are read once; rows of the chosen item's own kind are objects, not
  // houses, and have none.
  const StreetHouses* houses = StreetHousesOf(place.mapSet, m_item.Value());
  jGeoPoint north{-kPi, 2.0 * kPi};
  jGeoPoint south{kPi, -2.0 * kPi};
  bool anyHouse = false;
  for (auto result = results.rbegin(); houses != nullptr && engine != nullptr && result != results.rend();
       ++result) {
    const toolkit::SearchItem* item = engine->GetItem(*result);
    if (item == nullptr || KeyOf(*item) == KeyOf(m_item)) continue;
    std::u16string house;
    jGeoPoint point;
    if (!houses->Get(item->Value(), house, point)) continue;
    const std::u16string name = std::u16string(TextOf(m_item)) + kHouseSeparator + house;
    context.AddMark(point.latitude, point.longitude, name.c_str());
    north.latitude = std::max(north.latitude, point.latitude);
    north.longitude = std::min(north.longitude, point.longitude);
    south.latitude = std::min(south.latitude, point.latitude);
    south.longitude = std::max(south.longitude, point.longitude);
    anyHouse = true;
  }
  if (anyHouse) {
    m_pointA = north;
    m_pointB = south;
    return 1;
  }
  // No house among the results: the marked features' box, else the item shown alone.
  if (!BoxEmpty(min, max) && ChartBoxToGeo(*chart, min, max, m_pointA, m_pointB)) return 1;
  m_action = kSearchShow;
  return ShowResult();
}

int CFullSearch::ResolveRoutePoint() {
  Place place;
  if (!HasItem(m_item) || m_index == nullptr || !CurrentPlace(place)) return 0;
  switch (ChosenItemKind()) {
    case ItemKind::kBookmark: {
      const auto* node = static_cast<const jPointNode*>(m_item.UserData());
      if (node == nullptr) return 0;
      m_pointA = m_pointB = jGeoPoint{node->latitude, node->longitude};
      m_resultName = ShownPointName(node);
      return 1;
    }
    case ItemKind::kContent: {
      const jMapInfo* record = ContentRecordOfItem(*m_index, *place.mapSet, m_item);
      char line[kContentLineBytes];
      jGeoPoint a;
      if (record == nullptr || !ReadContentLine(*record, m_item.Value(), line, a)) return 0;
      m_pointA = m_pointB = a;
      m_resultName = ContentLineName(*record, line);
      return 1;
    }
    case ItemKind::kChart:
      break;
  }
  const jChart* chart = m_index->ChartOf(m_item.Value());
  if (chart == nullptr) return 0;
  m_pointA = m_pointB = jGeoPoint{0.0, 0.0};
  m_resultName = TextOf(m_item);
  if (m_house.Value() != 0) {
    std::u16string house;
    double point[2] = {0.0, 0.0};
    GetHouse(house, place.mapSet, m_item.Value(), m_house.Value(), point);
    if (house.empty()) return 0;
    m_pointA = m_pointB = jGeoPoint{point[0], point[1]};
    m_resultName += kHouseSeparator + house;
  } else if (m_crossStreet.Value() != 0) {
    CrossroadInfo crossing;
    jGeoPoint at;
    if (FindCrossing(m_crossStreet, m_crossings, crossing) &&
        ChartPointToGeo(*chart, crossing.point, at)) {
      m_pointA = m_pointB = at;
      m_resultName = CrossText(u"") + u":" + std::u16string(TextOf(m_item)) + kHouseSeparator +
                     std::u16string(TextOf(m_crossStreet));
    }
  } else {
    // The first matching feature with a shape gives the point.
    ForEachChartFeature(*chart, KeyOf(m_item), TextOf(m_item), [&](const NamedFeature& named) {
      jGeoPoint middle;
      if (!MidpointOf(*chart, named.geometry, middle)) return true;
      m_pointA = m_pointB = middle;
      m_resultName = ListedName(named.name);
      return false;
    });
  }
  return m_pointA.latitude == 0.0 && m_pointA.longitude == 0.0 ? 0 : 1;
}

int CFullSearch::ResolveBookmark() {
  // A bookmark and a content line give a new bookmark what they give a route point.
  if (ChosenItemKind() != ItemKind::kChart) return ResolveRoutePoint();
  Place place;
  if (!HasItem(m_item) || m_index == nullptr || !CurrentPlace(place)) return 0;
  const jChart* chart = m_index->ChartOf(m_item.Value());
  if (chart == nullptr) return 0;
  NamedFeature named;
  if (FindChartFeature(*chart, INT32_MAX, KeyOf(m_item), TextOf(m_item), true, &named) < 0) return 0;
  std::u16string name(TextOf(m_item));
  jGeoPoint at;
  if (m_house.Value() != 0) {
    std::u16string house;
    double point[2] = {0.0, 0.0};
    GetHouse(house, place.mapSet, m_item.Value(), m_house.Value(), point);
    if (house.empty()) return 0;
    at = jGeoPoint{point[0], point[1]};
    name += kHouseSeparator + house;
  } else if (m_crossStreet.Value() != 0) {
    CrossroadInfo crossing;
    if (!FindCrossing(m_crossStreet, m_crossings, crossing) ||
        !ChartPointToGeo(*chart, crossing.point, at)) {
      return 0;
    }
    name = CrossText(kCrossroadWord) + u": " + name + kHouseSeparator + ListedName(crossing.name);
    if (crossing.typeWord != GetStreetWord()) name += u" " + crossing.typeWord;
  } else {
    // The first matching feature with a shape gives the point.
    bool found = false;
    ForEachChartFeature(*chart, KeyOf(m_item), TextOf(m_item), [&](const NamedFeature& feature) {
      found = MidpointOf(*chart, feature.geometry, at);
      if (found) named = feature;
      return !found;
    });
    if (!found) return 0;
    if (!IsStreetTypeWord(named.typeWord)) name = ListedTypeWord(named.typeWord) + u" " + name;
  }
  m_resultName = std::move(name);
  m_pointA = m_pointB = at;
  return 1;
}

}  // namespace screens
