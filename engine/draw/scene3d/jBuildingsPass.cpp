// The 3D buildings pass of one map set (DrawBuildings3D): in the tilted view with buildings on,
// the cells with 3D content hand their building footprints and raised junction lines to the
// context's face collector, the found route over raised roads is added as a lifted ribbon with
// direction arrows, and everything collected is painted into the canvas in one go.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "engine/graphics/graphics.h"
#include "engine/core/geometry/PointScale.h"
#include "engine/core/geometry/jAffineTransform.h"
#include "engine/core/jAlloc.h"
#include "engine/core/jContextLock.h"
#include "engine/core/text/jErrorLog.h"
#include "engine/core/jHelpers.h"
#include "engine/core/jRouterTypes.h"
#include "engine/draw/scene3d/Scene3DLibrary.h"
#include "engine/draw/painter/jCellPainter.h"
#include "engine/draw/route/jComputedRoute.h"
#include "engine/draw/route/jRoutePolyline.h"
#include "engine/draw/painter/jDrawAttributes.h"
#include "engine/draw/jDrawContext.h"
#include "engine/draw/jMapPass.h"
#include "engine/draw/tilt/jRibbonPreparation.h"
#include "engine/draw/tilt/jTiltDrawing.h"
#include "engine/draw/tilt/jTiltRenderer.h"
#include "engine/map/chart/jChart.h"
#include "engine/map/chart/jChartSet.h"
#include "engine/map/chart/jUpdatableChart.h"

