#include "engine/draw/route/jComputedRoute.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "engine/graphics/graphics.h"
#include "engine/graphics/primitives.h"
#include "engine/core/geometry/PointScale.h"
#include "engine/core/geometry/jAffineTransform.h"
#include "engine/core/jAlloc.h"
#include "engine/core/jContextLock.h"
#include "engine/core/jHelpers.h"
#include "engine/core/jRouterTypes.h"
#include "engine/draw/painter/jCellPainter.h"
#include "engine/draw/painter/jDrawAttributes.h"
#include "engine/draw/jDrawContext.h"
#include "engine/draw/polylines/jOffsetPolyline.h"
#include "engine/draw/route/jRoutePolyline.h"
#include "engine/map/chart/jChart.h"
#include "engine/map/chart/jChartSet.h"
#include "engine/map/chart/jUpdatableChart.h"
#include "engine/route/graph/jRouteGeometry.h"

namespace {

// Points of a cut road kept on the stack; longer roads take an engine block.
constexpr int32_t kLocalCutPoints = 64;
// The point before the first, which no real point equals.
constexpr jPointD kSentinel{-32000.0, -32000.0};

constexpr ColorRef kArrowDay = 0x0000FF00;
constexpr ColorRef kArrowNight = 0x00008000;
constexpr ColorRef kArrowBorder = 0x00000000;

bool Outside(const jChartBounds& box, const jChartBounds& visible) {
  return box.max.x < visible.min.x || box.min.x > visible.max.x || box.max.y < visible.min.y ||
         box.min.y > visible.max.y;
}

bool Inside(const jPoint& p, const jChartBounds& visible) {
  return p.x >= visible.min.x && p.x <= visible.max.x && p.y >= visible.min.y &&
         p.y <= visible.max.y;
}

// The part of one path road to draw, in the road's own point order.
struct RoadCut {
  bool cut = false;
  double from = 0.0;
  double to = kToPolylineEnd;
};

// Copies a road's points (cut when asked) into a buffer it owns.
class RoadPoints {
 public:
  RoadPoints(const jChart& chart, uint32_t road, const RoadCut& cut) {
    const jObjectRecord* object = chart.Object(road);
    if (object == nullptr || object->PointCount() == 0) return;
    const int32_t count = static_cast<int32_t>(object->PointCount());
    const int64_t room = int64_t{count} * 2 + 2;  // the whole road, then its cut
    m_points = room <= kLocalCutPoints
                   ? m_local
                   : static_cast<jPoint*>(jAlloc(static_cast<uint32_t>(room * sizeof(jPoint)),
                                                 __FILE__, __LINE__));
    if (m_points == nullptr) return;
    for (int32_t i = 0; i < count; ++i) {
      m_points[i] = object->PointAt(static_cast<uint32_t>(i), chart);
    }
    if (!cut.cut) {
      m_count = count;
      return;
    }
    jPoint* out = m_points + count;
    m_count = jRouteGeometry::ExtractPartialEdge(m_points, count, cut.from, cut.to, out);
    std::copy(out, out + m_count, m_points);
  }
  ~RoadPoints() {
    if (m_points != nullptr && m_points != m_local) jFree(m_points, __FILE__, __LINE__);
  }
  RoadPoints(const RoadPoints&) = delete;
  RoadPoints& operator=(const RoadPoints&) = delete;

  bool Ok() const { return m_points != nullptr; }
  int32_t Count() const { return m_count; }
  const jPoint& operator[](int32_t i) const { return m_points[i]; }

 private:
  jPoint m_local[kLocalCutPoints];
  jPoint* m_points = nullptr;
  int32_t m_count = 0;
};

// The cut of path entry i (0 = the finish road) for a path of count entries.
RoadCut CutOf(const jRouter& router, int32_t i, int32_t count, bool oneRoad) {
  RoadCut cut;
  const bool forward = PathEntryForward(router.path[i]);
  if (oneRoad) {
    cut.cut = true;
    cut.from = std::min(router.startOffset, router.finishOffset);
    cut.to = std::max(router.startOffset, router.finishOffset);
  } else if (i == count - 1) {  // the start road: from the start on, the way of travel
    cut.cut = true;
    cut.from = forward ? router.startOffset : 0.0;
    cut.to = forward ? kToPolylineEnd : router.startOffset;
  } else if (i == 0) {  // the finish road: up to the finish
    cut.cut = true;
    cut.from = forward ? 0.0 : router.finishOffset;
    cut.to = forward ? router.finishOffset : kToPolylineEnd;
  }
  return cut;
}

}  // namespace

