// Cost per point of the two conversions every drawn map point goes through: the view's Mercator
// projection (latitude and longitude to pixels) and the chart-to-view affine transform (chart
// units to pixels). Items processed are points, so the report shows the time per point.
#include <benchmark/benchmark.h>

#include <numbers>
#include <vector>

#include "bench/BenchScatter.h"
#include "engine/core/geometry/jAffineTransform.h"
#include "engine/core/geometry/jProjection.h"
#include "engine/core/geometry/jTrig.h"

namespace {

// Every iteration converts all kBatch points, and the point count reported comes from this
// constant.
constexpr int kBatch = 10000;

struct GeoPoint {
  double latitude;
  double longitude;
};

// A deterministic scatter over a city-sized area around (55.75, 37.6).
std::vector<GeoPoint> CityPoints() {
  // Reserving kBatch avoids reallocation, as the scatter yields kBatch pairs.
  std::vector<GeoPoint> points;
  points.reserve(kBatch);
  // The fixed seed gives the same scatter on every run, so results stay comparable.
  for (const bench::UnitPair& p : bench::UnitScatter(12345, kBatch)) {
    points.push_back(
        {(55.6 + 0.3 * p.u) * kRadiansPerDegree, (37.3 + 0.6 * p.v) * kRadiansPerDegree});
  }
  return points;
}

// Passes kBatch, the number of points each iteration converts.
void CountPoints(benchmark::State& state) { bench::CountPoints(state, kBatch); }

jMercatorProjection MakeView(int rotationDeg) {
  jMercatorProjection view(0.0, 100000.0, 3.78, "W84");
  // Rotation arrives in degrees and is turned into radians, the unit the view's parameters are
  // given in.
  view.SetRotation(rotationDeg * kRadiansPerDegree);
  view.SetParameters(0.0, 0.0, 55.9 * kRadiansPerDegree, 37.3 * kRadiansPerDegree);
  return view;
}

void BM_MercatorForward(benchmark::State& state) {
  const std::vector<GeoPoint> points = CityPoints();
  const jMercatorProjection view = MakeView(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    for (const GeoPoint& p : points) {
      jPointD pixel;
      benchmark::DoNotOptimize(view.Forward(p.latitude, p.longitude, pixel));
      benchmark::DoNotOptimize(pixel);
    }
  }
  CountPoints(state);
}
// 0 times the unrotated view and 37 a rotated one.
BENCHMARK(BM_MercatorForward)->Arg(0)->Arg(37);

void BM_MercatorInverse(benchmark::State& state) {
  const std::vector<GeoPoint> geo = CityPoints();
  const jMercatorProjection view = MakeView(0);
  std::vector<jPointD> pixels(kBatch);
  // The pixels are computed before the timed loop, so only Inverse is measured, on points Forward
  // produced.
  for (int i = 0; i < kBatch; ++i) view.Forward(geo[i].latitude, geo[i].longitude, pixels[i]);
  for (auto _ : state) {
    for (const jPointD& pixel : pixels) {
      double latitude;
      double longitude;
      benchmark::DoNotOptimize(view.Inverse(pixel, latitude, longitude));
      benchmark::DoNotOptimize(latitude);
    }
  }
  CountPoints(state);
}
BENCHMARK(BM_MercatorInverse);

void BM_AffineForward(benchmark::State& state) {
  const std::vector<GeoPoint> geo = CityPoints();
  // A second projection with its own constructor values but the same parameters as the view; its
  // output is the chart coordinates the transform takes.
  jMercatorProjection chart(0.0, 25000.0, 1.0, "W84");
  chart.SetParameters(0.0, 0.0, 55.9 * kRadiansPerDegree, 37.3 * kRadiansPerDegree);
  const jMercatorProjection view = MakeView(static_cast<int>(state.range(0)));
  const jAffineTransform transform(nullptr, &chart, &view);
  std::vector<jPointD> chartPoints(kBatch);
  // Chart coordinates are computed once, outside the timed loop.
  for (int i = 0; i < kBatch; ++i) chart.Forward(geo[i].latitude, geo[i].longitude, chartPoints[i]);
  for (auto _ : state) {
    for (const jPointD& p : chartPoints) {
      jPointD pixel;
      benchmark::DoNotOptimize(transform.Forward(p.x, p.y, pixel));
      benchmark::DoNotOptimize(pixel);
    }
  }
  CountPoints(state);
}
BENCHMARK(BM_AffineForward)->Arg(0)->Arg(37);

void BM_Atan2(benchmark::State& state) {
  const std::vector<GeoPoint> geo = CityPoints();
  for (auto _ : state) {
    for (const GeoPoint& p : geo)
      benchmark::DoNotOptimize(Atan2(p.latitude - 0.97, p.longitude - 0.65));
  }
  CountPoints(state);
}
BENCHMARK(BM_Atan2);

void BM_FastSqrt(benchmark::State& state) {
  const std::vector<GeoPoint> geo = CityPoints();
  for (auto _ : state) {
    // Latitudes here are about 0.97 radians, so the argument is near 970000.
    for (const GeoPoint& p : geo) benchmark::DoNotOptimize(FastSqrt(p.latitude * 1e6));
  }
  CountPoints(state);
}
BENCHMARK(BM_FastSqrt);

}  // namespace
