// The route's end points and intermediate (via) points, and stepping through them. While a
// route line is active, adding, deleting, clearing and the hit test work on its points instead.
// Every change happens under LockRoute: the GPS processing thread drops a reached via point
// and reads the ends while re-routing. The via-point array is replaced whole, never edited in
// place.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <vector>

#include "engine/core/geometry/PointScale.h"
#include "engine/core/jAlloc.h"
#include "engine/core/jContextLock.h"
#include "engine/core/jMapTable.h"
#include "engine/draw/jDrawContext.h"
#include "engine/draw/route/jRouteLineEdit.h"
#include "engine/draw/route/jRouteServices.h"
#include "engine/map/chart/jChart.h"
#include "engine/route/graph/jGraphEdits.h"
#include "engine/route/graph/jRouteGeometry.h"

namespace route_points {

constexpr char kAllocName[] = "jDrawContext";
constexpr int32_t kMaxViaPoints = std::numeric_limits<int32_t>::max() / sizeof(jGeoPoint) - 1;
// The hit test looks this many point sizes below the tap for its screen radius.
constexpr double kHitRadiusPoints = 20.0;
constexpr double kExactHitLimit = 10.0;

jGeoPoint* AllocPoints(int32_t count) {
  return static_cast<jGeoPoint*>(
      jAlloc(static_cast<uint32_t>(count) * sizeof(jGeoPoint), kAllocName, __LINE__));
}

double NormalisedHeading(double headingDeg) {
  return headingDeg > 180.0 ? headingDeg - 360.0 : headingDeg;
}

// Squared flat-earth distance in radians, longitudes scaled at the latitude of `at`.
double SquaredDistance(const jGeoPoint& at, const jGeoPoint& other) {
  const double dLat = other.latitude - at.latitude;
  const double dLon = (other.longitude - at.longitude) * std::cos(at.latitude);
  return dLat * dLat + dLon * dLon;
}

bool IsSet(const jGeoPoint& point) { return point.latitude < kUnsetLatitude; }

// The fit takes at most this many via points, and leaves this margin around the route.
constexpr int32_t kMaxFitViaPoints = 128;
constexpr double kFitMargin = 1.1;

struct GeoBox {
  double minLat = HUGE_VAL, minLon = HUGE_VAL, maxLat = -HUGE_VAL, maxLon = -HUGE_VAL;
  void Add(const jGeoPoint& p) {
    minLat = std::min(minLat, p.latitude);
    maxLat = std::max(maxLat, p.latitude);
    minLon = std::min(minLon, p.longitude);
    maxLon = std::max(maxLon, p.longitude);
  }
};

int Zoom(jDrawContext& context, const GeoBox& box, double margin) {
  return context.ZoomToRect(box.minLat, box.minLon, box.maxLat, box.maxLon, margin) ? 1 : 0;
}

}  // namespace route_points

// Also zeroes both maneuver distances, unlike SetStartPoint, which only moves the start and keeps
// the heading rule.
void jDrawContext::SetStart(const jGeoPoint& point, double headingDeg) {
  jContextLock lock(*this, &jContext::LockRoute);
  routeStart = point;
  startHeadingDeg = route_points::NormalisedHeading(headingDeg);
  maneuverDistanceM = 0;
  previousManeuverDistanceM = 0;
}

// Moves the start without touching the maneuver distances or the reroute request, so guidance
// already under way carries on.
void jDrawContext::SetStartPoint(const jGeoPoint& point, double headingDeg) {
  jContextLock lock(*this, &jContext::LockRoute);
  routeStart = point;
  startHeadingDeg = route_points::NormalisedHeading(headingDeg);
}

// Only the write of routeFinish happens under LockRoute; the timestamps, maneuver distances and
// the kReplan request are reset after the lock is released. The result is always 1.
int jDrawContext::SetFinish(const jGeoPoint& point) {
  {
    jContextLock lock(*this, &jContext::LockRoute);
    routeFinish = point;
  }
  routePlannedMs = 0;
  maneuverDistanceM = 0;
  previousManeuverDistanceM = 0;
  lastRerouteMs = 0;
  rerouteRequest = jRerouteRequest::kReplan;
  return 1;
}

