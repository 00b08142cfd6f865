// Choosing a map for a position: jCoverage::SelectFor over a table of 50 maps whose coverage
// rings have 1000 points each, at random positions. This is the per-fix cost of the GPS map
// switch. Rings are star-shaped outlines with jagged borders, spread over a 40 x 40 degree area
// so that a position is covered by a few maps, by one, or by none.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

#include "engine/core/geometry/jCoverage.h"
#include "engine/core/geometry/jGeometry.h"

namespace {

constexpr int kMapCount = 50;
constexpr int kRingVertices = 999;  // plus the closing point: 1000 points
constexpr int kQueryCount = 4096;
constexpr double kTwoPi = 6.283185307179586;
constexpr int32_t kAreaTenths = 40 * 36000;  // 40 degrees

struct Table {
  std::vector<std::vector<jPoint>> rings;
  std::vector<jCoverage> maps;
  std::vector<jPoint> queries;  // tenths of an arc-second
};

const Table& TheTable() {
  static const Table table = [] {
    Table t;
    std::mt19937 random(20240611);
    std::uniform_int_distribution<int32_t> centre(3 * 36000, kAreaTenths - 3 * 36000);
    std::uniform_real_distribution<double> radius(1.0 * 36000, 6.0 * 36000);
    std::uniform_real_distribution<double> jag(0.85, 1.0);
    std::uniform_int_distribution<int32_t> preference(1, 40);
    t.rings.resize(kMapCount);
    t.maps.resize(kMapCount);
    for (int m = 0; m < kMapCount; ++m) {
      const int32_t cLat = centre(random);
      const int32_t cLon = centre(random);
      const double r = radius(random);
      std::vector<jPoint>& ring = t.rings[m];
      for (int i = 0; i < kRingVertices; ++i) {
        const double a = kTwoPi * i / kRingVertices;
        const double rr = r * jag(random);
        ring.push_back({static_cast<int32_t>(cLat + rr * std::cos(a)),
                        static_cast<int32_t>(cLon + rr * std::sin(a))});
      }
      ring.push_back(ring.front());
      jCoverage& map = t.maps[m];
      map.pointCount = static_cast<int32_t>(ring.size());
      map.points = ring.data();
      map.preference = preference(random) * 25000;
      map.minLat = map.minLon = INT32_MAX;
      map.maxLat = map.maxLon = INT32_MIN;
      for (const jPoint& p : ring) {
        map.minLat = std::min(map.minLat, p.x);
        map.maxLat = std::max(map.maxLat, p.x);
        map.minLon = std::min(map.minLon, p.y);
        map.maxLon = std::max(map.maxLon, p.y);
      }
    }
    std::uniform_int_distribution<int32_t> anywhere(0, kAreaTenths);
    for (int q = 0; q < kQueryCount; ++q) t.queries.push_back({anywhere(random), anywhere(random)});
    return t;
  }();
  return table;
}

void BM_SelectFor50Maps(benchmark::State& state) {
  const Table& table = TheTable();
  const jCoverageList list = jCoverageList::Of(table.maps.data(), kMapCount);
  int32_t current = 0;
  size_t q = 0;
  int64_t switches = 0;
  for (auto _ : state) {
    const jPoint& p = table.queries[q];
    q = (q + 1) % table.queries.size();
    int32_t chosen = -1;
    if (jCoverage::SelectFor(list, current, chosen, p.x * kRadiansPerTenth,
                             p.y * kRadiansPerTenth)) {
      current = chosen;
      ++switches;
    }
    benchmark::DoNotOptimize(current);
  }
  state.counters["switches"] =
      benchmark::Counter(static_cast<double>(switches), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_SelectFor50Maps);

// One ring walk, the unit of the cost above: a point inside the box of a 1000-point ring.
void BM_PolygonContains1000(benchmark::State& state) {
  const Table& table = TheTable();
  const jCoverage& map = table.maps[0];
  const jPoint centre{(map.minLat + map.maxLat) / 2, (map.minLon + map.maxLon) / 2};
  for (auto _ : state) {
    benchmark::DoNotOptimize(PolygonContains(map.pointCount, map.points, centre));
  }
}
BENCHMARK(BM_PolygonContains1000);

}  // namespace
