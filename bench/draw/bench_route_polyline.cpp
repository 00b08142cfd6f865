// Drawing the route polyline: DrawRoutePolyline of a 2000-point route winding across a
// 480 x 640 view at a street scale (about 40 m between points), with its band, core and
// direction arrows, flat (pen strokes) and tilted (perspective ribbons). Time per polyline.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "engine/graphics/graphics.h"
#include "engine/draw/route/jRoutePolyline.h"
#include "tests/support/contexts/HeadlessDrawContext.h"

namespace {

constexpr int32_t kWidth = 480;
constexpr int32_t kHeight = 640;
constexpr int32_t kPoints = 2000;

// A route that zigzags down the view and back, partly outside it.
std::vector<jPointD> Route() {
  std::vector<jPointD> points;
  points.reserve(kPoints);
  for (int32_t i = 0; i < kPoints; ++i) {
    const double t = static_cast<double>(i) / kPoints;
    points.push_back({-40.0 + 560.0 * (0.5 + 0.5 * std::sin(t * 40.0)), -60.0 + 760.0 * t});
  }
  return points;
}

void DrawRoute(benchmark::State& state, bool tilted) {
  testsupport::HeadlessDrawContext context;
  if (!context.MakeCanvases(kWidth, kHeight)) {
    state.SkipWithError("no canvases");
    return;
  }
  const jGeoPoint centre{0.9, 0.6};
  const jPoint anchor{kWidth / 2, kHeight / 2};
  context.SetView(5000.0, &centre, &anchor);
  if (tilted) context.SetCamera3D(0.2);
  const std::vector<jPointD> points = Route();
  DeviceContext dc = context.Dc(0);
  for (auto _ : state) {
    DrawRoutePolyline(context, dc, kPoints, points.data(), false);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kPoints);
}

void BM_RoutePolylineFlat(benchmark::State& state) { DrawRoute(state, false); }
void BM_RoutePolylineTilted(benchmark::State& state) { DrawRoute(state, true); }

BENCHMARK(BM_RoutePolylineFlat)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RoutePolylineTilted)->Unit(benchmark::kMillisecond);

}  // namespace