// Moves the finish only: no replan is requested and the maneuver distances stay.
void jDrawContext::SetFinishPoint(const jGeoPoint& point) {
  jContextLock lock(*this, &jContext::LockRoute);
  routeFinish = point;
}

// In route-line mode a first call with no segment selected only selects the segment nearest the
// point and returns 1. A call made while a segment is selected inserts the point into that
// segment. Outside route-line mode the point is appended to the via points.
int jDrawContext::AddRoutePoint(const jGeoPoint& point) {
  if (routeLineActive != 0) {
    int32_t selected;
    {
      jContextLock lock(*this, &jContext::LockRoute);
      if (!lock.Held()) return 0;
      selected = routeLine.selectedSegment;
      // selectedSegment is read under the lock, but the lock scope closes before InsertRoutePoint
      // runs.
      if (selected < 0) {
        if (!routeLine.NearestSegment(point)) return 0;
        MarkMapDirty();
        return 1;
      }
    }
    // Segment k joins line points k and k + 1, so the new point goes between them at index k + 1.
    return InsertRoutePoint(*this, selected + 1, point);
  }

  jContextLock lock(*this, &jContext::LockRoute);
  if (!lock.Held()) return 0;
  // viaPointCount only counts when viaPoints is non-null; a null array is treated as zero points.
  const int32_t count = viaPoints != nullptr ? viaPointCount : 0;
  if (count >= route_points::kMaxViaPoints) return 0;
  // A new block of count + 1 points is filled and swapped in before the old one is freed. On
  // allocation failure the old array stays as it was and 0 is returned.
  jGeoPoint* block = route_points::AllocPoints(count + 1);
  if (block == nullptr) return 0;
  if (count > 0) std::memcpy(block, viaPoints, static_cast<size_t>(count) * sizeof(jGeoPoint));
  block[count] = point;
  jFree(viaPoints, route_points::kAllocName, __LINE__);
  viaPoints = block;
  viaPointCount = count + 1;
  // A changed via list makes the maneuver distances stale and asks for a replan.
  maneuverDistanceM = 0;
  previousManeuverDistanceM = 0;
  rerouteRequest = jRerouteRequest::kReplan;
  MarkMapDirty();
  return 1;
}

// Returns 1 when a point was removed and 0 for a bad index, a failed lock or a failed allocation.
int jDrawContext::DeleteRoutePoint(int32_t index) {
  jContextLock lock(*this, &jContext::LockRoute);
  if (!lock.Held()) return 0;
  if (routeLineActive != 0) {
    jRouteLine& line = routeLine;
    // A negative index in route-line mode means the current maneuver point.
    if (index < 0) index = line.maneuverPoint;
    if (index < 0 || !line.HasPoints() || index >= line.pointCount) return 0;
    const int32_t remaining = line.pointCount - 1;
    // Removing the only point leaves an empty line rather than a one-point block.
    if (remaining == 0) {
      line.Reset();
    } else {
      // A line keeps at least two points: one point left stands as two equal ones.
      const int32_t kept = remaining < 2 ? 2 : remaining;
      jGeoPoint* block = route_points::AllocPoints(kept);
      if (block == nullptr) return 0;
      // Worked case: a 2-point line loses index 0. remaining is 1 and kept is 2. The first copy
      // moves 0 points, the second moves old point 1 to block[0], and block[1] then repeats it.
      std::memcpy(block, line.points, static_cast<size_t>(index) * sizeof(jGeoPoint));
      std::memcpy(block + index, line.points + index + 1,
                  static_cast<size_t>(remaining - index) * sizeof(jGeoPoint));
      if (remaining < 2) block[1] = block[0];
      jFree(line.points, route_points::kAllocName, __LINE__);
      line.points = block;
      line.pointCount = kept;
      // The selection is always dropped; the indices below are cleared only when they now run past
      // the shorter line. Example: 5 points shrink to kept 4. maneuverPoint 4 becomes -1, and
      // lastMatchedSegment 3 (>= 3) becomes -1.
      line.selectedSegment = -1;
      if (line.maneuverPoint >= kept) line.maneuverPoint = -1;
      if (line.lastMatchedSegment >= kept - 1) line.lastMatchedSegment = -1;
      if (GetFixState() != 0) line.RestartPrompts();
    }
    MarkMapDirty();
    return 1;
  }

  const int32_t count = viaPoints != nullptr ? viaPointCount : 0;
  if (index < 0 || index >= count) return 0;
  maneuverDistanceM = 0;
  previousManeuverDistanceM = 0;
  // The last via point is freed outright, so the array goes back to null instead of a zero-length
  // block.
  if (count == 1) {
    jFree(viaPoints, route_points::kAllocName, __LINE__);
    viaPoints = nullptr;
    viaPointCount = 0;
  } else {
    jGeoPoint* block = route_points::AllocPoints(count - 1);
    if (block == nullptr) return 0;
    std::memcpy(block, viaPoints, static_cast<size_t>(index) * sizeof(jGeoPoint));
    std::memcpy(block + index, viaPoints + index + 1,
                static_cast<size_t>(count - 1 - index) * sizeof(jGeoPoint));
    jFree(viaPoints, route_points::kAllocName, __LINE__);
    viaPoints = block;
    viaPointCount = count - 1;
  }
  rerouteRequest = jRerouteRequest::kReplan;
  MarkMapDirty();
  return 1;
}