bool RoadHasHeight(const jRouter& router, const jChart& chart, uint32_t road, bool both) {
  if (router.roadFeature == nullptr || road >= router.roadCount) return false;
  const int32_t index = router.roadFeature[road];
  const jFeature* feature = index > 0 ? chart.Feature(static_cast<uint32_t>(index)) : nullptr;
  const jAttrList* list = feature != nullptr ? chart.AttrListOf(*feature) : nullptr;
  if (list == nullptr || list->Find(jAttrKey::kLowerHeight, chart) == nullptr) return false;
  return !both || list->Find(jAttrKey::kUpperHeight, chart) != nullptr;
}

jRouteEnds GatherComputedRoute(const jRouteWalk& walk, jPointD* work, const jRouteRunSink& sink) {
  jRouteEnds ends;
  const jRouter& router = *walk.router;
  const int32_t count = router.pathCount;
  if (count < 2 || router.path == nullptr || walk.transform == nullptr) return ends;
  // One road driven both ways: drawn once, between the two attachments.
  const bool oneRoad = count == 2 && router.path[0] == -router.path[1];
  // Finish first, as the route polyline runs: the route line points its arrows that way.
  const int32_t last = oneRoad ? 0 : count - 1;  // the start road

  jPointD* points = work + 1;  // work[0] is the sentinel
  work[0] = kSentinel;
  int32_t n = 0;
  auto flush = [&] {
    if (n > 0) sink(n, points);
    n = 0;
  };
  for (int32_t i = 0; i <= last; ++i) {
    const int32_t entry = router.path[i];
    const uint32_t road = PathEntryRoad(entry);
    const jObjectRecord* object = walk.chart->Object(road);
    if (object == nullptr ||
        (walk.hideRaised && RoadHasHeight(router, *walk.chart, road, false)) ||
        Outside(object->Bounds(*walk.chart), walk.visible)) {
      flush();
      continue;
    }
    RoadPoints road_points(*walk.chart, road, CutOf(router, i, count, oneRoad));
    if (!road_points.Ok()) continue;
    bool forward = PathEntryForward(entry);
    if (oneRoad) forward = router.startOffset <= router.finishOffset;
    // Against the travel: from the road's far end back to its near one.
    const int32_t m = road_points.Count();
    for (int32_t k = 0; k < m; ++k) {
      const jPoint& p = road_points[forward ? m - 1 - k : k];
      jPointD d;
      if (!walk.transform->Forward(p.x, p.y, d)) continue;
      const jPointD& before = n > 0 ? points[n - 1] : work[0];
      if (d.x != before.x || d.y != before.y) points[n++] = d;
    }
    if (n > 0 && i == 0) {
      ends.finish = points[0];
      ends.flags |= kRouteFinishDrawn;
    }
    if (n > 0 && i == last) {
      ends.start = points[n - 1];
      ends.flags |= kRouteStartDrawn;
    }
  }
  flush();
  return ends;
}

int ManeuverArrowOutline(double nodeX, double nodeY, double backX, double backY, double aheadX,
                         double aheadY, double w, jPointD* out) {
  const jPointD node{nodeX, nodeY};
  const jPointD b{nodeX + backX, nodeY + backY};
  const jPointD a{nodeX + aheadX, nodeY + aheadY};
  const jPointD left[3] = {b, node, a};
  const jPointD right[3] = {a, node, b};
  int n = OffsetPolyline(3, left, w, out);
  n += OffsetPolyline(3, right, w, out + n);
  if (n == 0) return 0;
  const jPointD shaft[2] = {b, node};
  jPointD side[2];
  if (OffsetPolyline(2, shaft, -2.0 * w, side) < 1) return 0;
  out[n++] = side[0];
  out[n++] = {nodeX + 2.0 * backX, nodeY + 2.0 * backY};
  if (OffsetPolyline(2, shaft, 2.0 * w, side) < 1) return 0;
  out[n++] = side[0];
  out[n] = out[0];
  return n + 1;
}