namespace buildings_pass {

constexpr char kAllocName[] = "jBuildingsPass";
// Height factors over the scale: with the 3D library's projection and with the camera's own.
constexpr double kHeightFactorLibrary = 60000.0;
constexpr double kHeightFactorCamera = 10000.0;
// Raised junctions and the route over them stand at this share of the buildings' factor.
constexpr double kJunctionShare = 0.3;
// A 3D part slower than this is written to the error log.
constexpr uint32_t kSlowPassMs = 5000;

// The ribbon: widths as multiples of the point scale, levels above every map strip.
constexpr double kRibbonWidthCamera = 0.7;
constexpr double kBorderWidth = 1.2;
constexpr double kArrowWidth = 1.8;
constexpr double kWidenedArrowWidth = 1.2;
constexpr double kRibbonMarginPoints = 10.0;
constexpr int32_t kBorderLevel = 100001;
constexpr int32_t kCentreLevel = 100002;
constexpr int32_t kArrowLevel = 100003;
constexpr double kRibbonLevelFactor = 0.05;
// Arrow spacing: an arc-minute of latitude in radians, the arc-minutes in 50 m (1852 / 50), and
// the least spacing in point-scale units.
constexpr double kArcMinute = 0.0002908882086657216;
constexpr double kArcMinutesPer50M = 37.04;
constexpr double kMinSpacingLibrary = 10.8;
constexpr double kMinSpacingCamera = 5.4;
constexpr int kMaxSpacingDoublings = 30;
// Road points kept on the stack; longer roads take an engine block.
constexpr int32_t kStackRoadPoints = 32;

jCellPainter* PainterOf(const jChartEntry* entry) {
  return entry != nullptr && entry->chart != nullptr
             ? dynamic_cast<jCellPainter*>(entry->chart->DrawList())
             : nullptr;
}

void PaintCell(const jChartEntry* entry, DeviceContext dc, const jBox& rect) {
  if (jCellPainter* painter = PainterOf(entry)) {
    painter->DrawCell(dc, rect.left, rect.top, rect.right, rect.bottom);
  }
}

bool Has3DContent(const jChartEntry* entry) {
  return entry != nullptr &&
         (entry->areaHeight != 0 || (entry->flags & jChartEntry::kFlagJunction) != 0);
}

struct RibbonStyle {
  ColorRef border = 0;
  ColorRef centre = 0;
  double baseWidth = 0.0;
  double borderWidth = 0.0;
  double arrowWidth = 0.0;
  double spacing = 0.0;  // flat-view pixels; 0: no arrows
  bool widened = false;
};

// The arrow spacing: 50 m, doubled until it is no shorter than the least spacing.
void ChooseSpacing(jDrawContext& context, double pointScale, bool library, RibbonStyle& style) {
  double latitude = 0.0;
  double longitude = 0.0;
  jPoint pixel;
  if (!context.jContext::ScreenToGeo(0.0, 0.0, latitude, longitude) ||
      !context.jContext::GeoToScreen(latitude + kArcMinute, longitude, pixel)) {
    return;
  }
  const double p = std::hypot(static_cast<double>(pixel.x), static_cast<double>(pixel.y));
  if (!(p > 0.0)) return;
  const double least = pointScale * (library ? kMinSpacingLibrary : kMinSpacingCamera);
  int doublings = 0;
  double divisor = kArcMinutesPer50M;
  while (p / divisor < least && doublings < kMaxSpacingDoublings) {
    divisor /= 2.0;
    ++doublings;
  }
  style.spacing = p / divisor;
  style.widened = doublings > 0;
}

// The feature walks its road from the last point to the first: the geometry word's reversed
// bit, turned over by the bit of the road's own word when the feature lists several objects.
bool FeatureReversesRoad(const jChart& chart, const jFeature& feature, uint32_t road) {
  const jRefWord word = feature.Geometry();
  bool reversed = word.Reversed();
  if ((word.Kind() & kKindParts) != 0) {
    if (const jAttrBlock* block = chart.AttrBlock(word.Index())) {
      for (uint32_t w = 0; w < block->Count(); ++w) {
        const jRefWord part = block->Word(w, chart);
        if (part.Index() == road) {
          reversed = reversed != part.Reversed();
          break;
        }
      }
    }
  }
  return reversed;
}

// A road's points in drawing coordinates, in the feature's order, without repeats, prepared for
// the ribbon as the raised lines under it are (a short road is resampled, so its ribbon follows
// the same heights and a segment leaving the screen takes only its own piece along).
class RibbonPoints {
 public:
  RibbonPoints(const jChart& chart, const jObjectRecord& object,
               const jAffineTransform& transform, bool reversed) {
    const int32_t count = static_cast<int32_t>(object.PointCount());
    const int32_t capacity = std::max(count, kRibbonMinPoints);
    m_points = capacity <= kStackRoadPoints
                   ? m_local
                   : static_cast<jPointD*>(jAlloc(static_cast<uint32_t>(capacity) * sizeof(jPointD),
                                                  kAllocName, __LINE__));
    if (m_points == nullptr) return;
    for (int32_t k = 0; k < count; ++k) {
      const jPoint p = object.PointAt(static_cast<uint32_t>(reversed ? count - 1 - k : k), chart);
      jPointD d;
      if (!transform.Forward(p.x, p.y, d)) continue;
      if (m_count > 0 && d.x == m_points[m_count - 1].x && d.y == m_points[m_count - 1].y) continue;
      m_points[m_count++] = d;
    }
    m_count = PrepareRibbonPolyline(m_count, m_points, capacity);
  }
  ~RibbonPoints() {
    if (m_points != m_local) jFree(m_points, kAllocName, __LINE__);
  }
  RibbonPoints(const RibbonPoints&) = delete;
  RibbonPoints& operator=(const RibbonPoints&) = delete;

  const jPointD* Points() const { return m_points; }
  int32_t Count() const { return m_count; }