// In route-line mode only the line is reset and the via points stay. In via mode the via points
// are freed, but the start and finish stay, and no replan or redraw is requested.
void jDrawContext::ClearRoute() {
  jContextLock lock(*this, &jContext::LockRoute);
  if (routeLineActive != 0) {
    routeLine.Reset();
    return;
  }
  jFree(viaPoints, route_points::kAllocName, __LINE__);
  viaPoints = nullptr;
  viaPointCount = 0;
}

// Route-line mode resets the line and its name. Otherwise the start and finish are unset, the via
// points are freed when withPoints is non-zero, and every map's router is cleared. In both modes,
// current-chart-only drawing is switched to the requested state.
void jDrawContext::ClearRouteLine(int withPoints) {
  if (routeLineActive != 0) {
    {
      jContextLock lock(*this, &jContext::LockRoute);
      routeLine.Reset();
      routeLine.name[0] = 0;
    }
    if (drawingMode == kDrawCurrentChartOnly) drawingMode = kDrawCurrentChartRequested;
    MarkMapDirty();
    return;
  }
  {
    jContextLock lock(*this, &jContext::LockRoute);
    // Setting only the latitude is enough, since IsSet looks at the latitude alone.
    routeStart.latitude = kUnsetLatitude;
  }
  const jGeoPoint unset{kUnsetLatitude, kUnsetLatitude};
  if (withPoints != 0) {
    SetFinish(unset);  // the shell's override clears its own copy too
    // SetFinish takes LockRoute itself, so it runs before this scope's lock is taken.
    jContextLock lock(*this, &jContext::LockRoute);
    jFree(viaPoints, route_points::kAllocName, __LINE__);
    viaPoints = nullptr;
    viaPointCount = 0;
  } else {
    // The qualified call runs this class's SetFinish only, never an override.
    jDrawContext::SetFinish(unset);
  }
  bool hadRoute = false;
  {
    jContextLock lock(*this, &jContext::LockRoute);
    const jMapTable& table = MapTable();
    // Every map set's router is cleared, whether or not it had a route; hadRoute only decides the
    // redraw.
    for (int32_t i = 0; i < table.count; ++i) {
      jChartSetBase* mapSet = table.Entry(i)->MapSet();
      if (mapSet == nullptr) continue;
      if (mapSet->router.HasRoute()) hadRoute = true;
      mapSet->router.Clear();
    }
  }
  if (hadRoute) MarkMapDirty();
  if (drawingMode == kDrawCurrentChartOnly) {
    drawingMode = kDrawCurrentChartRequested;
    MarkMapDirty();
  }
}