jManeuverArrowSize ManeuverArrowSize(double s, bool tilted) {
  return tilted ? jManeuverArrowSize{2.2 * s, 3.0 * s, 0.8 * s}
                : jManeuverArrowSize{11.0 * s, 15.0 * s, 4.0 * s};
}

namespace {

// Up to kManeuverWayPoints points of the route from path entry `entry` on, skipping the first
// `skip` points met: step -1 walks with the travel (entries towards 0, each road from its
// first point in the travel), step 1 against it (each road from its last point back).
int32_t WalkRoute(const jRouter& router, const jChart& chart, int32_t entry, int32_t step,
                  int32_t skip, jPoint* out) {
  int32_t n = 0;
  for (int32_t i = entry; i >= 0 && i < router.pathCount && n < kManeuverWayPoints; i += step) {
    const jObjectRecord* road = chart.Object(PathEntryRoad(router.path[i]));
    if (road == nullptr) break;
    const auto count = static_cast<int32_t>(road->PointCount());
    // Walking with the travel a road read forwards goes from its first point.
    const bool fromFirst = PathEntryForward(router.path[i]) == (step < 0);
    for (int32_t k = i == entry ? skip : 1; k < count && n < kManeuverWayPoints; ++k) {
      out[n++] = road->PointAt(static_cast<uint32_t>(fromFirst ? k : count - 1 - k), chart);
    }
  }
  return n;
}

}  // namespace

bool NextManeuverPoints(const jRouter& router, const jChart& chart, jManeuverPoints& out) {
  const int32_t index = router.currentStep - router.firstStep;
  if (index < 0 || index >= router.stepCount || index >= kMaxRouteSteps) return false;
  const int32_t p = router.steps[index].pathIndex;
  // The manoeuvre runs from path entry p into entry p - 1.
  if (p == 0 || p >= router.pathCount || router.path == nullptr) return false;
  const int32_t after = router.path[p - 1];
  const int32_t before = router.path[p];
  const jObjectRecord* afterRoad = chart.Object(PathEntryRoad(after));
  const jObjectRecord* beforeRoad = chart.Object(PathEntryRoad(before));
  if (afterRoad == nullptr || beforeRoad == nullptr || afterRoad->PointCount() < 2 ||
      beforeRoad->PointCount() < 2) {
    return false;
  }
  const uint32_t na = afterRoad->PointCount();
  const uint32_t nb = beforeRoad->PointCount();
  const bool afterForward = PathEntryForward(after);
  const bool beforeForward = PathEntryForward(before);
  out.node = afterRoad->PointAt(afterForward ? 0 : na - 1, chart);
  out.head = afterRoad->PointAt(afterForward ? 1 : na - 2, chart);
  out.tail = beforeRoad->PointAt(beforeForward ? nb - 2 : 1, chart);
  out.roadAfter = static_cast<int32_t>(PathEntryRoad(after));
  out.roadBefore = static_cast<int32_t>(PathEntryRoad(before));
  // On along the route from head (path entries p - 1 down to 0), and back from tail (p up to
  // the start end), each road in its direction of travel.
  out.headWayCount = WalkRoute(router, chart, p - 1, -1, 2, out.headWay);
  out.tailWayCount = WalkRoute(router, chart, p, 1, 2, out.tailWay);
  return true;
}

