/*
 * Inserts points into the draw context's route line while it is active, under LockRoute, by
 * allocating a block one point longer, copying the points on either side of the insertion index
 * into it and freeing the old block. An empty line starts as two equal points, and the next
 * insertion overwrites one of them before the line grows.
 */
#include "engine/draw/route/jRouteLineEdit.h"

#include <cstring>
#include <limits>

#include "engine/core/jAlloc.h"
#include "engine/core/jContextLock.h"
#include "engine/draw/jDrawContext.h"

namespace route_line_edit {

constexpr char kAllocName[] = "jDrawContext";
// The most points a line can grow to: the allocator takes 32-bit sizes.
constexpr int32_t kMaxRoutePoints = std::numeric_limits<uint32_t>::max() / sizeof(jGeoPoint) - 1;

bool SamePoint(const jGeoPoint& a, const jGeoPoint& b) {
  return a.latitude == b.latitude && a.longitude == b.longitude;
}

jGeoPoint* AllocPoints(int32_t count) {
  return static_cast<jGeoPoint*>(
      jAlloc(static_cast<uint32_t>(count) * sizeof(jGeoPoint), kAllocName, __LINE__));
}

}  // namespace route_line_edit

int InsertRoutePoint(jDrawContext& context, int32_t index, const jGeoPoint& point) {
  if (context.routeLineActive == 0) return 0;
  jContextLock lock(context, &jContext::LockRoute);
  if (!lock.Held()) return 0;
  jRouteLine& line = context.routeLine;
  // Any edit clears the selected segment index, even when the insertion then fails.
  line.selectedSegment = -1;
  context.MarkMapDirty();

  if (!line.HasPoints()) {
    jGeoPoint* block = route_line_edit::AllocPoints(2);
    if (block == nullptr) return 0;
    block[0] = point;
    block[1] = point;
    line.Reset();
    line.points = block;
    line.pointCount = 2;
  } else {
    const int32_t count = line.pointCount;
    if (index < 0 || index > count) index = count;
    // Two equal points are the placeholder made from the first point, so the next point replaces
    // one of them instead of making three; e.g. index 1 or 2 overwrites points[1] and count stays
    // 2.
    if (count == 2 && route_line_edit::SamePoint(line.points[0], line.points[1])) {
      line.points[index == 0 ? 0 : 1] = point;
    } else {
      if (count >= route_line_edit::kMaxRoutePoints) return 0;
      jGeoPoint* block = route_line_edit::AllocPoints(count + 1);
      if (block == nullptr) return 0;
      // The first index points keep their place and the new one goes at index; the rest move up by
      // one, so an index equal to count appends.
      std::memcpy(block, line.points, static_cast<size_t>(index) * sizeof(jGeoPoint));
      block[index] = point;
      std::memcpy(block + index + 1, line.points + index,
                  static_cast<size_t>(count - index) * sizeof(jGeoPoint));
      jFree(line.points, route_line_edit::kAllocName, __LINE__);
      line.points = block;
      line.pointCount = count + 1;
    }
  }
  line.RestartPrompts();
  return 1;
}
