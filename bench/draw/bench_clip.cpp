// Cutting polylines into runs: ClipPolylineToRect over a 480 x 272 view, in points per second.
// Four shapes: a polyline wholly inside (every point copied into one run), a wave crossing the
// top and bottom edges every few points (a run and two crossings per half wave), a polyline wholly
// beyond one edge (no run: the common case of roads outside the view), and random points spread
// over three times the view (a crossing or a corner case at most segments). The callback only
// counts; the scratch is the caller's except in the last case, which lets the clipper take its own
// block per call.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

#include "engine/draw/polylines/jPolylineClip.h"

namespace {

constexpr int32_t kLeft = 0;
constexpr int32_t kTop = 0;
constexpr int32_t kRight = 479;
constexpr int32_t kBottom = 271;
constexpr double kTwoPi = 6.283185307179586;

enum Shape { kInside, kWave, kBeyondEdge, kRandom };

std::vector<jPointD> MakePolyline(Shape shape, int32_t n) {
  std::vector<jPointD> points;
  points.reserve(n);
  std::mt19937 random(20240612);
  std::uniform_real_distribution<double> x(-480.0, 960.0);
  std::uniform_real_distribution<double> y(-272.0, 544.0);
  for (int32_t i = 0; i < n; ++i) {
    const double t = static_cast<double>(i) / n;
    switch (shape) {
      case kInside:
        points.push_back({10.0 + 460.0 * t, 136.0 + 120.0 * std::sin(kTwoPi * 50.0 * t)});
        break;
      case kWave:  // 8 points per wave, half of them outside
        points.push_back({10.0 + 460.0 * t, 136.0 + 200.0 * std::sin(kTwoPi * i / 8.0)});
        break;
      case kBeyondEdge:
        points.push_back({-50.0 - 400.0 * t, 136.0 + 300.0 * std::sin(kTwoPi * 50.0 * t)});
        break;
      case kRandom:
        points.push_back({x(random), y(random)});
        break;
    }
  }
  return points;
}

struct Counter {
  int64_t runs = 0;
  int64_t points = 0;
};

void Count(int32_t n, jPointD* /*points*/, jDrawContext* /*context*/, void* userData) {
  auto* counter = static_cast<Counter*>(userData);
  ++counter->runs;
  counter->points += n;
}

void Clip(benchmark::State& state, Shape shape, bool ownScratch) {
  const int32_t n = static_cast<int32_t>(state.range(0));
  const std::vector<jPointD> points = MakePolyline(shape, n);
  std::vector<jPointD> scratch(ClipScratchPoints(n));
  Counter counter;
  for (auto _ : state) {
    ClipPolylineToRect(n, points.data(), ownScratch ? nullptr : scratch.data(), kLeft, kTop,
                       kRight, kBottom, Count, nullptr, &counter);
    benchmark::DoNotOptimize(counter);
  }
  state.SetItemsProcessed(state.iterations() * n);
  state.counters["runs_per_call"] =
      static_cast<double>(counter.runs) / static_cast<double>(state.iterations());
}

void BM_ClipInside(benchmark::State& state) { Clip(state, kInside, false); }
void BM_ClipWave(benchmark::State& state) { Clip(state, kWave, false); }
void BM_ClipBeyondEdge(benchmark::State& state) { Clip(state, kBeyondEdge, false); }
void BM_ClipRandom(benchmark::State& state) { Clip(state, kRandom, false); }
void BM_ClipRandomOwnScratch(benchmark::State& state) { Clip(state, kRandom, true); }

BENCHMARK(BM_ClipInside)->Arg(64)->Arg(4096)->Arg(262144);
BENCHMARK(BM_ClipWave)->Arg(64)->Arg(4096)->Arg(262144);
BENCHMARK(BM_ClipBeyondEdge)->Arg(64)->Arg(4096)->Arg(262144);
BENCHMARK(BM_ClipRandom)->Arg(64)->Arg(4096)->Arg(262144);
BENCHMARK(BM_ClipRandomOwnScratch)->Arg(64)->Arg(4096);

}  // namespace
