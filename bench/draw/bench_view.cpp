// Cost per point of the drawing context's view conversions, screen pixel to geographic point
// and back, in the plan view and with the perspective camera on (where each point also passes
// the camera between the tilted screen and the plane view). A tap, a followed position and every
// point drawn in the tilted view take one of these. Items processed are points, so the report
// shows the time per point.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <numbers>
#include <vector>

#include "bench/BenchScatter.h"
#include "engine/core/geometry/jGeoPoint.h"
#include "engine/core/geometry/jPointD.h"
#include "engine/core/geometry/jTrig.h"
#include "engine/draw/scene3d/jScene3DSwitch.h"
#include "engine/draw/tilt/jTiltedView.h"
#include "tests/support/contexts/HeadlessDrawContext.h"

namespace {

constexpr int kBatch = 10000;
constexpr int32_t kWidth = 480;
constexpr int32_t kHeight = 640;

// The context of a double-resolution handheld screen at 1:10000 over a city centre, with the
// camera on when tilted.
class View {
 public:
  explicit View(bool tilted) {
    m_context.SetViewSize(kWidth, kHeight);
    const jGeoPoint centre{55.75 * kRadiansPerDegree, 37.62 * kRadiansPerDegree};
    const jPoint middle{kWidth / 2, kHeight / 2};
    m_context.SetView(10000.0, &centre, &middle);
    m_context.SetRotation(kWidth / 2, kHeight / 2, 20.0 * kRadiansPerDegree);
    if (tilted) m_context.SetCamera3D(kSceneCameraTilt);
  }
  const jDrawContext& Context() const { return m_context; }

 private:
  testsupport::HeadlessDrawContext m_context;
};

// A deterministic scatter of screen pixels below the top rows (which in the tilted view lie
// far away).
std::vector<jPointD> ScreenPoints() {
  std::vector<jPointD> points;
  points.reserve(kBatch);
  for (const bench::UnitPair& p : bench::UnitScatter(12345, kBatch)) {
    points.push_back({p.u * (kWidth - 1), kHeight * 0.1 + p.v * (kHeight * 0.9 - 1)});
  }
  return points;
}

std::vector<jGeoPoint> GeoPoints(const jDrawContext& context) {
  std::vector<jGeoPoint> points;
  points.reserve(kBatch);
  for (const jPointD& pixel : ScreenPoints()) {
    jGeoPoint point;
    ViewScreenToGeo(context, pixel.x, pixel.y, point);
    points.push_back(point);
  }
  return points;
}

void CountPoints(benchmark::State& state) { bench::CountPoints(state, kBatch); }

// Argument: 0 plan view, 1 tilted view.
void BM_ViewScreenToGeo(benchmark::State& state) {
  const View view(state.range(0) != 0);
  const std::vector<jPointD> pixels = ScreenPoints();
  for (auto _ : state) {
    for (const jPointD& pixel : pixels) {
      jGeoPoint point;
      benchmark::DoNotOptimize(ViewScreenToGeo(view.Context(), pixel.x, pixel.y, point));
      benchmark::DoNotOptimize(point);
    }
  }
  CountPoints(state);
}
BENCHMARK(BM_ViewScreenToGeo)->ArgName("tilted")->Arg(0)->Arg(1);

void BM_ViewGeoToScreen(benchmark::State& state) {
  const View view(state.range(0) != 0);
  const std::vector<jGeoPoint> points = GeoPoints(view.Context());
  for (auto _ : state) {
    for (const jGeoPoint& point : points) {
      jPointD pixel;
      benchmark::DoNotOptimize(ViewGeoToScreen(view.Context(), point, pixel));
      benchmark::DoNotOptimize(pixel);
    }
  }
  CountPoints(state);
}
BENCHMARK(BM_ViewGeoToScreen)->ArgName("tilted")->Arg(0)->Arg(1);

}  // namespace
