// Route computation over the context's route ends: the plan from the start through the
// intermediate points to the finish, the reload after graph edits, and the router snapshot the
// guidance step keeps while it tries a new route. A context level that links the routing layer
// (the GPS level) fills jDrawContext::CalcRoute and ReloadRoute with these.
//
// A route through intermediate points: the first leg (start to the first point) is the current
// router's path and steps, which guidance follows; every later leg is planned on the most
// detailed map that covers both its ends and kept as geometry only: its points (finish first,
// tenths of an arc-second) in the router's multi-map points and its distance and time in the
// multi-map sums. The router's leg points keep the intermediate points and the finish the plan
// was made for, so that a re-plan within a minute of it plans the first leg alone.
//
// Locks: the map table, then the route (the program's order); none is held by the caller.
#pragma once

#include <cstdint>
#include <memory>

#include "engine/core/geometry/jGeoPoint.h"

class jDrawContext;
struct jRouterSnapshot;

// Frees a snapshot (its blocks with it).
struct jRouterSnapshotFree {
  void operator()(jRouterSnapshot* snapshot) const;
};
using jRouterSnapshotPtr = std::unique_ptr<jRouterSnapshot, jRouterSnapshotFree>;

// Within this long of the last plan, unchanged intermediate points re-plan the first leg only.
inline constexpr uint32_t kFirstLegOnlyMs = 60000;

// The plan (useHeading: the stored start heading picks the start direction). 1 when found. On
// failure the route-planned time is cleared, the last re-route time set to now, the manoeuvre
// distance and the street texts cleared and the router's guidance state reset; on success the
// route-planned time is set when it was 0, the last re-route time cleared, the re-route request
// cleared unless the intermediate points changed meanwhile, and a follow in drawing mode 1 moves
// to mode 2.
int PlanRoute(jDrawContext& context, int useHeading);

// Shows "Indexing...", undoes the jam speeds, restores the chart's speeds, turn bans and one-way
// rules, applies the chart updates and clears the current map's busy flag. With replan and both
// ends: while the GPS port is open, asks the guidance step for a new plan and returns the port
// state; otherwise shows "Seeking..." and returns PlanRoute(context, 0). 0 without replan.
int ReloadAndPlan(jDrawContext& context, int replan);

// A full copy of the current router's route state and of the context's start, heading and
// next-street text. lastSteps (may be null) receives the path entries of the step before the
// current one and of the current one; zeros unless the current index lies inside (0, count).
// Null without a router or memory.
jRouterSnapshotPtr SaveRouterState(jDrawContext& context, int32_t* lastSteps);

// Puts the snapshot back and frees it. When the path cannot be allocated the router is left
// cleared. Nothing with a null snapshot.
void RestoreRouterState(jDrawContext& context, jRouterSnapshotPtr snapshot);

// The last two path entries of a router (the route's start end), for telling whether a new
// route starts the way the old one did; zeros without a route.
void LastPathEntries(jDrawContext& context, int32_t out[2]);
