/*
 * Connects the drawing context to the current chart set's router. Jam speeds are written and
 * restored under LockRoute, and route recalculation is either requested or run. CalcRoute here
 * does nothing and returns 0, so ReloadRoute only puts the graph's own speeds back.
 */
#include "engine/draw/route/jRouteServices.h"

#include "engine/core/jContextLock.h"
#include "engine/core/jRouterTypes.h"
#include "engine/draw/jDrawContext.h"
#include "engine/route/graph/jGraphEdits.h"
#include "engine/route/graph/jJamSpeeds.h"

namespace {

jRouter* CurrentRouter(jDrawContext& context) {
  return jContext::RouterOf(context.CurrentChartSet());
}

}  // namespace

int ApplyJamSpeeds(jDrawContext& context, int32_t count, const int32_t* roads,
                   const int32_t* forward, const int32_t* backward) {
  jRouter* router = CurrentRouter(context);
  if (router == nullptr) return 0;
  int applied = 0;
  {
    // The lock is released before MarkMapDirty; if the lock is refused, the function returns 0
    // without marking the map.
    jContextLock lock(context, &jContext::LockRoute);
    if (!lock.Held()) return 0;
    applied = ApplyJamSpeeds(*router, context.appliedJamSpeeds, count, roads, forward, backward);
  }
  context.MarkMapDirty();
  return applied;
}

void RestoreGraphSpeeds(jDrawContext& context) {
  // The applied-jam list is freed even when there is no router or the lock is refused.
  context.UndoJamSpeeds();
  jRouter* router = CurrentRouter(context);
  if (router == nullptr) return;
  jContextLock lock(context, &jContext::LockRoute);
  if (!lock.Held()) return;
  ApplyChartSpeeds(*router);
  ApplyTurnBans(*router);
  ApplyOneWays(*router);
}

int jDrawContext::CalcRoute(int /*useHeading*/) { return 0; }

int jDrawContext::ReloadRoute(int /*replan*/) {
  RestoreGraphSpeeds(*this);
  return 0;
}

void jDrawContext::RequestRouteRecalc() {
  if (GetStart(nullptr) == 0 || GetFinish(nullptr) == 0) return;
  // While following GPS, the replan is only requested here and not computed.
  if (CanFollowGps() != 0) {
    rerouteRequest.store(jRerouteRequest::kReplan);
    return;
  }
  ShowStatusText(nullptr, GetSeekingText().c_str());
  CalcRoute(0);
}

void jDrawContext::UndoJamSpeeds() { appliedJamSpeeds.Free(); }

void jDrawContext::OnArrival() {}

void jDrawContext::OnMapFileLost(std::u16string_view /*path*/) {}

int32_t jDrawContext::SetSelectedObject(int32_t id) {
  const int32_t previous = selectedObject;
  selectedObject = id;
  // Redraws only on a real change; the previous id is returned either way.
  if (id != previous) MarkMapDirty();
  return previous;
}
