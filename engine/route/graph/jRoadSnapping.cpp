#include "engine/route/graph/jRoadSnapping.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/core/geometry/jAngle.h"
#include "engine/core/jRouterTypes.h"
#include "engine/map/chart/jChart.h"
#include "engine/route/graph/jRoadAttributes.h"
#include "engine/route/graph/jRoadGrid.h"

namespace {

// The results of one search: sorted by distance, the radius shrinking to the largest kept
// distance once the list is full.
class NearestList {
 public:
  NearestList(double radius, int count, jNearRoad* out)
      : m_radius(radius), m_capacity(std::clamp(count, 0, kMaxNearRoads)), m_out(out) {}

  // Tests one object and keeps its best point when it is near enough.
  void Test(const jChart& chart, uint32_t road) {
    if (m_capacity == 0) return;
    const jObjectRecord* object = chart.Object(road);
    if (object == nullptr || object->PointCount() == 0) return;
    const jChartBounds box = object->Bounds(chart);
    if (m_x < box.min.x - m_radius || m_x > box.max.x + m_radius || m_y < box.min.y - m_radius ||
        m_y > box.max.y + m_radius) {
      return;
    }
    const uint32_t count = object->PointCount();
    jNearRoad best{road, 0, 0.0, HUGE_VAL};
    jPoint previous = object->PointAt(0, chart);
    best.distance = std::hypot(m_x - previous.x, m_y - previous.y);
    for (uint32_t i = 1; i < count; ++i) {
      const jPoint p = object->PointAt(i, chart);
      const double vertex = std::hypot(m_x - p.x, m_y - p.y);
      if (vertex < best.distance) best = {road, static_cast<int32_t>(i - 1), 1.0, vertex};
      const double dx = static_cast<double>(p.x) - previous.x;
      const double dy = static_cast<double>(p.y) - previous.y;
      const double squared = dx * dx + dy * dy;
      if (squared > 0.0) {
        const double t = ((m_x - previous.x) * dx + (m_y - previous.y) * dy) / squared;
        if (t > 0.0 && t < 1.0) {
          const double d = std::hypot(m_x - (previous.x + t * dx), m_y - (previous.y + t * dy));
          if (d < best.distance) best = {road, static_cast<int32_t>(i - 1), t, d};
        }
      }
      previous = p;
    }
    Insert(best);
  }

  void SetPoint(double x, double y) {
    m_x = x;
    m_y = y;
  }
  int Count() const { return m_count; }
  int Capacity() const { return m_capacity; }

 private:
  void Insert(const jNearRoad& found) {
    if (!(found.distance <= m_radius)) return;
    // An object listed by two features is one road.
    for (int i = 0; i < m_count; ++i) {
      if (m_out[i].road == found.road) return;
    }
    int at = 0;
    while (at < m_count && m_out[at].distance < found.distance) ++at;
    if (at >= m_capacity) return;
    const int last = std::min(m_count, m_capacity - 1);
    for (int i = last; i > at; --i) m_out[i] = m_out[i - 1];
    m_out[at] = found;
    if (m_count < m_capacity) ++m_count;
    if (m_count == m_capacity) m_radius = m_out[m_count - 1].distance;
  }

  double m_x = 0.0;
  double m_y = 0.0;
  double m_radius;
  int m_capacity;
  int m_count = 0;
  jNearRoad* m_out;
};

// Calls visit(road) for every object a road feature (kinds 1-3) of the chart lists.
template <typename Visit>
void ForEachChartRoad(const jChart& chart, Visit visit) {
  for (uint32_t f = 1; f < chart.FeatureCount(); ++f) {
    const jFeature* feature = chart.Feature(f);
    if (feature == nullptr || !IsRoadKind(GetRoadKind(chart, *feature))) continue;
    const jRefWord geometry = feature->Geometry();
    if (geometry.Target() == jGeometryTarget::Object) {
      visit(geometry.Index());
    } else if (geometry.Target() == jGeometryTarget::Block) {
      const jAttrBlock* block = chart.AttrBlock(geometry.Index());
      if (block == nullptr) continue;
      for (uint32_t i = 0; i < block->Count(); ++i) visit(block->Word(i, chart).Index());
    }
  }
}

// Sign of (b - a) x (p - a) in a frame whose y grows northward; chart y grows southward, so the
// raw cross product is negated.
int SideOf(jPoint a, jPoint b, double px, double py) {
  const double cross =
      (static_cast<double>(b.x) - a.x) * (py - a.y) - (static_cast<double>(b.y) - a.y) * (px - a.x);
  return cross < 0.0 ? 1 : (cross > 0.0 ? -1 : 0);
}

}  // namespace

int FindNearestRoads(const jChart& chart, double x, double y, double radius, int count,
                     jNearRoad* out) {
  if (out == nullptr) return 0;
  NearestList list(radius, count, out);
  list.SetPoint(x, y);
  ForEachChartRoad(chart, [&](uint32_t road) {
    if (road != 0) list.Test(chart, road);
  });
  return list.Count();
}

int FindNearestRoads(const jChart& chart, const jRoadGrid& grid, double x, double y, double radius,
                     int count, jNearRoad* out) {
  if (out == nullptr) return 0;
  // The squares within reach, the reach growing until the roads found are all within it:
  // every listing left out lies beyond, so it could not have displaced any of them, and the
  // walk over the listings within, in the chart's order, keeps what the walk over all keeps.
  std::vector<uint32_t> listings;
  for (double reach = grid.Side();; reach *= 4.0) {
    const bool all = grid.Listings(x, y, std::min(reach, radius), listings);
    NearestList list(radius, count, out);
    list.SetPoint(x, y);
    for (const uint32_t listing : listings) list.Test(chart, grid.Road(listing));
    // A grid kept in a file changed since: the walk answers instead.
    if (grid.Faulted()) return FindNearestRoads(chart, x, y, radius, count, out);
    const int found = list.Count();
    const bool fullWithin =
        found == list.Capacity() && (found == 0 || out[found - 1].distance <= reach);
    if (all || !(reach < radius) || fullWithin) return found;
  }
}

