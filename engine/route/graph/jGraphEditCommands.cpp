/*
 * Wraps the router-level graph edits as context commands. Each command finds a map set's router
 * through jContext::RouterOf and runs the same-named router function inside WithRouter, which
 * holds LockRoute for the call. Commands that change the graph mark the view changed when the edit
 * reports a change, so the map is redrawn. GetRoadDirection only reads, and it runs without the
 * lock.
 */
#include "engine/route/graph/jGraphEditCommands.h"

#include "engine/core/jContext.h"
#include "engine/core/jContextLock.h"
#include "engine/core/jRouterTypes.h"
#include "engine/route/graph/jGraphEdits.h"

namespace {

// Runs edit(router) on the map set's router under LockRoute; 0 when it cannot run.
template <typename Edit>
int WithRouter(jContext& context, jChartSetBase* mapSet, Edit edit) {
  // RouterOf is called before the lock is taken, so a map set without a router returns 0 without
  // touching LockRoute.
  jRouter* router = jContext::RouterOf(mapSet);
  if (router == nullptr) return 0;
  jContextLock lock(context, &jContext::LockRoute);
  // A refused lock and a router with no graph loaded both return 0, the same as a missing router,
  // so callers cannot tell these cases apart.
  if (!lock.Held() || !router->HasGraph()) return 0;
  return edit(*router);
}

}  // namespace

int GetRoadSpeeds(jContext& context, uint32_t road, int32_t& forward, int32_t& reverse) {
  return WithRouter(context, context.CurrentChartSet(),
                    [&](jRouter& router) { return GetRoadSpeeds(router, road, forward, reverse); });
}

int SetRoadSpeeds(jContext& context, uint32_t road, int32_t forward, int32_t reverse) {
  const int changed = WithRouter(context, context.CurrentChartSet(), [&](jRouter& router) {
    return SetRoadSpeeds(router, road, forward, reverse);
  });
  // The router call returns a bit mask of 1, 2 or 3, so any nonzero value means at least one
  // direction's speed changed.
  if (changed != 0) context.SetViewChanged(true);
  return changed;
}

uint8_t GetRoadDirection(jContext& context, uint32_t road) {
  const jRouter* router = jContext::RouterOf(context.CurrentChartSet());
  // The router overload checks the road's range and whether a graph is loaded.
  return router != nullptr ? GetRoadDirection(*router, road) : 0;
}

int CycleRoadDirection(jContext& context, uint32_t road, int32_t state) {
  const int done = WithRouter(context, context.CurrentChartSet(), [&](jRouter& router) {
    return CycleRoadDirection(router, road, state);
  });
  if (done != 0) context.SetViewChanged(true);
  return done;
}

int ToggleTurnBan(jContext& context, uint32_t a, uint32_t b) {
  const int done = WithRouter(context, context.CurrentChartSet(),
                              [&](jRouter& router) { return ToggleTurnBan(router, a, b); });
  if (done != 0) context.SetViewChanged(true);
  return done;
}

void ApplyChartSpeeds(jContext& context, jChartSetBase* mapSet) {
  // The lambda returns 1 only to fit WithRouter's int result; the restores report nothing back to
  // their callers.
  WithRouter(context, mapSet, [](jRouter& router) {
    ApplyChartSpeeds(router);
    return 1;
  });
}

void ApplyOneWays(jContext& context, jChartSetBase* mapSet) {
  WithRouter(context, mapSet, [](jRouter& router) {
    ApplyOneWays(router);
    return 1;
  });
}

void ApplyTurnBans(jContext& context, jChartSetBase* mapSet) {
  WithRouter(context, mapSet, [](jRouter& router) {
    ApplyTurnBans(router);
    return 1;
  });
}