 private:
  jPointD m_local[kStackRoadPoints];
  jPointD* m_points = nullptr;
  int32_t m_count = 0;
};

// The stretch of path entry i (0 = the finish road) that the route uses, as fractions of the
// road's length from its first point.
void RoadStretch(const jRouter& router, int32_t i, int32_t last, bool oneRoad, double& from,
                 double& to) {
  from = 0.0;
  to = 1.0;
  const uint32_t road = static_cast<uint32_t>(std::abs(int64_t{router.path[i]}));
  const double length = router.roadInfo != nullptr && road < router.roadCount
                            ? static_cast<double>(router.RoadLength(road))
                            : 0.0;
  if (!(length > 0.0)) return;
  const double start = std::clamp(router.startOffset / length, 0.0, 1.0);
  const double finish = std::clamp(router.finishOffset / length, 0.0, 1.0);
  const bool forward = PathEntryForward(router.path[i]);
  if (oneRoad) {
    from = std::min(start, finish);
    to = std::max(start, finish);
    return;
  }
  if (i == last) {  // the start road, from the start on in the way of travel
    if (forward) {
      from = start;
    } else {
      to = start;
    }
  }
  if (i == 0) {  // the finish road, up to the finish
    if (forward) {
      to = finish;
    } else {
      from = finish;
    }
  }
}

void AddRouteRibbon(jDrawContext& context, jChartSet& mapSet, double factor,
                    jPerspectiveRenderer& renderer) {
  jUpdatableChart* chart = mapSet.BaseChart();
  const jRouter* router = jContext::RouterOf(&mapSet);
  if (chart == nullptr || router == nullptr) return;
  const jAffineTransform* transform = chart->Transform();
  if (transform == nullptr) return;
  jContextLock lock(context, &jContext::LockRoute);
  if (!lock.Held() || !router->HasRoute() || router->path == nullptr ||
      router->roadFeature == nullptr) {
    return;
  }

  const bool library = Scene3DLibrary::Instance().IsProjectionSet();
  RibbonStyle style;
  style.border = RouteBandColor(context);
  style.centre = RouteCoreColor(context, false);
  const double pointScale = PointScaleMm(context);
  style.baseWidth = pointScale * (library ? 1.0 : kRibbonWidthCamera);
  style.borderWidth = style.baseWidth * kBorderWidth;
  ChooseSpacing(context, pointScale, library, style);
  style.arrowWidth = style.baseWidth * (style.widened ? kWidenedArrowWidth : kArrowWidth);

  const int32_t margin = RoundToInt(kRibbonMarginPoints * pointScale);
  const jBox view = context.jContext::GetViewRect();
  const jBox grown{view.left - margin, view.top - margin, view.right + margin,
                   view.bottom + margin};
  jChartBounds visible;
  if (!VisibleBox(context, *transform, grown, visible)) return;

  const int32_t count = router->pathCount;
  const bool oneRoad = count == 2 && router->path[0] == -router->path[1];
  const int32_t last = oneRoad ? 0 : count - 1;
  const double heightScale = factor * kJunctionShare;
  for (int32_t i = 0; i <= last; ++i) {
    const int32_t entry = router->path[i];
    const uint32_t road = static_cast<uint32_t>(std::abs(int64_t{entry}));
    if (road >= router->roadCount) continue;
    const jObjectRecord* object = chart->Object(road);
    const int32_t featureIndex = router->roadFeature[road];
    const jFeature* feature =
        featureIndex > 0 ? chart->Feature(static_cast<uint32_t>(featureIndex)) : nullptr;
    const jAttrList* list = feature != nullptr ? chart->AttrListOf(*feature) : nullptr;
    if (object == nullptr || object->PointCount() < 2 || list == nullptr) continue;
    const jAttribute* lowerAttribute = list->Find(jAttrKey::kLowerHeight, *chart);
    const jAttribute* upperAttribute = list->Find(jAttrKey::kUpperHeight, *chart);
    if (lowerAttribute == nullptr || upperAttribute == nullptr) continue;
    const jChartBounds bounds = object->Bounds(*chart);
    if (bounds.max.x < visible.min.x || bounds.min.x > visible.max.x ||
        bounds.max.y < visible.min.y || bounds.min.y > visible.max.y) {
      continue;
    }

    const bool reversed = FeatureReversesRoad(*chart, *feature, road);
    const RibbonPoints points(*chart, *object, *transform, reversed);
    if (points.Count() < 2) continue;
    double from = 0.0;
    double to = 1.0;
    RoadStretch(*router, i, last, oneRoad, from, to);
    if (reversed) {
      const double oldFrom = from;
      from = 1.0 - to;
      to = 1.0 - oldFrom;
    }
    bool forward = PathEntryForward(entry);
    if (oneRoad) forward = router->startOffset <= router->finishOffset;
    forward = forward != reversed;

    const double lower = AttributeLength(*lowerAttribute, *chart, heightScale);
    const double upper = AttributeLength(*upperAttribute, *chart, heightScale);
    const double middle = (lower + upper) / 2.0;
    const jPoint ends[2] = {object->PointAt(0, *chart),
                            object->PointAt(object->PointCount() - 1, *chart)};
    const double v = context.segmentValues.Get(2, ends);
    renderer.AddRaisedStrip(points.Points(), points.Count(), style.border,
                            (v + kBorderLevel) * kRibbonLevelFactor, style.borderWidth, lower,
                            middle, upper, false, from, to, true);
    renderer.AddRaisedStrip(points.Points(), points.Count(), style.centre,
                            (v + kCentreLevel) * kRibbonLevelFactor, style.baseWidth, lower,
                            middle, upper, false, from, to, true);
    if (style.spacing > 0.0) {
      renderer.AddArrows(points.Points(), points.Count(), style.border,
                         (v + kArrowLevel) * kRibbonLevelFactor, style.arrowWidth, style.spacing,
                         lower, middle, upper, forward, style.widened, from, to);
    }
  }
}

}  // namespace buildings_pass

