/*
 * Builds the route polyline from the router's path, which lists roads finish first with a negative
 * entry for a road driven against its point order. Build cuts the finish road at finishOffset and
 * the start road at startOffset, copies the roads between them whole, and turns the parts so each
 * meets the next. It then copies everything without consecutive repeats and sums the length.
 * ExtractPartialEdge does the cutting by distance along a polyline, and CutEdge chooses which end
 * of a road to keep by the junction it shares with its neighbour on the path.
 */
#include "engine/route/graph/jRouteGeometry.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <optional>

#include "engine/core/jAlloc.h"
#include "engine/core/jContextLock.h"
#include "engine/core/jRouterTypes.h"
#include "engine/map/chart/jChart.h"

namespace {

constexpr char kAllocName[] = "jRouteGeometry";

bool Same(jPoint a, jPoint b) { return a.x == b.x && a.y == b.y; }

double SegmentLength(jPoint a, jPoint b) {
  return std::hypot(static_cast<double>(b.x) - a.x, static_cast<double>(b.y) - a.y);
}

// Rounds each coordinate to the nearest integer, so t = 0.5 between (0,0) and (3,0) gives (2,0).
jPoint Lerp(jPoint a, jPoint b, double t) {
  return {static_cast<int32_t>(std::lround(a.x + (static_cast<double>(b.x) - a.x) * t)),
          static_cast<int32_t>(std::lround(a.y + (static_cast<double>(b.y) - a.y) * t))};
}

// Appends to out unless equal to the point before.
void Push(jPoint* out, int32_t& n, jPoint p) {
  if (n == 0 || !Same(out[n - 1], p)) out[n++] = p;
}

// A view into Build's scratch block; Reverse turns those points round in place.
struct Part {
  jPoint* points;
  int32_t count;
  jPoint First() const { return points[0]; }
  jPoint Last() const { return points[count - 1]; }
  void Reverse() { std::reverse(points, points + count); }
};

}  // namespace

// Walks the segments adding up their lengths and starts at the first segment whose end reaches
// from. Example: (0,0),(10,0),(10,10) with from 5 and to 15 gives (5,0),(10,0),(10,5). A single
// point is returned whatever the distances, and a zero-length segment contributes no distance.
int32_t jRouteGeometry::ExtractPartialEdge(const jPoint* points, int32_t count, double from,
                                           double to, jPoint* out) {
  if (points == nullptr || count <= 0) return 0;
  int32_t n = 0;
  if (count == 1) {
    out[n++] = points[0];
    return n;
  }
  double walked = 0.0;
  bool started = false;
  for (int32_t i = 0; i + 1 < count; ++i) {
    const jPoint a = points[i];
    const jPoint b = points[i + 1];
    const double length = SegmentLength(a, b);
    const double end = walked + length;
    if (!started && from <= end) {
      const double t = length > 0.0 ? std::clamp((from - walked) / length, 0.0, 1.0) : 0.0;
      Push(out, n, Lerp(a, b, t));
      started = true;
    }
    if (started) {
      if (to <= end) {
        const double t = length > 0.0 ? std::clamp((to - walked) / length, 0.0, 1.0) : 1.0;
        Push(out, n, Lerp(a, b, t));
        return n;
      }
      Push(out, n, b);
    }
    walked = end;
  }
  // from lies beyond the polyline's length: only its last point is given.
  if (!started) Push(out, n, points[count - 1]);
  return n;
}

// out needs room for the road's point count; 0 without a chart or road object.
int32_t jRouteGeometry::RoadPoints(uint32_t road, jPoint* out) const {
  const jChart* chart = m_router.chart;
  if (chart == nullptr) return 0;
  const jObjectRecord* object = chart->Object(road);
  if (object == nullptr) return 0;
  const uint32_t count = object->PointCount();
  for (uint32_t i = 0; i < count; ++i) out[i] = object->PointAt(i, *chart);
  return static_cast<int32_t>(count);
}

int32_t jRouteGeometry::CutEdge(int32_t signedRoad, int32_t offset, jPoint junction,
                                jPoint* out) const {
  const uint32_t road = static_cast<uint32_t>(std::abs(signedRoad));
  const jChart* chart = m_router.chart;
  if (chart == nullptr) return 0;
  const jObjectRecord* object = chart->Object(road);
  if (object == nullptr || object->PointCount() == 0) return 0;
  const int32_t count = static_cast<int32_t>(object->PointCount());
  // The road's points are copied to a temporary block because ExtractPartialEdge reads them while
  // writing out.
  jPoint* points = static_cast<jPoint*>(
      jAlloc(static_cast<uint32_t>(count) * sizeof(jPoint), kAllocName, __LINE__));
  if (points == nullptr) return 0;
  RoadPoints(road, points);
  const bool firstTouches = Same(points[0], junction);
  const bool lastTouches = Same(points[count - 1], junction);
  int32_t n = 0;
  // A road whose two ends both touch the junction is cut from its first point only when driven
  // forward. Example: offset 40 on a road whose last point is the junction keeps 40 to the end.
  if (firstTouches && (!lastTouches || signedRoad >= 0)) {
    n = ExtractPartialEdge(points, count, 0.0, offset, out);
  } else if (lastTouches) {
    n = ExtractPartialEdge(points, count, offset, kToPolylineEnd, out);
  }
  jFree(points, kAllocName, __LINE__);
  return n;
}

