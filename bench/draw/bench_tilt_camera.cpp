// Cost per point of the view conversions of the tilted view, against the flat view's: a screen
// point to its geographic point and back, once through the view's Mercator projection alone
// (flat) and once with the perspective camera in front of it (tilted), plus the camera's own
// conversions and its array form. Items processed are points, so the report shows the time
// per point. The camera runs without the 3D library, as it does when the library is absent.
#include <benchmark/benchmark.h>

#include <numbers>
#include <vector>

#include "bench/BenchScatter.h"
#include "engine/core/geometry/jPointD.h"
#include "engine/core/geometry/jProjection.h"
#include "engine/core/geometry/jTrig.h"
#include "engine/draw/scene3d/Scene3DLibrary.h"
#include "engine/draw/tilt/jTiltCamera.h"

namespace {

constexpr int kBatch = 10000;
constexpr int kWidth = 480;
constexpr int kHeight = 640;

struct GeoPoint {
  double latitude;
  double longitude;
};

// A deterministic scatter of screen pixels over the lower nine tenths of the view, which the
// tilted view shows below its horizon.
std::vector<jPointD> ScreenPoints() {
  std::vector<jPointD> points;
  points.reserve(kBatch);
  for (const bench::UnitPair& p : bench::UnitScatter(4242, kBatch)) {
    points.push_back({p.u * (kWidth - 1), (0.1 + 0.9 * p.v) * (kHeight - 1)});
  }
  return points;
}

void CountPoints(benchmark::State& state) { bench::CountPoints(state, kBatch); }

jMercatorProjection MakeView() {
  jMercatorProjection view(0.0, 25000.0, 3.78, "W84");
  view.SetParameters(0.0, 0.0, 55.76 * kRadiansPerDegree, 37.60 * kRadiansPerDegree);
  return view;
}

struct TiltedCamera {
  TiltedCamera() {
    camera.SetZoom(0.4);
    camera.Setup(kWidth, kHeight, 135.0);
  }
  Scene3DLibrary library;  // none loaded
  jPerspective camera{library};
};

// The geographic points under the screen points, for the reverse direction.
std::vector<GeoPoint> GeoPointsOf(const std::vector<jPointD>& screen,
                                  const jMercatorProjection& view, const jPerspective* camera) {
  std::vector<GeoPoint> geo;
  geo.reserve(screen.size());
  for (const jPointD& s : screen) {
    jPointD flat = s;
    if (camera != nullptr) camera->ScreenToMap(s.x, s.y, flat.x, flat.y);
    GeoPoint g{};
    view.Inverse(flat, g.latitude, g.longitude);
    geo.push_back(g);
  }
  return geo;
}

void BM_FlatScreenToGeo(benchmark::State& state) {
  const std::vector<jPointD> points = ScreenPoints();
  const jMercatorProjection view = MakeView();
  for (auto _ : state) {
    for (const jPointD& p : points) {
      double latitude = 0.0, longitude = 0.0;
      benchmark::DoNotOptimize(view.Inverse(p, latitude, longitude));
      benchmark::DoNotOptimize(latitude);
      benchmark::DoNotOptimize(longitude);
    }
  }
  CountPoints(state);
}
BENCHMARK(BM_FlatScreenToGeo);

void BM_FlatGeoToScreen(benchmark::State& state) {
  const jMercatorProjection view = MakeView();
  const std::vector<GeoPoint> points = GeoPointsOf(ScreenPoints(), view, nullptr);
  for (auto _ : state) {
    for (const GeoPoint& g : points) {
      jPointD pixel;
      benchmark::DoNotOptimize(view.Forward(g.latitude, g.longitude, pixel));
      benchmark::DoNotOptimize(pixel);
    }
  }
  CountPoints(state);
}
BENCHMARK(BM_FlatGeoToScreen);

void BM_TiltedScreenToGeo(benchmark::State& state) {
  const std::vector<jPointD> points = ScreenPoints();
  const jMercatorProjection view = MakeView();
  const TiltedCamera tilted;
  for (auto _ : state) {
    for (const jPointD& p : points) {
      jPointD flat;
      double latitude = 0.0, longitude = 0.0;
      if (tilted.camera.ScreenToMap(p.x, p.y, flat.x, flat.y) != 0) {
        view.Inverse(flat, latitude, longitude);
      }
      benchmark::DoNotOptimize(latitude);
      benchmark::DoNotOptimize(longitude);
    }
  }
  CountPoints(state);
}
BENCHMARK(BM_TiltedScreenToGeo);

void BM_TiltedGeoToScreen(benchmark::State& state) {
  const jMercatorProjection view = MakeView();
  const TiltedCamera tilted;
  const std::vector<GeoPoint> points = GeoPointsOf(ScreenPoints(), view, &tilted.camera);
  for (auto _ : state) {
    for (const GeoPoint& g : points) {
      jPointD flat, screen;
      view.Forward(g.latitude, g.longitude, flat);
      benchmark::DoNotOptimize(tilted.camera.MapToScreenPt(flat, screen));
      benchmark::DoNotOptimize(screen);
    }
  }
  CountPoints(state);
}
BENCHMARK(BM_TiltedGeoToScreen);

// The camera alone, flat-view pixels to the tilted screen and back.
void BM_CameraMapToScreen(benchmark::State& state) {
  const std::vector<jPointD> points = ScreenPoints();
  const TiltedCamera tilted;
  for (auto _ : state) {
    for (const jPointD& p : points) {
      jPointD screen;
      benchmark::DoNotOptimize(tilted.camera.MapToScreenPt(p, screen));
      benchmark::DoNotOptimize(screen);
    }
  }
  CountPoints(state);
}
BENCHMARK(BM_CameraMapToScreen);

void BM_CameraScreenToMap(benchmark::State& state) {
  const std::vector<jPointD> points = ScreenPoints();
  const TiltedCamera tilted;
  for (auto _ : state) {
    for (const jPointD& p : points) {
      jPointD flat;
      benchmark::DoNotOptimize(tilted.camera.ScreenToMap(p.x, p.y, flat.x, flat.y));
      benchmark::DoNotOptimize(flat);
    }
  }
  CountPoints(state);
}
BENCHMARK(BM_CameraScreenToMap);

// The array form the polyline drawing uses.
void BM_CameraMapToScreenArray(benchmark::State& state) {
  const std::vector<jPointD> source = ScreenPoints();
  std::vector<jPointD> projected(source.size());
  const TiltedCamera tilted;
  for (auto _ : state) {
    benchmark::DoNotOptimize(
        tilted.camera.MapToScreenArray(kBatch, source.data(), projected.data()));
    benchmark::ClobberMemory();
  }
  CountPoints(state);
}
BENCHMARK(BM_CameraMapToScreenArray);

}  // namespace
