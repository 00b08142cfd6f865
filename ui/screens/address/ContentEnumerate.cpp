// One category of the address index handed out item by item: the bookmarks screen's points, the
// data lines of a content text file, or the named objects of a type word; with a search radius
// only those inside the window round the search centre, nearest first for points and lines.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "engine/core/geometry/jTrig.h"
#include "engine/core/jContext.h"
#include "engine/core/points/jPointList.h"
#include "engine/map/chart/jChart.h"
#include "engine/map/chart/jChartSet.h"
#include "engine/map/chart/jUpdatableChart.h"
#include "engine/map/jNameChartKey.h"
#include "platform/Text.h"
#include "host/DeviceDependent.h"
#include "ui/screens/address/ContentEnumerator.h"
#include "ui/screens/address/ContentFileLines.h"
#include "ui/screens/address/StreetGeometry.h"

namespace screens {

namespace {

// A nautical mile of 1852 m spans one arc-minute of latitude, so a 1852 m radius becomes pi/10800
// radians.
constexpr double kRadiansPerMetre = kPi / (180.0 * 60.0 * 1852.0);  // an arc-minute per 1852 m
// The centre and the north and south edges are held within 85 degrees either side of the equator,
// so the longitude widening u / cos(phi) stays finite.
constexpr double kMaxWindowLatitudeDeg = 85.0;
// The name shown for a bookmark whose name is empty.
constexpr char16_t kUnnamedPoint[] = u"...";

double Degrees(double radians) { return radians * kDegreesPerRadian; }

}  // namespace

// The search window in several forms: degree bounds and a degree centre for bookmarks and content
// lines, base-chart corners for object boxes, and radian corners to project into each name chart.
struct CContentEnumerator::Window {
  double latMinDeg = 0.0;
  double latMaxDeg = 0.0;
  double lonMinDeg = 0.0;
  double lonMaxDeg = 0.0;
  double centreLatDeg = 0.0;
  double centreLonDeg = 0.0;
  double cosLatitude = 1.0;
  bool hasChartCorners = false;
  jPointD first;   // north-west corner, base chart units
  jPointD second;  // south-east corner
  // The window's corners (radians), for name charts that project otherwise.
  double north = 0.0;
  double west = 0.0;
  double south = 0.0;
  double east = 0.0;