void DrawBuildings3D(jDrawContext& context, DeviceContext dc, jChartSet& mapSet,
                     const jBox& rect, bool has3D, uint32_t& timeMs, int32_t count,
                     jChartEntry* const* cells) {
  context.segmentValues.Clear();
  context.buildingsMs = 0;
  context.totalMs = 0;
  context.renderMs = 0;
  jPerspectiveRenderer* renderer = context.renderer.get();

  if (!context.CameraOn() || !has3D || context.buildings == 0 || renderer == nullptr) {
    const uint32_t before = context.GetTicks();
    for (int32_t k = 0; k < count; ++k) buildings_pass::PaintCell(cells[k], dc, rect);
    timeMs += context.GetTicks() - before;
    return;
  }

  int32_t first3D = 0;
  while (first3D < count && !buildings_pass::Has3DContent(cells[first3D])) {
    buildings_pass::PaintCell(cells[first3D], dc, rect);
    ++first3D;
  }

  const uint32_t start = context.GetTicks();
  renderer->ResetFaces();
  const double scale = context.Scale();
  const double factor =
      (Scene3DLibrary::Instance().IsProjectionSet() ? buildings_pass::kHeightFactorLibrary
                                                    : buildings_pass::kHeightFactorCamera) /
      scale;
  jRendererDrawing sink(renderer);
  for (int32_t k = first3D; k < count; ++k) {
    const jChartEntry* entry = cells[k];
    jCellPainter* painter = buildings_pass::PainterOf(entry);
    if (painter == nullptr) continue;
    if ((entry->flags & jChartEntry::kFlagJunction) != 0) {
      painter->DrawExtrudedLines(dc, rect, factor * buildings_pass::kJunctionShare, sink);
    }
    if (entry->areaHeight != 0) {
      painter->DrawExtrudedAreas(dc, rect, 0.0, entry->areaHeight * factor, sink);
    }
  }
  const uint32_t collected = context.GetTicks();
  context.buildingsMs = collected - start;

  if (context.segmentValues.Count() > 0)
    buildings_pass::AddRouteRibbon(context, mapSet, factor, *renderer);

  const uint32_t renderStart = context.GetTicks();
  renderer->DrawFaces(context.GetCanvas(dc));
  const uint32_t end = context.GetTicks();
  context.renderMs = end - renderStart;
  context.totalMs = end - start;
  timeMs += context.totalMs;
  if (context.totalMs > buildings_pass::kSlowPassMs) {
    jErrorLog("drawing 3D buildings - %d ms", static_cast<int>(context.totalMs));
  }

  for (int32_t k = first3D; k < count; ++k) {
    if (!buildings_pass::Has3DContent(cells[k])) buildings_pass::PaintCell(cells[k], dc, rect);
  }
}
