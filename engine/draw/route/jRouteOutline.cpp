#include "engine/draw/route/jRouteOutline.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "engine/core/jAlloc.h"
#include "engine/core/jContextLock.h"
#include "engine/core/jHelpers.h"
#include "engine/core/jRouterTypes.h"
#include "engine/draw/jDrawContext.h"

namespace route_outline {

constexpr char kAllocName[] = "jDrawContext";
// A point closer than this (pixels, in x and in y) to the last one kept is dropped.
constexpr int64_t kThinningPx = 3;
// Screen coordinates are kept within this range, far beyond any view.
constexpr double kCoordinateLimit = 1 << 24;

double ClampCoordinate(double value) {
  if (!(value > -kCoordinateLimit)) return -kCoordinateLimit;
  return value < kCoordinateLimit ? value : kCoordinateLimit;
}

// Whether the segment's bounding box meets the box (enough for keeping labels clear).
bool SegmentMeetsBox(const jPoint& a, const jPoint& b, const jBox& box) {
  return std::max(a.x, b.x) >= box.left && std::min(a.x, b.x) <= box.right &&
         std::max(a.y, b.y) >= box.top && std::min(a.y, b.y) <= box.bottom;
}

}  // namespace route_outline

jOutlineList RouteOutline(const jDrawContext& context) {
  if (context.routeOutline == nullptr || context.routeOutlineCount <= 0) return {};
  return {context.routeOutline, context.routeOutlineCount};
}

void ClearRouteOutline(jDrawContext& context) {
  jFree(context.routeOutline, route_outline::kAllocName, __LINE__);
  context.routeOutline = nullptr;
  context.routeOutlineCount = 0;
}

bool SetRouteOutline(jDrawContext& context, const jPoint* points, int32_t count) {
  ClearRouteOutline(context);
  if (count == 0) return true;
  // 2^28 points would already overflow the allocator's 32-bit size.
  if (count < 0 || points == nullptr || count > (1 << 28)) return false;
  auto* copy = static_cast<jPoint*>(
      jAlloc(static_cast<uint32_t>(count) * sizeof(jPoint), route_outline::kAllocName, __LINE__));
  if (copy == nullptr) return false;
  std::memcpy(copy, points, static_cast<size_t>(count) * sizeof(jPoint));
  context.routeOutline = copy;
  context.routeOutlineCount = count;
  return true;
}

void PrepareRoutePolyline(jDrawContext& context, const jBox& view) {
  ClearRouteOutline(context);
  if (context.drawingMode == kDrawCurrentChartOnly) return;
  std::vector<jPoint> kept;
  {
    jContextLock lock(context, &jContext::LockRoute);
    if (!lock.Held()) return;
    const jRouter* router = jContext::RouterOf(context.CurrentChartSet());
    if (router == nullptr || router->multiMapPoints == nullptr || router->multiMapPointCount < 2) {
      return;
    }
    // The router keeps its points from the finish; the outline runs from the start.
    for (int32_t i = router->multiMapPointCount - 1; i >= 0; --i) {
      const jPoint& tenths = router->multiMapPoints[i];
      jPointD pixel;
      if (!context.ProjectForward(tenths.x * kRadiansPerTenth, tenths.y * kRadiansPerTenth,
                                  pixel)) {
        continue;
      }
      if (context.CameraOn() && context.MapToScreen3D(pixel.x, pixel.y, pixel.x, pixel.y) == 0) {
        continue;
      }
      const jPoint at{RoundToInt(route_outline::ClampCoordinate(pixel.x)),
                      RoundToInt(route_outline::ClampCoordinate(pixel.y))};
      if (!kept.empty() && std::abs(int64_t{at.x} - kept.back().x) <= route_outline::kThinningPx &&
          std::abs(int64_t{at.y} - kept.back().y) <= route_outline::kThinningPx) {
        continue;
      }
      kept.push_back(at);
    }
  }
  // Only the stretch that reaches the view matters to the labels: the segments before the first
  // and after the last one that meets the view are cut off; the points between stay whole, so no
  // segment is invented across the view.
  int64_t first = -1;
  int64_t last = -1;
  for (size_t i = 1; i < kept.size(); ++i) {
    if (route_outline::SegmentMeetsBox(kept[i - 1], kept[i], view)) {
      if (first < 0) first = static_cast<int64_t>(i) - 1;
      last = static_cast<int64_t>(i);
    }
  }
  if (first < 0) return;
  SetRouteOutline(context, kept.data() + first, static_cast<int32_t>(last - first + 1));
}
