/*
 * Builds the turn rows of the current route from the router's path. CopyRoute takes a snapshot of
 * the path and the route totals under LockRoute. Build then walks the path from the start end: it
 * names each road from its chart attributes, sums length and time, and emits a row through AddRow
 * when the name changes or ClassifyJunction finds a U-turn. The base AddRow only records each
 * row's point, which RowPoint returns by index.
 */
#include "ui/screens/routes/CRouteLegend.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <optional>

#include "engine/core/jContextLock.h"
#include "engine/core/points/jPointLabel.h"
#include "engine/core/jRouterTypes.h"
#include "engine/draw/jDrawContext.h"
#include "engine/gps/context/jGPSContext.h"
#include "engine/map/chart/jChart.h"
#include "engine/map/chart/jChartKeys.h"
#include "engine/map/chart/jUpdatableChart.h"
#include "engine/route/graph/jMetresPerUnit.h"
#include "engine/route/graph/jRoadAttributes.h"
#include "platform/Text.h"
#include "host/ShellHost.h"
#include "ui/toolkit/skin/InterfaceText.h"
#include "ui/toolkit/skin/SkinTextFormat.h"

namespace screens {
namespace {

// Squared cosine threshold. 0.8 is about 26.6 degrees, so steps closer than that to straight
// ahead, or to straight back, count as a merge or a U-turn.
constexpr double kMergeCos2 = 0.8;

// What the walk reads of the found route, copied under LockRoute.
struct RouteCopy {
  std::vector<int32_t> path;  // finish end first
  int32_t startOffset = 0;
  int32_t finishOffset = 0;
  int32_t currentPosition = -1;
  int32_t lengthM = 0;
  int32_t timeS = 0;
  bool endFlag = false;
  int32_t routePointCount = 0;
  jGeoPoint firstRoutePoint;
  std::optional<jGeoPoint> endPoint;
};


const jAttrList* RoadAttributes(const jChart& chart, const jRouter& router, uint32_t road) {
  if (router.roadFeature == nullptr || road >= router.roadCount) return nullptr;
  const int32_t index = router.roadFeature[road];
  const jFeature* feature = index > 0 ? chart.Feature(static_cast<uint32_t>(index)) : nullptr;
  return feature != nullptr ? chart.AttrListOf(*feature) : nullptr;
}

std::u16string AttributeText(const jAttrList& list, const jChart& chart, uint16_t key) {
  const jAttribute* attribute = list.Find(key, chart);
  const char16_t* text = attribute != nullptr ? attribute->TextValue(chart) : nullptr;
  return text != nullptr ? std::u16string(text) : std::u16string();
}

// Chart units of a path entry's road that the route travels; the first and last entries cover
// only the part from the start or to the finish.
double TravelledPart(const jRouter& router, int32_t entry, int32_t offset, bool startEnd) {
  const double length = router.RoadLength(static_cast<uint32_t>(std::abs(entry)));
  const bool forward = PathEntryForward(entry);
  // From the start: forward runs from the offset to the road's end; to the finish: forward
  // runs from the road's first point to the offset.
  if (startEnd) return forward ? length - offset : offset;
  // Example: a road of length 100 with a finish offset of 30 counts 30 when forward and 70 when
  // not.
  return forward ? offset : length - offset;
}

double SpeedOf(const jRouter& router, int32_t entry) {
  const uint32_t direction = PathEntryDirection(entry, router.roadCount);
  // An out-of-range direction or a zero speed falls back to 1, so the time stays finite and equals
  // the length.
  const uint8_t speed = direction < 2 * router.roadCount ? router.edges[direction].Speed() : 0;
  return speed == 0 ? 1.0 : speed;
}

RouteCopy CopyRoute(const jRouter& router, jDrawContext* context) {
  std::optional<jContextLock> lock;
  if (context != nullptr) lock.emplace(*context, &jContext::LockRoute);
  RouteCopy copy;
  if (router.path != nullptr && router.pathCount > 0) {
    copy.path.assign(router.path, router.path + router.pathCount);
  }
  copy.startOffset = router.startOffset;
  copy.finishOffset = router.finishOffset;
  copy.currentPosition = router.currentStep;
  copy.lengthM = router.remainingM;
  copy.timeS = router.remainingS;
  // A route that goes on over another map does not reach the finish on this one.
  copy.endFlag = router.multiMapPointCount > 0;
  if (context != nullptr) {
    if (context->viaPoints != nullptr && context->viaPointCount > 0) {
      copy.routePointCount = context->viaPointCount;
      copy.firstRoutePoint = context->viaPoints[0];
    }
    // When the target is a via point, the first via point ends the tail row. Otherwise a set
    // finish does.
    if (copy.routePointCount > 0 && context->routeTargetKind.load() == kRouteTargetViaPoint) {
      copy.endPoint = copy.firstRoutePoint;
    } else if (context->routeFinish.latitude < kUnsetLatitude) {
      copy.endPoint = context->routeFinish;
    }
  }
  return copy;
}

}  // namespace

int32_t ClassifyVectors(double d1x, double d1y, double d2x, double d2y) {
  const double dot = d1x * d2x + d1y * d2y;
  const double norms = (d1x * d1x + d1y * d1y) * (d2x * d2x + d2y * d2y);
  // A zero-length step has no direction: it goes on to the cross value (0: left) instead of
  // dividing by zero.
  // cos^2 as dot^2 / norms: exact where the threshold is met exactly, as a square root is not.
  if (norms > 0.0 && dot * dot / norms > kMergeCos2) {
    // Example: (1,0) then (1,0.4) gives dot 1, norms 1.16 and a ratio of about 0.86, so a merge.
    // (1,0) then (0,1) gives ratio 0 and cross 1, so right.
    return dot < 0.0 ? kLegendUturn : kLegendMerge;
  }
  const double cross = d1x * d2y - d1y * d2x;
  return cross > 0.0 ? kLegendRight : kLegendLeft;
}

int32_t ClassifyJunction(const jChart& chart, int32_t a, int32_t b, double& vertexX,
                         double& vertexY) {
  vertexX = 0.0;
  vertexY = 0.0;
  const jObjectRecord* first = chart.Object(static_cast<uint32_t>(std::abs(a)));
  const jObjectRecord* second = chart.Object(static_cast<uint32_t>(std::abs(b)));
  if (first == nullptr || second == nullptr || first->PointCount() < 2 ||
      second->PointCount() < 2) {
    return -1;
  }
  const uint32_t na = first->PointCount();
  const uint32_t nb = second->PointCount();
  // For a negative a, the vertex is the road's last point and pa the one before it. For a positive
  // a, the vertex is the first point and pa the second. Either way, v minus pa points into the
  // vertex.
  const jPoint v = a < 0 ? first->PointAt(na - 1, chart) : first->PointAt(0, chart);
  const jPoint pa = a < 0 ? first->PointAt(na - 2, chart) : first->PointAt(1, chart);
  vertexX = v.x;
  vertexY = v.y;
  // b must meet a at its first point when negative or its last point when positive. pb is that
  // point's neighbour, so pb minus v points away from the vertex.
  const jPoint join = b < 0 ? second->PointAt(0, chart) : second->PointAt(nb - 1, chart);
  const jPoint pb = b < 0 ? second->PointAt(1, chart) : second->PointAt(nb - 2, chart);
  // Exact coordinate equality is required. Roads that do not share the vertex give -1, which Build
  // shows as go on.
  if (join.x != v.x || join.y != v.y) return -1;
  return ClassifyVectors(static_cast<double>(v.x) - pa.x, static_cast<double>(v.y) - pa.y,
                         static_cast<double>(pb.x) - v.x, static_cast<double>(pb.y) - v.y);
}

std::u16string LegendTimeText(int32_t seconds) {
  if (seconds == 0) return u"--:--'";
  char text[32];
  // Example: 3725 seconds gives 1:02'. Leftover seconds are dropped, so 59 gives 0:00'.
  std::snprintf(text, sizeof text, "%d:%02d'", seconds / 3600, (seconds / 60) % 60);
  return platform::Utf8ToUtf16(text);
}

CRouteLegend::CRouteLegend() {
  if (shellbase::HasDocument()) context = shellbase::Host().GetContext();
}

CRouteLegend::~CRouteLegend() = default;

jGeoPoint CRouteLegend::RowPoint(int32_t row) const {
  if (row < 0 || static_cast<size_t>(row) >= m_rowPoints.size()) return {};
  return m_rowPoints[static_cast<size_t>(row)];
}

void CRouteLegend::AddRow(int32_t, const std::u16string&, int32_t, double, const jGeoPoint* point,
                          double) {
  // A null point still adds a zero point, so the row indices stay aligned with RowPoint.
  m_rowPoints.push_back(point != nullptr ? *point : jGeoPoint{});
}

std::u16string CRouteLegend::FormatDistance(double km) const {
  char text[48];
  if (km >= 1.0) {
    // Example: 2.37 km gives 2.3, because the tenths are truncated, not rounded.
    std::snprintf(text, sizeof text, "%i.%i", static_cast<int>(km),
                  static_cast<int>(km * 10.0) % 10);
    return toolkit::FormatSkinText(toolkit::InterfaceText(u"@legend_km", codePage),
                                   platform::Utf8ToUtf16(text));
  }
  // Below a kilometre the metres are truncated to tens: 0.456 km gives 450.
  std::snprintf(text, sizeof text, "%d", static_cast<int>(km * 100.0) * 10);
  return toolkit::FormatSkinText(toolkit::InterfaceText(u"@legend_m", codePage),
                                 platform::Utf8ToUtf16(text));
}

std::u16string CRouteLegend::PointLabel(const jGeoPoint& point, const jChart& chart) const {
  std::u16string label;
  const jPointLabeller labeller = context != nullptr ? context->PointLabeller() : nullptr;
  if (labeller == nullptr ||
      labeller(point.latitude, point.longitude, dynamic_cast<const jUpdatableChart*>(&chart),
               label) == 0) {
    label = DatedPointLabel();
  }
  return label;
}

int CRouteLegend::Build(jRouter* route, const jGeoPoint* start, const jGeoPoint* finish) {
  m_rowPoints.clear();
  // The rows and firstRowAhead are reset before any check, so a build without a route leaves no
  // rows.
  firstRowAhead = -1;
  if (route == nullptr || route->chart == nullptr) return 0;
  const jChart& chart = *route->chart;
  const double metresPerUnit = MetresPerChartUnit(chart);
  // Lengths and times are summed in chart units and converted only when a row is added. Time is
  // length over a km/h speed, so multiplying it by kmPerUnit gives hours.
  const double kmPerUnit = metresPerUnit * 0.001;
  const RouteCopy copy = CopyRoute(*route, context);
  AddRow(0,
         start != nullptr ? PointLabel(*start, chart) : toolkit::InterfaceText(u"@start", codePage),
         kLegendStart, -1.0, start, -1.0);

  std::u16string roadName = toolkit::InterfaceText(u"@legend_no_name_street", codePage);
  const std::u16string defaultName = roadName;
  int32_t row = 0;
  int32_t previous = 0;
  double walked = 0.0;  // chart units since the last row
  double time = 0.0;    // chart units per km/h since the last row
  const int32_t count = static_cast<int32_t>(copy.path.size());
  const bool haveGraph = route->roadInfo != nullptr && route->edges != nullptr;
  for (int32_t j = 0; haveGraph && j < count; ++j) {
    const int32_t position = count - j - 1;
    const int32_t g = copy.path[static_cast<size_t>(position)];
    // A two-entry path whose second entry is the first road reversed is reduced to its first
    // entry.
    if (count == 2 && j != 0 && g == -copy.path[1]) continue;
    const uint32_t road = static_cast<uint32_t>(std::abs(g));
    const jAttrList* attributes =
        chart.Object(road) != nullptr ? RoadAttributes(chart, *route, road) : nullptr;
    // Roads with no object, no attributes or a number outside the router's range are skipped and
    // add no length or time.
    if (attributes == nullptr || road >= route->roadCount) continue;
    std::u16string name = defaultName;
    if (attributes->Find(jAttrKey::kStreetName, chart) != nullptr) {
      name = AttributeText(*attributes, chart, jAttrKey::kStreetName);
      const std::u16string type = AttributeText(*attributes, chart, jAttrKey::kStreetKind);
      // The street kind is appended unless it is empty or is the kind marked as already part of
      // the name.
      if (!type.empty() && type != jStreetKind::kInName) name += u" " + type;
    }
    double length = route->RoadLength(road);
    if (j == 0) {
      // A single-entry path starts and finishes on one road, so its length is the gap between the
      // two offsets.
      length = count == 1 ? std::abs(copy.finishOffset - copy.startOffset)
                          : TravelledPart(*route, g, copy.startOffset, true);
    } else if (j == count - 1) {
      length = TravelledPart(*route, g, copy.finishOffset, false);
    }
    const double roadTime = length / SpeedOf(*route, g);
    if (j == 0) {
      roadName = name;
      previous = g;
      walked = length;
      time = roadTime;
      continue;
    }
    double vx = 0.0, vy = 0.0;
    int32_t kind = ClassifyJunction(chart, previous, g, vx, vy);
    if (name != roadName || kind == kLegendUturn) {
      // Set at the first row-making junction whose path position is below the current step. With
      // the path stored finish end first, that junction lies nearer the finish than the current
      // step.
      if (position < copy.currentPosition && firstRowAhead == -1) firstRowAhead = row;
      // The first road gets its own go-on row, at the start point, only once a junction row
      // follows it.
      if (row == 0) {
        row = 1;
        AddRow(1, roadName, kLegendGoOn, -1.0, start, -1.0);
      }
      jGeoPoint junction;
      const jMercatorProjection* projection = chart.Projection();
      if (projection == nullptr ||
          !projection->Inverse(jPointD{vx, vy}, junction.latitude, junction.longitude)) {
        junction = {};
      }
      if (kind == -1) kind = kLegendGoOn;
      roadName = name;
      previous = g;
      ++row;
      // The finished run carries the distance and time walked so far, and the new road starts a
      // fresh run.
      AddRow(row, name, kind, walked * kmPerUnit, &junction, time * kmPerUnit);
      walked = length;
      time = roadTime;
    } else {
      walked += length;
      time += roadTime;
      previous = g;
    }
  }

  // When the route goes on over another map, this map's finish is not shown: the finish row has no
  // point and reads "Finish".
  const jGeoPoint* finishPoint = copy.endFlag ? nullptr : finish;
  const std::u16string finishText =
      finishPoint != nullptr ? PointLabel(*finishPoint, chart) : std::u16string(u"Finish");
  // With route totals, a tail row follows. When via points exist and the route ends on this map,
  // the last run and the first via point come before it. Without totals, the last run ends at the
  // finish.
  if (copy.lengthM > 0 || copy.timeS > 0) {
    if (copy.routePointCount > 0 && !copy.endFlag) {
      AddRow(row + 1, roadName, kLegendGoOn, walked * kmPerUnit, finish, time * kmPerUnit);
      AddRow(row + 2, PointLabel(copy.firstRoutePoint, chart), kLegendRoutePoint, -1.0,
             &copy.firstRoutePoint, -1.0);
      row += 2;
    }
    // Example: 5400 seconds and 12300 m give a tail row reading 1:30' with 12.3 km and 1.5 hours.
    AddRow(row + 1, LegendTimeText(copy.timeS), kLegendTail, copy.lengthM * 0.001,
           copy.endPoint ? &*copy.endPoint : nullptr, copy.timeS / 3600.0);
  } else {
    AddRow(row + 1, roadName, kLegendGoOn, walked * kmPerUnit, finish, time * kmPerUnit);
  }
  AddRow(row + 2, finishText, kLegendFinish, -1.0, finishPoint, -1.0);
  return 1;
}

}  // namespace screens