int SnapToGraph(const jRouter& router, double x, double y, int count, double radius,
                jNearRoad* out) {
  if (out == nullptr || !router.HasGraph() || router.chart == nullptr) return 0;
  NearestList list(radius, count, out);
  list.SetPoint(x, y);
  for (uint32_t road = 1; road < router.roadCount; ++road) {
    if (router.RoadState(road) != kRoadNone) list.Test(*router.chart, road);
  }
  return list.Count();
}

int SnapToRoads(const jChart& chart, double x, double y, int count, jRoadSnap* out,
                double maxDistance, bool withBearing) {
  return SnapToRoads(chart, nullptr, x, y, count, out, maxDistance, withBearing);
}

int SnapToRoads(const jChart& chart, const jRoadGrid* grid, double x, double y, int count,
                jRoadSnap* out, double maxDistance, bool withBearing) {
  if (out == nullptr) return 0;
  jNearRoad found[kMaxNearRoads];
  const int n = grid != nullptr ? FindNearestRoads(chart, *grid, x, y, maxDistance, count, found)
                                : FindNearestRoads(chart, x, y, maxDistance, count, found);
  for (int i = 0; i < n; ++i) {
    const jObjectRecord* object = chart.Object(found[i].road);
    const uint32_t points = object->PointCount();
    const auto segment = static_cast<uint32_t>(found[i].segment);
    const jPoint a = object->PointAt(segment, chart);
    const jPoint b = segment + 1 < points ? object->PointAt(segment + 1, chart) : a;
    const double dx = static_cast<double>(b.x) - a.x;
    const double dy = static_cast<double>(b.y) - a.y;
    double along = 0.0;
    for (uint32_t s = 0; s < segment; ++s) {
      const jPoint p = object->PointAt(s, chart);
      const jPoint q = object->PointAt(s + 1, chart);
      along += std::hypot(static_cast<double>(q.x) - p.x, static_cast<double>(q.y) - p.y);
    }
    along += found[i].t * std::hypot(dx, dy);
    jRoadSnap& snap = out[i];
    snap.road = found[i].road;
    snap.point = {a.x + found[i].t * dx, a.y + found[i].t * dy};
    snap.offset = static_cast<int32_t>(std::lround(along));
    snap.distance = found[i].distance;
    snap.bearingDeg = 0.0;
    if (withBearing && (dx != 0.0 || dy != 0.0))
      snap.bearingDeg = CompassBearingDeg(-dy, dx);
  }
  return n;
}

void PreferReachableFinish(const jRouter& router, jRoadSnap* snaps, int count,
                           bool ignoreOneWay) {
  if (snaps == nullptr || count < 2 || !router.HasGraph()) return;
  // Snaps of one junction differ by rounding only; offsets are whole chart units anyway.
  constexpr double kSameDistanceUnits = 0.5;
  const uint32_t n = router.roadCount;
  // Chart units of the road driven before its point is reached; HUGE_VAL when it cannot be.
  auto approach = [&](const jRoadSnap& snap) {
    if (snap.road == 0 || snap.road >= n) return HUGE_VAL;
    const double length = router.RoadLength(snap.road);
    const double offset = std::clamp(static_cast<double>(snap.offset), 0.0, length);
    double best = HUGE_VAL;
    if (ignoreOneWay || !router.edges[snap.road].IsClosed()) best = offset;
    if (ignoreOneWay || !router.edges[snap.road + n].IsClosed()) {
      best = std::min(best, length - offset);
    }
    return best;
  };
  int chosen = 0;
  double chosenApproach = approach(snaps[0]);
  for (int i = 1; i < count && snaps[i].distance <= snaps[0].distance + kSameDistanceUnits; ++i) {
    const double a = approach(snaps[i]);
    if (a < chosenApproach) {
      chosen = i;
      chosenApproach = a;
    }
  }
  std::rotate(snaps, snaps + chosen, snaps + chosen + 1);
}

int32_t RoadSideAt(const jChart& chart, double x, double y, double radius, bool leftTraffic) {
  jNearRoad found;
  if (FindNearestRoads(chart, x, y, radius, 1, &found) != 1) return 0;
  const jObjectRecord* object = chart.Object(found.road);
  const uint32_t points = object->PointCount();
  if (points < 2) return 0;
  const auto segment = static_cast<uint32_t>(found.segment);
  const jPoint a = object->PointAt(segment, chart);
  const jPoint b = object->PointAt(segment + 1, chart);
  int side = SideOf(a, b, x, y);
  // The foot at an inner vertex: the segment on its other side counts as well.
  const bool atStart = found.t <= 0.0 && segment > 0;
  const bool atEnd = found.t >= 1.0 && segment + 2 < points;
  if (atStart || atEnd) {
    const jPoint before = atStart ? object->PointAt(segment - 1, chart) : a;
    const jPoint corner = atStart ? a : b;
    const jPoint after = atStart ? b : object->PointAt(segment + 2, chart);
    const int first = SideOf(before, corner, x, y);
    const int second = SideOf(corner, after, x, y);
    if (first == second || second == 0) {
      side = first;
    } else if (first == 0) {
      side = second;
    } else {
      // A point whose nearest road point is the corner lies on its outer side, away from the turn.
      side = -SideOf(before, corner, after.x, after.y);
    }
  }
  if (leftTraffic) side = -side;
  const auto road = static_cast<int32_t>(found.road);
  return side > 0 ? road : (side < 0 ? -road : 0);
}
