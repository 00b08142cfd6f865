// Route search on square grid maps: side x side nodes 100 m apart, joined by two-way roads
// between neighbours with speeds of 30, 50 and 70 km/h, at about 50k, 200k and 800k directions
// (side 112, 224 and 448). Each query attaches the middle of one random road as the start and the
// middle of another as the finish and searches; the pairs are fixed by a seed.
//  - BM_Search/<side>/<mode>: mode 0 time (turn penalties), 1 shortest distance.
// A run is one pass over the grid's list of pairs (fewer on larger grids), so every run averages
// the same queries; the time reported is the searching thread's CPU time per query
// (--benchmark_repetitions for more passes). Wall time would count whatever else ran on the core
// meanwhile: on a shared machine, pinned to a busy core, it came out at up to three times the
// CPU time; it is kept as the counter wall_ms.
// Counters: settled = directions expanded per query, pushed = open-list insertions per query,
// peakOpen = the largest open-list size of any query, found = share of queries that found a
// route.
#include <benchmark/benchmark.h>
#include <time.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <memory>
#include <random>
#include <utility>
#include <vector>

#include "engine/core/jRouterTypes.h"
#include "engine/map/chart/jUpdatableChart.h"
#include "engine/route/jRouteSearch.h"
#include "tests/support/builders/RoadMapBuilder.h"

namespace {

constexpr int32_t kSpacing = 1000;  // chart units, 100 m
constexpr unsigned kSeed = 102;

double ThreadCpuSeconds() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

// Queries of one pass: about a second of searching on each grid.
int PairCountOf(int side) { return side <= 112 ? 256 : (side <= 224 ? 64 : 16); }

struct Grid {
  std::unique_ptr<jUpdatableChart> chart;
  jRouter router;
  std::vector<std::pair<int32_t, int32_t>> pairs;  // start road, finish road
};

// Grids are built once per run and shared by the modes.
Grid* GridOf(int side) {
  static std::map<int, std::unique_ptr<Grid>> grids;
  std::unique_ptr<Grid>& grid = grids[side];
  if (grid) return grid->router.HasGraph() ? grid.get() : nullptr;
  grid = std::make_unique<Grid>();
  grid->chart = std::make_unique<jUpdatableChart>();
  if (!testsupport::LoadChartBytes(*grid->chart,
                                   testsupport::GridRoadChart(side, kSpacing)) ||
      grid->router.BuildGraph(grid->chart.get()) != 1) {
    return nullptr;
  }
  std::mt19937 rng(kSeed);
  std::uniform_int_distribution<int32_t> road(1, static_cast<int32_t>(grid->router.roadCount) - 1);
  for (int i = 0; i < PairCountOf(side); ++i) grid->pairs.emplace_back(road(rng), road(rng));
  return grid.get();
}

void BM_Search(benchmark::State& state) {
  Grid* grid = GridOf(static_cast<int>(state.range(0)));
  if (grid == nullptr) {
    state.SkipWithError("the grid's graph could not be built");
    return;
  }
  jRouter& router = grid->router;
  jRouteSearchOptions options;
  options.shortestDistance = state.range(1) != 0;
  jRouteSearch search(router, options);
  const double metresPerUnit = MetresPerChartUnit(*grid->chart);

  uint64_t settled = 0, pushed = 0, found = 0, queries = 0;
  uint32_t peakOpen = 0;
  double wallSeconds = 0;
  for (auto _ : state) {
    const auto started = std::chrono::steady_clock::now();
    const double cpuStarted = ThreadCpuSeconds();
    for (const auto& [from, to] : grid->pairs) {
      search.AttachStart(from, static_cast<int32_t>(router.RoadLength(from) / 2), 0);
      search.AttachFinish(to, static_cast<int32_t>(router.RoadLength(to) / 2), 0, metresPerUnit);
      const int count = search.Search();
      benchmark::DoNotOptimize(count);
      settled += search.Stats().settled;
      pushed += search.Stats().pushed;
      peakOpen = std::max(peakOpen, search.Stats().peakOpenSize);
      found += count > 0 ? 1 : 0;
      ++queries;
    }
    const double cpu = ThreadCpuSeconds() - cpuStarted;
    const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - started;
    wallSeconds += elapsed.count();
    state.SetIterationTime(cpu / static_cast<double>(grid->pairs.size()));
  }
  const double n = static_cast<double>(std::max<uint64_t>(queries, 1));
  state.counters["directions"] = 2.0 * router.roadCount;
  state.counters["settled"] = static_cast<double>(settled) / n;
  state.counters["pushed"] = static_cast<double>(pushed) / n;
  state.counters["peakOpen"] = peakOpen;
  state.counters["found"] = static_cast<double>(found) / n;
  state.counters["wall_ms"] = wallSeconds * 1e3 / n;
  router.Clear();
}

BENCHMARK(BM_Search)
    ->ArgsProduct({{112, 224, 448}, {0, 1}})
    ->ArgNames({"side", "distance"})
    ->UseManualTime()
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

}  // namespace