int ManeuverArrowForRoute(const jManeuverPoints& points, const jAffineTransform& transform,
                          const jRouteEnds& ends, const jManeuverArrowSize& size, jPointD* out) {
  jPointD node;
  jPointD ahead;  // the shaft's end, on the road before
  jPointD back;   // where the head points, on the road after
  if (!transform.Forward(points.node.x, points.node.y, node) ||
      !transform.Forward(points.tail.x, points.tail.y, ahead) ||
      !transform.Forward(points.head.x, points.head.y, back)) {
    return 0;
  }
  // The first point far enough from the node, of first and then the way's.
  const auto reach = [&](jPointD& at, const jPoint* way, int32_t count, double length) {
    for (int32_t i = 0; i < count && !(std::hypot(at.x - node.x, at.y - node.y) >= length); ++i) {
      jPointD next;
      if (!transform.Forward(way[i].x, way[i].y, next)) return;
      at = next;
    }
  };
  reach(back, points.headWay, std::min(points.headWayCount, kManeuverWayPoints), size.back);
  reach(ahead, points.tailWay, std::min(points.tailWayCount, kManeuverWayPoints), size.ahead / 2.0);
  const double w = size.halfWidth;
  auto near = [&](const jPointD& end) {
    return std::fabs(node.x - end.x) <= w && std::fabs(node.y - end.y) <= w;
  };
  if (((ends.flags & kRouteFinishDrawn) != 0 && near(ends.finish)) ||
      ((ends.flags & kRouteStartDrawn) != 0 && near(ends.start))) {
    return 0;
  }
  double bx = back.x - node.x;
  double by = back.y - node.y;
  const double backLength = std::hypot(bx, by);
  if (!(backLength >= size.back)) return 0;
  bx *= size.back / backLength;
  by *= size.back / backLength;
  double ax = ahead.x - node.x;
  double ay = ahead.y - node.y;
  const double aheadLength = std::hypot(ax, ay);
  if (!(aheadLength >= size.ahead / 2.0)) return 0;
  ax *= size.ahead / aheadLength;
  ay *= size.ahead / aheadLength;
  return ManeuverArrowOutline(node.x, node.y, bx, by, ax, ay, w, out);
}

// The visible box of the widened rectangle in chart units; with the 3D library's scene over a
// north-up projection, taken with the scene's rotation the map is drawn at.
bool VisibleBox(jDrawContext& context, const jAffineTransform& transform, const jBox& rect,
                jChartBounds& box) {
  const bool turn = context.scene3DView != 0 && context.RotationKeptFor3D();
  const jBox view = context.GetViewRect();
  const int32_t cx = (view.left + view.right + 1) / 2;
  const int32_t cy = view.bottom + 1;
  if (turn) context.jContext::SetRotation(cx, cy, context.sceneRotation);
  jPointD min;
  jPointD max;
  const bool ok = transform.InverseBox(rect.left, rect.top, rect.right, rect.bottom, min, max);
  if (turn) context.jContext::SetRotation(cx, cy, 0.0);
  if (!ok) return false;
  box.min = {RoundToInt(min.x), RoundToInt(min.y)};
  box.max = {RoundToInt(max.x), RoundToInt(max.y)};
  return true;
}

namespace {

void FillArrow(GraphicsCanvas* canvas, int n, const jPointD* outline, ColorRef fill) {
  CanvasBeginPath(canvas);
  CanvasPathPointF(canvas, outline[0].x, outline[0].y, kPathKindMove);
  for (int i = 1; i < n; ++i) CanvasPathPointF(canvas, outline[i].x, outline[i].y, kPathKindLine);
  FillPath(canvas, fill, 0);
  for (int i = 0; i + 1 < n; ++i) {
    CanvasDrawLineRoundF(canvas, outline[i].x, outline[i].y, outline[i + 1].x, outline[i + 1].y,
                         1.0, kArrowBorder);
  }
}

}  // namespace

bool DrawManeuverArrow(jDrawContext& context, GraphicsCanvas* canvas, const jRouter& router,
                       const jChart& chart, const jAffineTransform& transform,
                       const jChartBounds& visible, const jBox& rect, const jRouteEnds& ends) {
  const bool tilted = context.CameraOn();
  jManeuverPoints points;
  if (canvas == nullptr || !NextManeuverPoints(router, chart, points)) return false;
  if (tilted && RoadHasHeight(router, chart, static_cast<uint32_t>(points.roadAfter), true) &&
      RoadHasHeight(router, chart, static_cast<uint32_t>(points.roadBefore), true)) {
    return false;
  }
  if (!Inside(points.node, visible)) return false;
  jPointD outline[kManeuverArrowOutlineRoom];
  const int n = ManeuverArrowForRoute(points, transform, ends,
                                      ManeuverArrowSize(PointScaleMm(context), tilted), outline);
  if (n < 3) return false;
  if (tilted) {
    // All or nothing: an arrow cut at the view's edge or behind the eye would point wrongly.
    for (int i = 0; i < n; ++i) {
      jPointD p;
      if (context.MapToScreen3D(outline[i].x, outline[i].y, p.x, p.y) == 0 || p.x < rect.left ||
          p.y < rect.top || p.x > rect.right || p.y > rect.bottom) {
        return false;
      }
      outline[i] = p;
    }
  }
  FillArrow(canvas, n, outline, context.IsNight() ? kArrowNight : kArrowDay);
  return true;
}