// Returns the index of the nearest candidate within the limit, or -1. In non-exact mode the limit
// is the squared distance to the spot lying kHitRadiusPoints point sizes below the point on
// screen. Example: PointScaleMm 2.0 gives dy = 40 pixels. The start and finish are never
// candidates, only the via points or the route-line points.
int32_t jDrawContext::FindRoutePoint(const jGeoPoint& point, int exact) {
  double limit = route_points::kExactHitLimit;
  if (exact == 0) {
    jPoint pixel{};
    if (!GeoToScreen(point.latitude, point.longitude, pixel)) return -1;
    jGeoPoint below;
    const double dy = std::round(route_points::kHitRadiusPoints * PointScaleMm(*this));
    if (!ScreenToGeo(pixel.x, pixel.y + dy, below.latitude, below.longitude)) return -1;
    limit = route_points::SquaredDistance(point, below);
  }

  jContextLock lock(*this, &jContext::LockRoute);
  const jGeoPoint* candidates = viaPoints;
  int32_t count = viaPointCount;
  if (routeLineActive != 0) {
    candidates = routeLine.points;
    count = routeLine.pointCount;
  }
  if (candidates == nullptr || count <= 0) return -1;
  int32_t best = -1;
  // The comparison is strict, so on equal distances the earlier index wins.
  double bestDistance = 2.0 * kUnsetLatitude;
  for (int32_t i = 0; i < count; ++i) {
    const double d = route_points::SquaredDistance(point, candidates[i]);
    if (d < bestDistance) {
      bestDistance = d;
      best = i;
    }
  }
  return best >= 0 && bestDistance <= limit ? best : -1;
}

// routePointIndex -1 selects the start, viaPointCount selects the finish, and 0 to count - 1
// select via points. Any other value, or an unset target, returns 0 without moving the view.
int jDrawContext::ShowRoutePoint() {
  jGeoPoint target;
  {
    jContextLock lock(*this, &jContext::LockRoute);
    const int32_t count = viaPoints != nullptr ? viaPointCount : 0;
    const int32_t index = routePointIndex;
    if (index == -1) {
      target = routeStart;
    } else if (index == count) {
      target = routeFinish;
    } else if (index >= 0 && index < count) {
      target = viaPoints[index];
    } else {
      return 0;
    }
  }
  if (!route_points::IsSet(target)) return 0;
  return CenterOnMapPoint(target.latitude, target.longitude) ? 1 : 0;
}

// The index stops at count, the finish; the count is read here without LockRoute.
int jDrawContext::NextRoutePoint() {
  const int32_t count = viaPoints != nullptr ? viaPointCount : 0;
  if (routePointIndex < count) ++routePointIndex;
  return ShowRoutePoint();
}

// The index stops at -1, the start.
int jDrawContext::PrevRoutePoint() {
  if (routePointIndex > -1) --routePointIndex;
  return ShowRoutePoint();
}

// Gives 1 only when the name matches the current or the next street. It gives 0 for a null name or
// whenever GetFixState() is non-zero. Both sides are compared as null-terminated UTF-16 strings.
int jDrawContext::IsGuidanceStreet(const char16_t* name) {
  if (name == nullptr || GetFixState() != 0) return 0;
  jContextLock lock(*this, &jContext::LockRoute);
  const std::u16string_view wanted(name);
  return wanted == std::u16string_view(currentStreet) || wanted == std::u16string_view(nextStreet)
             ? 1
             : 0;
}

