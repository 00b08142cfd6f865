// The route computation end to end on Monaco (imported from OpenStreetMap into the build's
// program folder): for fixed random pairs of points near roads, jRouteGeometry::FindRoute
// projects and snaps both, attaches them, searches and builds the first steps, in a headless
// drawing context as the program runs it.
//  - BM_FindRouteMonaco/<mode>: mode 0 time (turn penalties), 1 shortest distance.
// A run is one pass over the pairs; the time reported is per query. Counters: found = share of
// queries that found a route, roads = path entries per found route.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "engine/core/jContextLock.h"
#include "engine/core/geometry/jGeoPoint.h"
#include "engine/core/jRouterTypes.h"
#include "engine/map/chart/jChartRecords.h"
#include "engine/map/jMapTableOps.h"
#include "engine/map/chart/jUpdatableChart.h"
#include "engine/route/graph/jRouteGeometry.h"
#include "engine/route/graph/jRoutingIndex.h"
#include "engine/route/jRouteSearch.h"
#include "platform/DebugOutput.h"
#include "platform/files/File.h"
#include "platform/files/Path.h"
#include "platform/Text.h"
#include "tests/support/contexts/DrawContextMaps.h"
#include "tests/support/contexts/HeadlessDrawContext.h"

namespace {

constexpr unsigned kSeed = 105;
constexpr int kPairCount = 512;
// Points lie this far (chart units) beside a road point, as a tap or a fix would.
constexpr double kBesideUnits = 50.0;

struct Monaco {
  testsupport::HeadlessDrawContext context;
  jUpdatableChart* chart = nullptr;
  std::vector<std::pair<jGeoPoint, jGeoPoint>> pairs;
};

// Monaco opened once per run as the current map with its road graph; null (the benchmark
// skipped) when the build had no OpenStreetMap data.
Monaco* MonacoMap(std::string& error) {
  static Monaco* monaco = nullptr;
  static bool tried = false;
  if (tried) return monaco;
  tried = true;
  const std::u16string folder = platform::Utf8ToUtf16(ORTNAV_PROGRAM_FOLDER_DIR);
  const std::u16string path = platform::PathJoin(folder, u"monaco.dcm");
  if (!platform::FileExists(path)) {
    error = "no monaco.dcm in the build's program folder";
    return nullptr;
  }
  platform::SetProgramFolder(folder);
  auto* made = new Monaco;
  jDrawContext& context = made->context;
  if (!testsupport::AddUnopenedMap(context, path) || context.SelectMapByName(path) != 0) {
    error = "cannot open monaco.dcm";
    return nullptr;
  }
  {
    jContextLock maps(context, &jContext::LockMapData);
    made->chart = BaseChartOf(context.MapHost(), context.MapTable().current);
  }
  if (made->chart == nullptr || LoadRoutingIndex(context, *made->chart, u"*") != 1) {
    error = "monaco.dcm has no road graph";
    return nullptr;
  }
  // Random points beside random road points.
  const jRouter& router = *made->chart->Router();
  std::mt19937 rng(kSeed);
  std::uniform_int_distribution<uint32_t> road(1, router.roadCount - 1);
  std::uniform_real_distribution<double> beside(-kBesideUnits, kBesideUnits);
  auto point = [&]() {
    for (;;) {
      const jObjectRecord* object = made->chart->Object(road(rng));
      if (object == nullptr || object->PointCount() == 0) continue;
      std::uniform_int_distribution<uint32_t> index(0, object->PointCount() - 1);
      const jPoint p = object->PointAt(index(rng), *made->chart);
      jGeoPoint g;
      if (made->chart->Projection()->Inverse(jPointD{p.x + beside(rng), p.y + beside(rng)},
                                             g.latitude, g.longitude)) {
        return g;
      }
    }
  };
  for (int i = 0; i < kPairCount; ++i) {
    const jGeoPoint from = point();
    made->pairs.emplace_back(from, point());
  }
  monaco = made;
  return monaco;
}

void BM_FindRouteMonaco(benchmark::State& state) {
  platform::SetDebugOutputSink([](std::string_view) {});
  std::string error;
  Monaco* monaco = MonacoMap(error);
  if (monaco == nullptr) {
    state.SkipWithError(error.c_str());
    platform::SetDebugOutputSink({});
    return;
  }
  jRouter& router = *monaco->chart->Router();
  jRouteSearchOptions options;
  options.shortestDistance = state.range(0) != 0;
  jRouteGeometry geometry(router, &monaco->context);
  uint64_t found = 0, roads = 0, queries = 0;
  for (auto _ : state) {
    const auto started = std::chrono::steady_clock::now();
    for (const auto& [from, to] : monaco->pairs) {
      const int result = geometry.FindRoute(monaco->context, options, from.latitude,
                                            from.longitude, to.latitude, to.longitude,
                                            kNoHeading);
      benchmark::DoNotOptimize(result);
      if (result == 1) {
        ++found;
        roads += static_cast<uint64_t>(router.pathCount);
      }
      ++queries;
    }
    const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - started;
    state.SetIterationTime(elapsed.count() / static_cast<double>(monaco->pairs.size()));
  }
  state.counters["found"] = static_cast<double>(found) / std::max<double>(1.0, queries);
  state.counters["roads"] = static_cast<double>(roads) / std::max<double>(1.0, found);
  state.counters["directions"] = 2.0 * router.roadCount;
  platform::SetDebugOutputSink({});
}

BENCHMARK(BM_FindRouteMonaco)
    ->Arg(0)
    ->Arg(1)
    ->ArgName("distance")
    ->UseManualTime()
    ->Iterations(4)
    ->Unit(benchmark::kMicrosecond);

}  // namespace
