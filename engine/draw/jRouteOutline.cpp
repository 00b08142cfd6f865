#include "engine/draw/jRouteOutline.h"

#include <cstring>

#include "engine/core/jAlloc.h"
#include "engine/draw/jDrawContext.h"

namespace {

constexpr char kAllocName[] = "jDrawContext";

}  // namespace

jOutlineList RouteOutline(const jDrawContext& context) {
  if (context.routeOutline == nullptr || context.routeOutlineCount <= 0) return {};
  return {context.routeOutline, context.routeOutlineCount};
}

void ClearRouteOutline(jDrawContext& context) {
  jFree(context.routeOutline, kAllocName, __LINE__);
  context.routeOutline = nullptr;
  context.routeOutlineCount = 0;
}

bool SetRouteOutline(jDrawContext& context, const jPoint* points, int32_t count) {
  ClearRouteOutline(context);
  if (count == 0) return true;
  // 2^28 points would already overflow the allocator's 32-bit size.
  if (count < 0 || points == nullptr || count > (1 << 28)) return false;
  auto* copy = static_cast<jPoint*>(
      jAlloc(static_cast<uint32_t>(count) * sizeof(jPoint), kAllocName, __LINE__));
  if (copy == nullptr) return false;
  std::memcpy(copy, points, static_cast<size_t>(count) * sizeof(jPoint));
  context.routeOutline = copy;
  context.routeOutlineCount = count;
  return true;
}

void PrepareRoutePolyline(jDrawContext& context, const jBox& /*view*/) {
  // No planned route exists until the route layer comes: nothing for labels to keep clear of.
  ClearRouteOutline(context);
}
