// The found route as geometry: the route polyline (finish first) and the helpers that cut roads
// for it. The router's chart gives the road points (road r is chart object r).
//
// Build takes the context's LockRoute when a context is given; FindRoute (the route computation
// above the drawing level, engine/route/jFindRoute.cpp) snaps, attaches and searches.
#pragma once

#include <cstdint>

#include "engine/core/jTypes.h"

class jChart;
class jContext;
class jDrawContext;
class jRouter;
struct jRouteSearchOptions;

// Build's failure counts.
inline constexpr int32_t kBuildLockRefused = -3;
inline constexpr int32_t kBuildShortPath = -2;
inline constexpr int32_t kBuildNoMemory = -1;
// A "to" distance that reaches the end of a polyline.
inline constexpr double kToPolylineEnd = 2147483647.0;

class jRouteGeometry {
 public:
  // context (may be null) supplies LockRoute.
  jRouteGeometry(jRouter& router, jContext* context) : m_router(router), m_context(context) {}

  // The route polyline from the finish back to the start, no two equal consecutive points, an
  // engine block the caller frees (jFree); count receives the points, or kBuildLockRefused,
  // kBuildShortPath, kBuildNoMemory, or 0 with null. Stores the length in router.routeLength.
  jPoint* Build(int32_t& count);

  // The part of a polyline between two distances along it (chart units); the number of points
  // written to out (room for count + 2).
  static int32_t ExtractPartialEdge(const jPoint* points, int32_t count, double from, double to,
                                    jPoint* out);
  // The part of a road between offset and the end that touches junction (both ends: the first
  // when signedRoad >= 0); the number of points written (room for the road's count + 2), 0 when
  // neither end touches it.
  int32_t CutEdge(int32_t signedRoad, int32_t offset, jPoint junction, jPoint* out) const;

  // Routes between two geographic points (radians) on the router's chart: snaps both ends,
  // attaches them (headingDeg, a compass bearing, or -7200 for none, picks the start direction;
  // a finish on a road of type 9 charges the approach with the finish on the far side 10 km),
  // searches with options and resets the guidance state. 1 when a route was found, else 0.
  int FindRoute(jDrawContext& context, const jRouteSearchOptions& options, double startLat,
                double startLon, double finishLat, double finishLon, double headingDeg);

 private:
  int32_t RoadPoints(uint32_t road, jPoint* out) const;

  jRouter& m_router;
  jContext* m_context;
};