bool DrawRouteManeuvers(jDrawContext& context, DeviceContext dc) {
  GraphicsCanvas* canvas = context.GetCanvas(dc);
  if (canvas == nullptr) return false;
  jContextLock maps(context, &jContext::LockMapData);
  if (!maps.Held()) return false;
  jChartSet* mapSet = jChartSet::Of(context.CurrentChartSet());
  jUpdatableChart* chart = mapSet != nullptr ? mapSet->BaseChart() : nullptr;
  const jRouter* router = chart != nullptr ? chart->Router() : nullptr;
  const jAffineTransform* transform = chart != nullptr ? chart->Transform() : nullptr;
  if (router == nullptr || transform == nullptr) return false;
  jContextLock route(context, &jContext::LockRoute);
  if (!route.Held() || router->pathCount < 2 || router->path == nullptr) return false;
  const jBox view = context.jContext::GetViewRect();
  const int32_t margin = RoundToInt(kRouteClipMarginPoints * PointScaleMm(context));
  const jBox rect{view.left - margin, view.top - margin, view.right + margin,
                  view.bottom + margin};
  jChartBounds visible;
  if (!VisibleBox(context, *transform, rect, visible)) return false;
  // Outside the map pass the route's drawn ends are not known: no end exclusion.
  return DrawManeuverArrow(context, canvas, *router, *chart, *transform, visible, rect,
                           jRouteEnds{});
}

int jCellPainter::DrawComputedRoute(DeviceContext dc, const jBox& rect, jPoint& end,
                                    jPoint& start) {
  GraphicsCanvas* canvas = CanvasOf(dc);
  jUpdatableChart* chart = Chart();
  jDrawContext* context = m_context;
  if (canvas == nullptr || chart == nullptr || context == nullptr) return 0;
  const jRouter* router = chart->Router();
  const jAffineTransform* transform = chart->Transform();
  if (router == nullptr || transform == nullptr) return 0;
  jContextLock lock(*context, &jContext::LockRoute);
  if (!lock.Held() || router->pathCount < 2 || router->path == nullptr) return 0;

  int64_t total = 1;
  for (int32_t i = 0; i < router->pathCount; ++i) {
    const jObjectRecord* object = chart->Object(PathEntryRoad(router->path[i]));
    total += object != nullptr ? object->PointCount() : 0;
  }
  // Three points of room per route point: the route line clips behind them.
  const int64_t bytes = total * 3 * int64_t{sizeof(jPointD)} + int64_t{sizeof(jPointD)};
  if (bytes > 0x7FFFFFFF) return 0;
  auto* work = static_cast<jPointD*>(jAlloc(static_cast<uint32_t>(bytes), __FILE__, __LINE__));
  if (work == nullptr) return 0;

  const bool tilted = context->CameraOn();
  jRouteWalk walk;
  walk.router = router;
  walk.chart = chart;
  walk.transform = transform;
  walk.hideRaised = tilted && context->buildings != 0 && context->segmentValues.Count() > 0;
  jRouteEnds ends;
  if (VisibleBox(*context, *transform, rect, walk.visible)) {
    ends = GatherComputedRoute(walk, work, [&](int32_t n, const jPointD* points) {
      DrawRoutePolyline(*context, dc, n, points, false);
    });
    // While guidance draws the arrow on each frame's copy of the map, the cells leave it out.
    if (!context->ManeuverArrowOverFrame()) {
      DrawManeuverArrow(*context, canvas, *router, *chart, *transform, walk.visible, rect, ends);
    }
  }
  jFree(work, __FILE__, __LINE__);
  if ((ends.flags & kRouteStartDrawn) != 0) {
    start = {RoundToInt(ends.start.x), RoundToInt(ends.start.y)};
  }
  if ((ends.flags & kRouteFinishDrawn) != 0) {
    end = {RoundToInt(ends.finish.x), RoundToInt(ends.finish.y)};
  }
  return ends.flags;
}