  // All four edges are inclusive.
  bool Contains(double latDeg, double lonDeg) const {
    return latDeg >= latMinDeg && latDeg <= latMaxDeg && lonDeg >= lonMinDeg && lonDeg <= lonMaxDeg;
  }
  // Grows with the distance from the centre.
  float Nearness(double latDeg, double lonDeg) const {
    const double dLat = latDeg - centreLatDeg;
    const double dLon = (lonDeg - centreLonDeg) * cosLatitude;
    return static_cast<float>(dLat * dLat + dLon * dLon);
  }
};

int CContentEnumerator::Enumerate(std::u16string_view category, int32_t contentNumber,
                                  ItemCallback itemCallback, void* context) {
  // With no callback or no category the result is 0 and nothing is reported.
  if (itemCallback == nullptr || category.empty()) return 0;
  Window window;
  const Window* active = nullptr;
  // A radius of zero or less means no window; larger radii are capped at kMaxSearchRadiusM.
  double radiusM = m_distanceM > 0 ? m_distanceM : 0.0;
  if (radiusM > kMaxSearchRadiusM) radiusM = kMaxSearchRadiusM;
  jGeoPoint centre;
  // A window exists only with a positive radius and a search centre; otherwise every item is
  // listed, with no filter and no distance order.
  if (radiusM > 0.0 && ContentSource().SearchCentre(centre)) {
    const double limit = kMaxWindowLatitudeDeg * kRadiansPerDegree;
    const double phi = std::clamp(centre.latitude, -limit, limit);
    const double lambda = centre.longitude;
    const double u = radiusM * kRadiansPerMetre;
    // cos(phi) is at least cos(85 degrees), so the longitude half-width is at most about 11.5
    // times u. Worked: at 60 degrees with a 1852 m radius, u is one arc-minute and west and east
    // lie two arc-minutes on either side.
    const double cosPhi = std::max(std::cos(phi), std::cos(limit));
    const double north = std::min(phi + u, limit);
    const double south = std::max(phi - u, -limit);
    const double west = lambda - u / cosPhi;
    const double east = lambda + u / cosPhi;
    // If either corner fails to project, hasChartCorners stays false and a type-word search with
    // this window lists nothing.
    if (jChart* chart = GetCurrentChart(); chart != nullptr && chart->Projection() != nullptr) {
      window.hasChartCorners = chart->Projection()->Forward(north, west, window.first) &&
                               chart->Projection()->Forward(south, east, window.second);
    }
    window.north = north;
    window.west = west;
    window.south = south;
    window.east = east;
    // The bookmark and content-line tests compare in degrees, so these bounds are converted once
    // here.
    window.latMinDeg = Degrees(south);
    window.latMaxDeg = Degrees(north);
    window.lonMinDeg = Degrees(west);
    window.lonMaxDeg = Degrees(east);
    window.centreLatDeg = Degrees(phi);
    window.centreLonDeg = Degrees(lambda);
    window.cosLatitude = cosPhi;
    active = &window;
  }
  // Dispatch order: the bookmarks category first, then any content number of 1 or more; anything
  // else is taken as a type word.
  if (category == GetBookmarksCategoryName()) {
    return EnumerateBookmarks(category, active, itemCallback, context);
  }
  if (contentNumber >= 1) {
    return EnumerateContent(category, contentNumber, active, itemCallback, context);
  }
  return EnumerateObjects(category, active, itemCallback, context);
}

// Lists the active bookmark list and returns 1 even when nothing is listed.
int CContentEnumerator::EnumerateBookmarks(std::u16string_view category, const Window* window,
                                           ItemCallback itemCallback, void* context) {
  struct Point {
    jPointNode* node;
    int32_t position;
    float key;
  };
  std::vector<Point> points;
  int32_t position = 0;
  // position is the node's index in the whole list, counted before filtering, so it still
  // identifies the bookmark when others are skipped.
  for (jPointNode* node = shellbase::GetActiveBookmarkList(); node != nullptr;
       node = node->next, ++position) {
    if (window != nullptr) {
      const double lat = Degrees(node->latitude);
      const double lon = Degrees(node->longitude);
      if (!window->Contains(lat, lon)) continue;
      points.push_back({node, position, window->Nearness(lat, lon)});
    } else {
      // Without a window every node is kept with key 0.
      points.push_back({node, position, 0.0f});
    }
  }
  auto nameOf = [](const jPointNode* node) {
    const std::u16string_view name = node->Name();
    return name.empty() ? std::u16string_view(kUnnamedPoint) : name;
  };
  // Stable sorting keeps list order among equal keys; without a window names are sorted only when
  // the bookmarks screen's flag is 1, and list order stays otherwise.
  if (window != nullptr) {
    std::stable_sort(points.begin(), points.end(),
                     [](const Point& a, const Point& b) { return a.key < b.key; });
  } else if (shellbase::GetBookmarksDlgFlag() == 1) {
    std::stable_sort(points.begin(), points.end(), [&](const Point& a, const Point& b) {
      return shellbase::CompareText(nameOf(a.node), nameOf(b.node)) < 0;
    });
  }
  for (const Point& point : points) {
    std::u16string name(nameOf(point.node));
    // Names are cut to kMaxNameChars before the callback.
    if (name.size() > kMaxNameChars) name.resize(kMaxNameChars);
    // The node itself goes out as item data, and the final flag is false here and for content
    // lines.
    itemCallback(category, name, point.position, point.node, context, false);
  }
  return 1;
}

int CContentEnumerator::EnumerateContent(std::u16string_view category, int32_t contentNumber,
                                         const Window* window, ItemCallback itemCallback,
                                         void* context) {
  // Content records are numbered from 1 and index the current map set's mapInfos.
  jContext* owner = ContentSource().Context();
  jChartSet* mapSet = owner != nullptr ? jChartSet::Of(owner->CurrentChartSet()) : nullptr;
  // No context, no map set, or a number past mapInfoCount gives 0.
  if (mapSet == nullptr || contentNumber > mapSet->mapInfoCount) return 0;
  const jMapInfo& record = mapSet->mapInfos[contentNumber - 1];
  ContentFileLines lines;
  // A file that cannot be opened gives 0; a file with no usable lines gives 1 with no items.
  if (!lines.Open(owner, mapSet, record.source)) return 0;

  struct Line {
    std::string text;  // the name, cut at its bar, '^' already a blank
    int32_t number;
    float key;
  };
  std::vector<Line> collected;
  char buffer[kContentLineBytes];
  int32_t number = 0;
  std::u16string name;  // each listed line's name, decoded into the same memory
  // The line number that Next reports becomes the item's number.
  while (lines.Next(buffer, number)) {
    double first = 0.0;
    double second = 0.0;
    int32_t n = 0;
    // A list of every line needs only to know that a line has its point, not where it lies.
    const int parsed =
        window != nullptr ? ParseContentLine(buffer, first, second, n) : CutContentLine(buffer);
    // Only a parse result of 3 or 4 is accepted; any other line is skipped.
    if (parsed != 3 && parsed != 4) continue;
    // The parsed first and second values are tested against the degree bounds as latitude and
    // longitude.
    if (window != nullptr && !window->Contains(first, second)) continue;
    // Only the first '^' in the line becomes a blank.
    if (char* caret = std::strchr(buffer, '^')) *caret = ' ';
    // Without a window, lines go to the callback at once in file order and nothing is collected.
    if (window == nullptr) {
      platform::DecodeCodePage(record.thirdField, buffer, name);
      if (name.size() > kMaxNameChars) name.resize(kMaxNameChars);
      itemCallback(category, name, number, nullptr, context, false);
      continue;
    }
    // The raw bytes are kept and decoded only after sorting, so one name buffer serves every line.
    collected.push_back({std::string(buffer), number, window->Nearness(first, second)});
  }
  // Nearest first, with equal keys kept in file order; without a window collected is empty and
  // nothing more is reported.
  std::stable_sort(collected.begin(), collected.end(),
                   [](const Line& a, const Line& b) { return a.key < b.key; });
  for (const Line& line : collected) {
    platform::DecodeCodePage(record.thirdField, line.text, name);
    if (name.size() > kMaxNameChars) name.resize(kMaxNameChars);
    itemCallback(category, name, line.number, nullptr, context, false);
  }
  return 1;
}

int CContentEnumerator::EnumerateObjects(std::u16string_view category, const Window* window,
                                         ItemCallback itemCallback, void* context) {
  const NameMap* names = TypeNames(category);
  const jChart* base = window != nullptr ? GetCurrentChart() : nullptr;
  // A window search needs the current chart and its projected corners, and gives 0 without them;
  // an unknown type word gives 1 with no items.
  if (window != nullptr && (base == nullptr || !window->hasChartCorners)) return 0;
  if (names == nullptr) return 1;
  // The window in the units of each chart, by slot; a chart without a projection lists nothing.
  struct Corners {
    const jChart* chart = nullptr;
    jPointD first;
    jPointD second;
  };
  std::vector<Corners> corners;
  if (window != nullptr) {
    // Slot 0 is the base chart with its corners already projected; slots 1 to n are the name
    // charts, one for each entry of m_nameNames.
    corners.resize(m_nameNames.size() + 1);
    corners[0] = {base, window->first, window->second};
    for (size_t slot = 1; slot < corners.size(); ++slot) {
      // A search round a place reads the name charts' geometry: each is loaded whole now.
      const jChart* chart = NameChart(slot);
      Corners& made = corners[slot];
      // A name chart without a projection, or whose corners fail to project, keeps its chart null,
      // and its names are skipped.
      if (chart != nullptr && chart->Projection() != nullptr &&
          chart->Projection()->Forward(window->north, window->west, made.first) &&
          chart->Projection()->Forward(window->south, window->east, made.second)) {
        made.chart = chart;
      }
    }
  }
  // Objects come out in the name map's own order, with no distance sort.
  for (const auto& [name, featureIndex] : *names) {
    if (window != nullptr) {
      // Both the chart slot and the feature number are read from featureIndex.
      const auto slot = static_cast<size_t>(NameChartSlot(featureIndex));
      // A slot past the table, or one without a chart, is skipped.
      if (slot >= corners.size() || corners[slot].chart == nullptr) continue;
      const Corners& in = corners[slot];
      const jFeature* feature = in.chart->Feature(NameChartFeature(featureIndex));
      jPoint min;
      jPoint max;
      // A feature that is missing, or whose box cannot be made, is skipped.
      if (feature == nullptr || !FeatureBox(*in.chart, feature->Geometry().value, min, max)) {
        continue;
      }
      // The feature's whole box must lie between the two corners; a feature that only crosses an
      // edge is left out.
      if (!(min.x >= in.first.x && max.x <= in.second.x && min.y >= in.first.y &&
            max.y <= in.second.y)) {
        continue;
      }
    }
    // Names are zero-ended arena copies or the name charts' own texts: safe to hold by reference.
    itemCallback(category, name, featureIndex, nullptr, context, true);
  }
  // Returns 1 whether or not any name passed the window.
  return 1;
}

}  // namespace screens
