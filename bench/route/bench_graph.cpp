// Building and loading the road graph of square grid maps: side x side nodes 100 m apart, joined
// by two-way roads between neighbours, at about 50k, 200k and 800k directions (side 112, 224 and
// 448). Each grid is written once as a map file and opened as a map set's base chart.
//  - BM_BuildGraph/<side>: jRouter::BuildGraph from the chart (nodes, links, turn classes).
//  - BM_SaveCache/<side>: writing the router cache file (temporary file, sync, rename).
//  - BM_LoadCache/<side>/<mapped>: reading the cache file back, into the heap (0) or into a
//    mapping of paging memory (1).
//  - BM_LoadRouterEntry/<side>: reading the graph from the map archive's deflated "Router.ndx".
// Items processed are directions, so the report gives directions per second.
#include <benchmark/benchmark.h>

#include <map>
#include <memory>
#include <string>

#include "engine/core/jRouterTypes.h"
#include "engine/map/chart/jUpdatableChart.h"
#include "platform/files/File.h"
#include "tests/support/builders/MapFixtures.h"
#include "tests/support/builders/RoadMapBuilder.h"
#include "tests/support/program/TempFolder.h"

namespace {

constexpr int32_t kSpacing = 1000;  // chart units, 100 m

// One grid as a map file with its graph cached, and a second map file carrying the same graph
// as its "Router.ndx".
class GridMap {
 public:
  explicit GridMap(int side) {
    const std::string chart = testsupport::GridRoadChart(side, kSpacing);
    testsupport::RoadMapFile file;
    if (!file.Write(m_folder.File(u"grid.dcm"), chart)) {
      m_error = "the grid map could not be written";
      return;
    }
    m_chart = testsupport::OpenRoadMap(m_host, m_folder.File(u"grid.dcm"));
    if (m_chart == nullptr || m_chart->Router()->BuildGraph(m_chart) == 0 ||
        m_chart->Router()->SaveCache() == 0) {
      m_error = "the grid's graph could not be built and cached";
      return;
    }
    m_directions = 2 * static_cast<int64_t>(m_chart->Router()->roadCount);
    file.router = testsupport::ReadFileText(m_folder.File(u"grid.ndx"));
    if (!file.Write(m_folder.File(u"gridndx.dcm"), chart)) {
      m_error = "the grid map with its graph could not be written";
      return;
    }
    m_routerChart = testsupport::OpenRoadMap(m_host, m_folder.File(u"gridndx.dcm"));
    if (m_routerChart == nullptr) m_error = "the grid map with its graph did not open";
  }

  const std::string& Error() const { return m_error; }
  jUpdatableChart* Chart() const { return m_chart; }
  jUpdatableChart* RouterChart() const { return m_routerChart; }
  int64_t Directions() const { return m_directions; }

 private:
  testsupport::TempFolder m_folder;
  testsupport::MapFixtureHost m_host;
  jUpdatableChart* m_chart = nullptr;
  jUpdatableChart* m_routerChart = nullptr;
  int64_t m_directions = 0;
  std::string m_error;
};

GridMap& Grid(int side) {
  static std::map<int, std::unique_ptr<GridMap>> grids;
  std::unique_ptr<GridMap>& grid = grids[side];
  if (grid == nullptr) grid = std::make_unique<GridMap>(side);
  return *grid;
}

bool Ready(benchmark::State& state, const GridMap& grid) {
  if (!grid.Error().empty()) {
    state.SkipWithError(grid.Error().c_str());
    return false;
  }
  return true;
}

void Report(benchmark::State& state, const GridMap& grid) {
  state.SetItemsProcessed(state.iterations() * grid.Directions());
  state.counters["directions"] = static_cast<double>(grid.Directions());
  state.counters["links"] = static_cast<double>(grid.Chart()->Router()->linkCount);
}

void BM_BuildGraph(benchmark::State& state) {
  GridMap& grid = Grid(static_cast<int>(state.range(0)));
  if (!Ready(state, grid)) return;
  jRouter& router = *grid.Chart()->Router();
  for (auto _ : state) {
    if (router.BuildGraph(grid.Chart()) == 0) state.SkipWithError("build failed");
  }
  Report(state, grid);
}

void BM_SaveCache(benchmark::State& state) {
  GridMap& grid = Grid(static_cast<int>(state.range(0)));
  if (!Ready(state, grid)) return;
  jRouter& router = *grid.Chart()->Router();
  if (router.BuildGraph(grid.Chart()) == 0) state.SkipWithError("build failed");
  for (auto _ : state) {
    if (router.SaveCache() == 0) state.SkipWithError("save failed");
  }
  Report(state, grid);
}

void BM_LoadCache(benchmark::State& state) {
  GridMap& grid = Grid(static_cast<int>(state.range(0)));
  if (!Ready(state, grid)) return;
  jRouter& router = *grid.Chart()->Router();
  router.graphLocation = state.range(1) != 0 ? u"" : u"*";
  for (auto _ : state) {
    if (router.LoadCache(grid.Chart()) == 0) state.SkipWithError("load failed");
  }
  Report(state, grid);
  router.graphLocation = u"*";
  router.BuildGraph(grid.Chart());
}

void BM_LoadRouterEntry(benchmark::State& state) {
  GridMap& grid = Grid(static_cast<int>(state.range(0)));
  if (!Ready(state, grid)) return;
  jRouter& router = *grid.RouterChart()->Router();
  router.graphLocation = u"*";
  for (auto _ : state) {
    if (router.LoadGraph(grid.RouterChart()) != 0) state.SkipWithError("load failed");
  }
  Report(state, grid);
}

constexpr int kSides[] = {112, 224, 448};

void Sides(benchmark::internal::Benchmark* b) {
  for (int side : kSides) b->Arg(side);
}

void SidesAndPlacements(benchmark::internal::Benchmark* b) {
  for (int side : kSides) {
    b->Args({side, 0});
    b->Args({side, 1});
  }
}

BENCHMARK(BM_BuildGraph)->Apply(Sides)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SaveCache)->Apply(Sides)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadCache)->Apply(SidesAndPlacements)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadRouterEntry)->Apply(Sides)->Unit(benchmark::kMillisecond);

}  // namespace