// The route becomes the turn from the first road into the second at their shared end (a
// negative reference travels a road from its first point). 1 when the roads meet there.
int jDrawContext::LinkRouteEdges(int32_t firstEdge, int32_t secondEdge) {
  jContextLock lock(*this, &jContext::LockRoute);
  if (!lock.Held()) return 0;
  jRouter* router = RouterOf(CurrentChartSet());
  if (router == nullptr || !router->HasGraph() || router->chart == nullptr) return 0;
  const uint32_t n = router->roadCount;
  // Maps a signed edge to the road argument of FindCommonNode: the road is |edge| masked, and a
  // positive edge also carries kRoadPreferReverse.
  auto argument = [](int32_t edge) {
    const uint32_t road = static_cast<uint32_t>(std::abs(edge)) & kRoadIndexMask;
    return edge > 0 ? road | kRoadPreferReverse : road;
  };
  uint32_t from = 0, to = 0;
  // Edge 0 is refused, since its sign cannot carry a direction. Both returned directions must be
  // below 2n to name a road.
  if (firstEdge == 0 || secondEdge == 0 ||
      FindCommonNode(*router->chart, argument(firstEdge), argument(secondEdge), from, to) != 1 ||
      from >= 2 * n || to >= 2 * n) {
    return 0;
  }
  auto* path =
      static_cast<int32_t*>(jAlloc(2 * sizeof(int32_t), route_points::kAllocName, __LINE__));
  if (path == nullptr) return 0;
  // Directions below n give negative references, the others give road direction - n. Example with
  // n = 100: direction 7 gives -7, and 107 gives 7.
  auto reference = [n](uint32_t direction) {
    return direction < n ? -static_cast<int32_t>(direction) : static_cast<int32_t>(direction - n);
  };
  router->Clear();
  path[0] = reference(to);    // the finish end first
  path[1] = reference(from);
  router->path = path;
  router->pathCount = 2;
  // Example with n = 100: from = 107 gives startRoad 7 and startOffset RoadLength(7). to = 7 gives
  // finishRoad 7 and finishOffset RoadLength(7).
  const uint32_t fromRoad = from < n ? from : from - n;
  const uint32_t toRoad = to < n ? to : to - n;
  router->startRoad = static_cast<int32_t>(fromRoad);
  router->finishRoad = static_cast<int32_t>(toRoad);
  router->startOffset = from < n ? 0 : static_cast<int32_t>(router->RoadLength(fromRoad));
  router->finishOffset = to < n ? static_cast<int32_t>(router->RoadLength(toRoad)) : 0;
  MarkMapDirty();
  return 1;
}

// The result lists the geometry polyline in reverse, then the router's multi-map points in
// reverse. Points whose inverse projection fails are skipped. The geometry is built outside
// LockRoute. If the lock is not held, or fewer than two points remain, the list is emptied and the
// result is false.
bool PlannedRoutePoints(jDrawContext& context, std::vector<jGeoPoint>& points) {
  points.clear();
  jRouter* router = jContext::RouterOf(context.CurrentChartSet());
  if (router == nullptr || router->pathCount < 2 || router->chart == nullptr ||
      router->chart->Projection() == nullptr) {
    return false;
  }
  jRouteGeometry geometry(*router, &context);
  int32_t geometryCount = 0;
  jPoint* polyline = geometry.Build(geometryCount);
  // A failed build counts as zero geometry points, so the multi-map points alone may still fill
  // the list.
  if (polyline == nullptr) geometryCount = 0;
  jContextLock lock(context, &jContext::LockRoute);
  const int32_t extra = router->multiMapPoints != nullptr ? router->multiMapPointCount : 0;
  if (lock.Held()) {
    points.reserve(static_cast<size_t>(geometryCount) + static_cast<size_t>(extra));
    for (int32_t i = geometryCount - 1; i >= 0; --i) {
      jGeoPoint p;
      const jPointD chartPoint{static_cast<double>(polyline[i].x),
                               static_cast<double>(polyline[i].y)};
      if (router->chart->Projection()->Inverse(chartPoint, p.latitude, p.longitude)) {
        points.push_back(p);
      }
    }
    for (int32_t i = extra - 1; i >= 0; --i) {
      points.push_back({router->multiMapPoints[i].x * kRadiansPerTenth,
                        router->multiMapPoints[i].y * kRadiansPerTenth});
    }
  }
  jFree(polyline, route_points::kAllocName, __LINE__);
  if (points.size() < 2) points.clear();
  return !points.empty();
}

