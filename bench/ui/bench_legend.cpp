// The route legend's walk.
//  - BM_LegendBuild: CRouteLegend::Build over a route of 300 roads, each a street of its own
//    and turning left or right at every junction, so every junction makes a row (300 rows and
//    more). Milliseconds per build; the aim is below 5 ms.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/jAlloc.h"
#include "engine/core/jRouterTypes.h"
#include "engine/map/chart/jUpdatableChart.h"
#include "tests/support/builders/RoadMapBuilder.h"
#include "ui/screens/routes/CRouteLegend.h"

namespace {

constexpr int kRoads = 300;
constexpr int32_t kStepUnits = 1000;

class CountingLegend : public screens::CRouteLegend {
 public:
  void AddRow(int32_t row, const std::u16string& text, int32_t kind, double distanceKm,
              const jGeoPoint* point, double timeH) override {
    CRouteLegend::AddRow(row, text, kind, distanceKm, point, timeH);
    ++rows;
  }
  int rows = 0;
};

void BM_LegendBuild(benchmark::State& state) {
  // A staircase: east, south, east, south ... each step a street of its own.
  testsupport::RoadMapBuilder map;
  std::vector<int32_t> path;
  jPoint at{0, 0};
  for (int i = 0; i < kRoads; ++i) {
    const jPoint next = i % 2 == 0 ? jPoint{at.x + kStepUnits, at.y} : jPoint{at.x, at.y + kStepUnits};
    std::u16string name = u"Street ";
    for (const char c : std::to_string(i)) name.push_back(static_cast<char16_t>(c));
    const uint32_t road =
        map.RoadThrough({at, next}, testsupport::RoadSpec().Name(name));
    path.insert(path.begin(), -static_cast<int32_t>(road));
    at = next;
  }
  auto chart = std::make_unique<jUpdatableChart>();
  jRouter router;
  if (!testsupport::LoadChartBytes(*chart, map.Chart()) || router.BuildGraph(chart.get()) != 1) {
    state.SkipWithError("the staircase map could not be built");
    return;
  }
  router.path = static_cast<int32_t*>(
      jAlloc(static_cast<uint32_t>(path.size() * sizeof(int32_t)), __FILE__, __LINE__));
  for (size_t i = 0; i < path.size(); ++i) router.path[i] = path[i];
  router.pathCount = static_cast<int32_t>(path.size());
  router.startOffset = 0;
  router.finishOffset = kStepUnits;
  router.remainingM = 30000;
  router.remainingS = 3600;
  CountingLegend legend;
  for (auto _ : state) {
    legend.rows = 0;
    benchmark::DoNotOptimize(legend.Build(&router, nullptr, nullptr));
  }
  state.counters["rows"] = legend.rows;
}
BENCHMARK(BM_LegendBuild)->Unit(benchmark::kMillisecond);

}  // namespace
