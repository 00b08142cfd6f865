// The address of a map point on the demo city.
//  - BM_DescribeAddress: DescribeAddress at one house of each street in turn, on the demo city
//    of grid 10 and of grid 30; each call scans the road chart for the nearest road and reads
//    the street's record from the deflated "address" entry (inflating everything before it).
//    Milliseconds per call.
//  - BM_MakePointLabel: the same points labelled, as a recent destination is.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "engine/core/geometry/jGeoPoint.h"
#include "engine/draw/jAddress.h"
#include "engine/map/chart/jUpdatableChart.h"
#include "tests/support/builders/MapFixtures.h"
#include "tests/support/builders/RoadMapBuilder.h"
#include "tests/support/program/TempFolder.h"
#include "tools/mapgen/city/CityFrame.h"
#include "tools/mapgen/city/CityModel.h"
#include "tools/mapgen/city/DemoCity.h"

namespace {

constexpr double kRadiusUnits = 1000.0;  // 100 m

// The demo city opened as the current map, and one house position per street.
struct DemoCityMap {
  explicit DemoCityMap(int grid) {
    const mapgen::CityOptions options{grid, 1};
    path = folder.File(u"democity.dcm");
    std::string error;
    if (!mapgen::WriteDemoCity(options, path, nullptr, &error)) return;
    chart = testsupport::OpenRoadMap(host, path);
    host.context.MapTable().current = host.context.MapTable().count - 1;
    const mapgen::City city = mapgen::GenerateCity(options);
    const mapgen::CityFrame frame;
    std::vector<bool> taken(city.streets.size(), false);
    for (const mapgen::House& house : city.houses) {
      if (taken[house.street]) continue;
      taken[house.street] = true;
      const mapgen::GeoPoint at = frame.ToGeo(house.at);
      points.push_back({at.latitude, at.longitude});
    }
  }

  testsupport::TempFolder folder;
  testsupport::MapFixtureHost host;
  std::u16string path;
  const jUpdatableChart* chart = nullptr;
  std::vector<jGeoPoint> points;
};

void BM_DescribeAddress(benchmark::State& state) {
  DemoCityMap map(static_cast<int>(state.range(0)));
  if (map.chart == nullptr || map.points.empty()) {
    state.SkipWithError("the demo city did not open");
    return;
  }
  size_t next = 0;
  int64_t houses = 0;
  for (auto _ : state) {
    const jGeoPoint& at = map.points[next++ % map.points.size()];
    double distance = kRadiusUnits;
    int32_t feature = -1;
    std::u16string street;
    std::u16string house;
    jGeoPoint position;
    DescribeAddress(at.latitude, at.longitude, map.chart, distance, feature, street, house,
                    &position);
    houses += house.empty() ? 0 : 1;
    benchmark::DoNotOptimize(street.data());
  }
  state.counters["streets"] = static_cast<double>(map.points.size());
  state.counters["found"] = static_cast<double>(houses) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_DescribeAddress)->Arg(10)->Arg(30)->Unit(benchmark::kMillisecond);

void BM_MakePointLabel(benchmark::State& state) {
  DemoCityMap map(10);
  if (map.chart == nullptr || map.points.empty()) {
    state.SkipWithError("the demo city did not open");
    return;
  }
  size_t next = 0;
  for (auto _ : state) {
    const jGeoPoint& at = map.points[next++ % map.points.size()];
    std::u16string label;
    MakePointLabel(at.latitude, at.longitude, map.chart, label);
    benchmark::DoNotOptimize(label.data());
  }
}
BENCHMARK(BM_MakePointLabel)->Unit(benchmark::kMillisecond);

}  // namespace