// Copies the planned route (its polyline, then the points beyond the current map) into the
// route line, finish last.
int jDrawContext::RebuildRouteLine() {
  std::vector<jGeoPoint> planned;
  // The kMaxViaPoints cap keeps the byte count in AllocPoints within range.
  if (!PlannedRoutePoints(*this, planned) || planned.size() >= size_t{route_points::kMaxViaPoints})
    return 0;
  jContextLock lock(*this, &jContext::LockRoute);
  // The block is allocated before the lock is checked, so that either failure frees it on the same
  // path.
  jGeoPoint* points = route_points::AllocPoints(static_cast<int32_t>(planned.size()));
  if (points == nullptr || !lock.Held()) {
    jFree(points, route_points::kAllocName, __LINE__);
    return 0;
  }
  std::copy(planned.begin(), planned.end(), points);
  // The old line is reset only once the new block exists, so a failure leaves the old line in
  // place.
  routeLine.Reset();
  routeLine.points = points;
  routeLine.pointCount = static_cast<int32_t>(planned.size());
  routeLine.RestartPrompts();
  return 1;
}

// Gathers the route-line points, or else the start, up to 128 via points and the finish. No point
// returns 0, and a single point just centres the view. Outside route-line mode the box is widened
// by the planned route's geometry and its multi-map points. If the geometry cannot be built, the
// box is zoomed with margin 1.0.
int jDrawContext::FitViewToRoute() {
  std::vector<jGeoPoint> points;
  {
    jContextLock lock(*this, &jContext::LockRoute);
    if (routeLineActive != 0) {
      if (routeLine.HasPoints()) points.assign(routeLine.points, routeLine.points + routeLine.pointCount);
    } else {
      if (route_points::IsSet(routeStart)) points.push_back(routeStart);
      const int32_t count =
          viaPoints != nullptr ? std::min(viaPointCount, route_points::kMaxFitViaPoints) : 0;
      points.insert(points.end(), viaPoints, viaPoints + count);
      if (route_points::IsSet(routeFinish)) points.push_back(routeFinish);
    }
  }
  if (points.empty()) return 0;
  if (points.size() == 1) {
    return CenterOnMapPoint(points[0].latitude, points[0].longitude) ? 1 : 0;
  }
  route_points::GeoBox box;
  for (const jGeoPoint& p : points) box.Add(p);
  if (routeLineActive != 0) return route_points::Zoom(*this, box, route_points::kFitMargin);

  jRouter* router = RouterOf(CurrentChartSet());
  if (router == nullptr || !router->HasGraph() || router->chart == nullptr ||
      router->chart->Projection() == nullptr) {
    return route_points::Zoom(*this, box, route_points::kFitMargin);
  }
  jRouteGeometry geometry(*router, this);
  int32_t count = 0;
  jPoint* polyline = geometry.Build(count);
  if (polyline == nullptr) return route_points::Zoom(*this, box, 1.0);
  const jMercatorProjection& projection = *router->chart->Projection();
  jPointD low{polyline[0].x * 1.0, polyline[0].y * 1.0}, high = low;
  auto extend = [&](jPointD p) {
    low = {std::min(low.x, p.x), std::min(low.y, p.y)};
    high = {std::max(high.x, p.x), std::max(high.y, p.y)};
  };
  for (int32_t i = 1; i < count; ++i) extend({polyline[i].x * 1.0, polyline[i].y * 1.0});
  // The polyline is freed before LockRoute is taken for the multi-map points.
  jFree(polyline, route_points::kAllocName, __LINE__);
  {
    jContextLock lock(*this, &jContext::LockRoute);
    if (lock.Held() && router->multiMapPoints != nullptr) {
      for (int32_t i = 0; i < router->multiMapPointCount; ++i) {
        jPointD p;
        if (projection.Forward(router->multiMapPoints[i].x * kRadiansPerTenth,
                               router->multiMapPoints[i].y * kRadiansPerTenth, p)) {
          extend(p);
        }
      }
    }
  }
  // A Mercator projection maps x to longitude and y to latitude separately. Two opposite corners
  // of the chart-space box therefore bound the route, and box.Add orders them whatever the axis
  // directions.
  jGeoPoint corner;
  if (projection.Inverse(low, corner.latitude, corner.longitude)) box.Add(corner);
  if (projection.Inverse(high, corner.latitude, corner.longitude)) box.Add(corner);
  return route_points::Zoom(*this, box, route_points::kFitMargin);
}