jPoint* jRouteGeometry::Build(int32_t& count) {
  count = 0;
  // The lock is released when Build returns, so the whole build runs under LockRoute.
  std::optional<jContextLock> lock;
  if (m_context != nullptr) {
    lock.emplace(*m_context, &jContext::LockRoute);
    if (!lock->Held()) {
      count = kBuildLockRefused;
      return nullptr;
    }
  }
  const int32_t entries = m_router.pathCount;
  const int32_t* path = m_router.path;
  const jChart* chart = m_router.chart;
  if (entries < 2 || path == nullptr || chart == nullptr) {
    count = kBuildShortPath;
    return nullptr;
  }
  auto roadOf = [&](int32_t i) { return static_cast<uint32_t>(std::abs(path[i])); };
  auto pointCountOf = [&](uint32_t road) -> int32_t {
    const jObjectRecord* object = chart->Object(road);
    return object != nullptr ? static_cast<int32_t>(object->PointCount()) : 0;
  };
  // Each road adds its points plus two for the interpolated cut points, with a fixed 8 spare.
  int64_t room = 8;
  int32_t largest = 0;
  for (int32_t i = 0; i < entries; ++i) {
    const int32_t n = pointCountOf(roadOf(i));
    room += n + 2;
    largest = std::max(largest, n);
  }
  // Keeps the byte size within 32 bits before it is cast for jAlloc.
  if (room * static_cast<int64_t>(sizeof(jPoint)) > 0x7FFFFFFF) {
    count = kBuildNoMemory;
    return nullptr;
  }
  // The parts are assembled in a scratch block, then copied without repeats into the result.
  jPoint* scratch = static_cast<jPoint*>(
      jAlloc(static_cast<uint32_t>(room) * sizeof(jPoint), kAllocName, __LINE__));
  jPoint* roadBuffer = static_cast<jPoint*>(
      jAlloc(static_cast<uint32_t>(largest + 1) * sizeof(jPoint), kAllocName, __LINE__));
  jPoint* result = static_cast<jPoint*>(
      jAlloc(static_cast<uint32_t>(room) * sizeof(jPoint), kAllocName, __LINE__));
  if (scratch == nullptr || roadBuffer == nullptr || result == nullptr) {
    jFree(scratch, kAllocName, __LINE__);
    jFree(roadBuffer, kAllocName, __LINE__);
    jFree(result, kAllocName, __LINE__);
    count = kBuildNoMemory;
    return nullptr;
  }

  // The path runs finish first, so entry 0 is the finish road and the last entry the start road.
  const uint32_t finishRoad = roadOf(0);
  const uint32_t startRoad = roadOf(entries - 1);
  const int32_t finishOffset = m_router.finishOffset;
  const int32_t startOffset = m_router.startOffset;
  auto roadEnd = [&](uint32_t road, bool last) {
    const int32_t n = RoadPoints(road, roadBuffer);
    return n > 0 ? roadBuffer[last ? n - 1 : 0] : jPoint{};
  };
  auto between = [&](uint32_t road, jPoint* out) {
    const int32_t n = RoadPoints(road, roadBuffer);
    return ExtractPartialEdge(roadBuffer, n, std::min(startOffset, finishOffset),
                              std::max(startOffset, finishOffset), out);
  };

  int32_t used = 0;
  Part first{scratch, 0};
  // When the next entry is the same road, the finish part lies between the two offsets.
  if (roadOf(1) == finishRoad) {
    first.count = between(finishRoad, scratch);
  } else {
    // The junction is the end of path road 1 that meets the finish road: its last point when road
    // 1 is driven backward.
    first.count = CutEdge(path[0], finishOffset, roadEnd(roadOf(1), path[1] < 0), scratch);
  }
  used += first.count;
  Part middle{scratch + used, 0};
  // The roads between the two ends are copied whole, reversed when the path drives them against
  // their point order.
  for (int32_t i = 1; i + 1 < entries; ++i) {
    jPoint* at = scratch + used;
    const int32_t n = RoadPoints(roadOf(i), at);
    if (path[i] < 0) std::reverse(at, at + n);
    used += n;
    middle.count += n;
  }
  Part last{scratch + used, 0};
  // With start and finish on one road, the first part already holds the whole route.
  const bool oneRoad = entries == 2 && finishRoad == startRoad;
  if (!oneRoad) {
    if (roadOf(entries - 2) == startRoad) {
      last.count = between(startRoad, last.points);
    } else {
      last.count = CutEdge(path[entries - 1], startOffset,
                           roadEnd(roadOf(entries - 2), path[entries - 2] > 0), last.points);
    }
  }
  used += last.count;

  // Each part is turned so that the first ends where the middle begins and the last begins where
  // the middle ends.
  if (middle.count > 0) {
    if (first.count > 0 && Same(first.First(), middle.First())) first.Reverse();
    if (last.count > 0 && Same(last.Last(), middle.Last())) last.Reverse();
  } else if (oneRoad) {
    // between runs from the smaller offset up. Finish 300 and start 100 give a part that begins at
    // 100, so it is reversed to begin at the finish.
    if (first.count > 0 && startOffset < finishOffset) first.Reverse();
  } else if (first.count > 0 && last.count > 0 && !Same(first.Last(), last.First())) {
    if (Same(first.Last(), last.Last())) {
      last.Reverse();
    } else if (Same(first.First(), last.First())) {
      first.Reverse();
    } else if (Same(last.Last(), first.First())) {
      first.Reverse();
      last.Reverse();
    }
  }

  int32_t n = 0;
  // Repeats arise where one part ends on the point the next begins with.
  for (int32_t i = 0; i < used; ++i) Push(result, n, scratch[i]);
  jFree(scratch, kAllocName, __LINE__);
  jFree(roadBuffer, kAllocName, __LINE__);
  double length = 0.0;
  for (int32_t i = 0; i + 1 < n; ++i) length += SegmentLength(result[i], result[i + 1]);
  // Stored even for an empty route, where it is 0.
  m_router.routeLength = length;
  if (n == 0) {
    jFree(result, kAllocName, __LINE__);
    result = nullptr;
  }
  count = n;
  return result;
}
